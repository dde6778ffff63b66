#include "protocol/frsky_common.h"

#include "mixer/mixer.h"
#include "protocol/chips/cc2500.h"
#include "protocol/protocol.h"
#include "protocol/txid.h"
#include "services/telemetry.h"

void FRSKY_WriteRegisters(std::span<const RegValue> table) {
    for (const RegValue &rv : table) CC2500_WriteReg(rv.reg, rv.value);
}

void FRSKY_WriteCommonRegisters(uint8_t agcctrl2) {
    const RegValue common[] = {
        {0x19, 0x16}, {0x1A, 0x6C}, {0x1B, agcctrl2}, {0x1C, 0x40}, {0x1D, 0x91}, {0x21, 0x56},
        {0x22, 0x10}, {0x23, 0xA9}, {0x24, 0x0A},     {0x25, 0x00}, {0x26, 0x11}, {0x29, 0x59},
        {0x2C, 0x88}, {0x2D, 0x31}, {0x2E, 0x0B},     {0x03, 0x07}, {0x09, 0x00},
    };
    FRSKY_WriteRegisters(common);
}

uint32_t FRSKY_TxId() {
    return TXID_Hash(TXID_COMMON_SEED);
}

uint16_t FRSKY_D8Value(unsigned ch, bool rssi_last) {
    constexpr int32_t CENTRE = 2250;
    unsigned count = PROTOCOL_ModelChannels();
    if (ch >= count) return CENTRE;
    if (rssi_last && ch == count - 1) return (uint16_t)(Telemetry.value[1] * 11 + 1650);
    return (uint16_t)(Channels[ch] * 600 / 10000 + CENTRE);
}
