/*
 * Gives the FrSky protocols their register set-up, transmitter id and D8 channel values. The D8
 * set-up writes one column of a two-column table and then the common list, which also sets
 * registers 0x09 and 0x23, so a protocol's own values for those must come later. Channel values
 * come from the mixer or, for the last channel, from the stored signal strength.
 */
#include "protocol/frsky_common.h"

#include "mixer/mixer.h"
#include "protocol/cc2500_common.h"
#include "protocol/chips/cc2500.h"
#include "protocol/protocol.h"
#include "protocol/txid.h"
#include "services/telemetry.h"

void FRSKY_WriteCommonRegisters(uint8_t agcctrl2) {
    const RegValue common[] = {
        {0x19, 0x16}, {0x1A, 0x6C}, {0x1B, agcctrl2}, {0x1C, 0x40}, {0x1D, 0x91}, {0x21, 0x56},
        {0x22, 0x10}, {0x23, 0xA9}, {0x24, 0x0A},     {0x25, 0x00}, {0x26, 0x11}, {0x29, 0x59},
        {0x2C, 0x88}, {0x2D, 0x31}, {0x2E, 0x0B},     {0x03, 0x07}, {0x09, 0x00},
    };
    CC2500COMMON_WriteRegisters(common);
}

void FRSKY_WriteD8Registers(bool one_way, uint8_t fine, uint8_t freq0, uint8_t agcctrl2) {
    struct D8Value {
        uint8_t reg, two_way, one_way;
    };
    const D8Value modem[] = {
        {0x17, 0x0C, 0x0C}, {0x18, 0x18, 0x18}, {0x06, 0x19, 0xFF},   {0x07, 0x04, 0x04},
        {0x08, 0x05, 0x05}, {0x3E, 0xFF, 0xFE}, {0x0B, 0x08, 0x08},   {0x0C, fine, fine},
        {0x0D, 0x5C, 0x5C}, {0x0E, 0x76, 0x58}, {0x0F, freq0, freq0}, {0x10, 0xAA, 0xAA},
        {0x11, 0x39, 0x10}, {0x12, 0x11, 0x93}, {0x13, 0x23, 0x23},   {0x14, 0x7A, 0x7A},
        {0x15, 0x42, 0x41},
    };
    for (const D8Value &v : modem) CC2500_WriteReg(v.reg, one_way ? v.one_way : v.two_way);
    FRSKY_WriteCommonRegisters(agcctrl2);
}

uint32_t FRSKY_TxId() {
    return TXID_Hash(TXID_COMMON_SEED);
}

uint16_t FRSKY_D8Value(unsigned ch, bool rssi_last) {
    constexpr int32_t CENTRE = 2250;
    unsigned count = PROTOCOL_ModelChannels();
    if (ch >= count) return CENTRE;
    // The range test above keeps count - 1 from wrapping. A strength of 0 gives 1650, like a
    // channel at -10000; 60 gives 2310.
    if (rssi_last && ch == count - 1) return (uint16_t)(Telemetry.value[1] * 11 + 1650);
    return (uint16_t)(Channels[ch] * 600 / 10000 + CENTRE);
}
