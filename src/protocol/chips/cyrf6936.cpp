/*
 * Drives the CYRF6936 through SPI frames and hides how different boards switch their amplifier.
 * Protocols set channel, CRC seed and codes, choose a direction, and then either hand over a
 * packet or start receiving and read the buffer. Each change of direction sets the chip first and
 * the board's amplifier after it. The channel search uses the same calls to measure the band, so
 * it overwrites some of the radio's settings.
 */
#include "protocol/chips/cyrf6936.h"

#include <cstring>

#include "config/hardware.h"
#include "config/tx.h"
#include "platform/radio.h"
#include "platform/stubs.h"
#include "protocol/protocol.h"

namespace {

// Bit 7 of the address marks a write here; a read sends the address as it is.
constexpr uint8_t WRITE = 0x80;
constexpr uint8_t REG_CHANNEL = 0x00, REG_TX_LENGTH = 0x01, REG_TX_CTRL = 0x02, REG_TX_CFG = 0x03,
                  REG_RX_CTRL = 0x05, REG_XTAL_CFG = 0x0C, REG_IO_CFG = 0x0D, REG_GPIO_CTRL = 0x0E,
                  REG_XACT_CFG = 0x0F, REG_XTAL_CTRL = 0x10, REG_RSSI = 0x13,
                  REG_CRC_SEED_LSB = 0x15, REG_CRC_SEED_MSB = 0x16, REG_MODE_OVERRIDE = 0x1D,
                  REG_TX_BUFFER = 0x20, REG_RX_BUFFER = 0x21, REG_SOP_CODE = 0x22,
                  REG_DATA_CODE = 0x23, REG_PREAMBLE = 0x24, REG_MFG_ID = 0x25;
constexpr uint8_t TX_CLR = 0x40, TX_GO = 0x80, RX_GO = 0x80;
constexpr uint8_t CHIP_PRESENT = 0xA5;
constexpr unsigned NUM_RF_CHANNELS = 80, LOWEST_USABLE = 4, HIGHEST_USABLE = 80;
constexpr uint8_t TAKEN = 0xFF;
// Board variants behind the module switch, by the high byte of its value.
constexpr unsigned VARIANT_AWA24S = 1, VARIANT_BUYCHINA = 2;

void frame_begin() {
    PROTO_CS_LO(MOD_CYRF6936);
}
void frame_end() {
    PROTO_CS_HI(MOD_CYRF6936);
}

unsigned board_variant() {
    const mcu_pin &enable = Transmitter.module_enable[MOD_CYRF6936];
    // A port of all ones stands for no real pin, and the pin value then carries the variant in its
    // second byte: 0x0203 gives 2. With a real port the result is 0, which selects the default
    // wiring.
    return enable.port == 0xFFFFFFFF ? (enable.pin >> 8) & 0xFF : 0;
}

void set_amplifier(RadioMode mode) {
    switch (board_variant()) {
    case VARIANT_AWA24S:
        // This variant tells transmit from everything else; receive and idle share one setting.
        if (mode == RADIO_TX) {
            CYRF_WriteRegister(REG_IO_CFG, 0x40);
            SPI_ConfigSwitch(0x8F, 0x8E);
        } else {
            CYRF_WriteRegister(REG_IO_CFG, 0x00);
            SPI_ConfigSwitch(0x0F, 0x0E);
        }
        break;
    case VARIANT_BUYCHINA:
        CYRF_WriteRegister(REG_GPIO_CTRL, mode == RADIO_TX ? 0x20 : mode == RADIO_RX ? 0x80 : 0x00);
        break;
    default:
        // Uses the same two output values as the case above, with transmit and receive exchanged.
        CYRF_WriteRegister(REG_GPIO_CTRL, mode == RADIO_TX ? 0x80 : mode == RADIO_RX ? 0x20 : 0x00);
        break;
    }
}

} // namespace

void CYRF_WriteRegister(uint8_t reg, uint8_t value) {
    frame_begin();
    PROTOSPI_xfer(reg | WRITE);
    PROTOSPI_xfer(value);
    frame_end();
}

uint8_t CYRF_ReadRegister(uint8_t reg) {
    frame_begin();
    PROTOSPI_xfer(reg);
    uint8_t value = PROTOSPI_xfer(0);
    frame_end();
    return value;
}

void CYRF_WriteRegisterMulti(uint8_t reg, const uint8_t *data, uint8_t len) {
    frame_begin();
    PROTOSPI_xfer(reg | WRITE);
    // The register address is sent once and the bytes follow in the same frame; raising the chip
    // select between them would end the transfer.
    for (uint8_t i = 0; i < len; i++) PROTOSPI_xfer(data[i]);
    frame_end();
}

void CYRF_ReadRegisterMulti(uint8_t reg, uint8_t *data, uint8_t len) {
    frame_begin();
    PROTOSPI_xfer(reg);
    for (uint8_t i = 0; i < len; i++) data[i] = PROTOSPI_xfer(0);
    frame_end();
}

int CYRF_Reset() {
    CYRF_WriteRegister(REG_MODE_OVERRIDE, 0x01);
    _usleep(200);
    CYRF_WriteRegister(REG_XTAL_CFG, 0xC0);
    CYRF_WriteRegister(REG_IO_CFG, 0x04);
    // Comes after the IO_CFG write because one board variant uses that register for its amplifier
    // and has to have the last word.
    CYRF_SetTxRxMode(RADIO_IDLE);
    return RADIO_ResetAnswer(CYRF_ReadRegister(REG_XTAL_CTRL) == CHIP_PRESENT);
}

void CYRF_GetMfgData(uint8_t *data) {
    // A transmitter with an id set takes the six bytes from the processor's serial number instead
    // of the radio chip. Either way data must have room for six bytes.
    if (Transmitter.txid) {
        MCU_SerialNumber(data, 6);
        return;
    }
    // The id can be read only while it is switched on, so it is enabled before the read and turned
    // off again after it.
    CYRF_WriteRegister(REG_MFG_ID, 0xFF);
    CYRF_ReadRegisterMulti(REG_MFG_ID, data, 6);
    CYRF_WriteRegister(REG_MFG_ID, 0x00);
}

void CYRF_SetTxRxMode(RadioMode mode) {
    CYRF_WriteRegister(REG_XACT_CFG, mode == RADIO_TX ? 0x28 : mode == RADIO_RX ? 0x2C : 0x24);
    set_amplifier(mode);
}

void CYRF_ConfigRFChannel(uint8_t ch) {
    CYRF_WriteRegister(REG_CHANNEL, ch);
}

void CYRF_SetPower(uint8_t index) {
    // Keeps the upper five bits, which hold other transmit settings, and replaces the power field.
    // With 0x28 in the register, index 7 writes 0x2F.
    uint8_t cfg = CYRF_ReadRegister(REG_TX_CFG) & 0xF8;
    CYRF_WriteRegister(REG_TX_CFG, (uint8_t)(cfg | (index & 7)));
}

void CYRF_ConfigCRCSeed(uint16_t seed) {
    CYRF_WriteRegister(REG_CRC_SEED_LSB, (uint8_t)(seed & 0xFF));
    CYRF_WriteRegister(REG_CRC_SEED_MSB, (uint8_t)(seed >> 8));
}

void CYRF_ConfigSOPCode(const uint8_t *code) {
    CYRF_WriteRegisterMulti(REG_SOP_CODE, code, 8);
}

void CYRF_ConfigDataCode(const uint8_t *code, uint8_t len) {
    CYRF_WriteRegisterMulti(REG_DATA_CODE, code, len);
}

void CYRF_WritePreamble(uint32_t preamble) {
    // Lowest byte first; bits 24 to 31 of the argument are dropped.
    const uint8_t bytes[3] = {(uint8_t)preamble, (uint8_t)(preamble >> 8),
                              (uint8_t)(preamble >> 16)};
    CYRF_WriteRegisterMulti(REG_PREAMBLE, bytes, 3);
}

void CYRF_StartReceive() {
    CYRF_WriteRegister(REG_RX_CTRL, RX_GO);
}

void CYRF_ReadDataPacketLen(uint8_t *data, uint8_t len) {
    CYRF_ReadRegisterMulti(REG_RX_BUFFER, data, len);
}

void CYRF_WriteDataPacketLen(const uint8_t *data, uint8_t len) {
    CYRF_WriteRegister(REG_TX_LENGTH, len);
    // Clears the transmit buffer before it is filled, since loaded bytes are appended to what it
    // holds. Transmission starts only with the last write, once length and data are both in place.
    // The buffer takes 16 bytes.
    CYRF_WriteRegister(REG_TX_CTRL, TX_CLR);
    CYRF_WriteRegisterMulti(REG_TX_BUFFER, data, len);
    CYRF_WriteRegister(REG_TX_CTRL, TX_GO);
}

void CYRF_WriteDataPacket(const uint8_t *data) {
    CYRF_WriteDataPacketLen(data, 16);
}

uint8_t CYRF_ReadRSSI(uint32_t dummy_read) {
    // Throws one reading away on request, so that the next one is fresh.
    if (dummy_read) CYRF_ReadRegister(REG_RSSI);
    uint8_t rssi = CYRF_ReadRegister(REG_RSSI);
    // A reading with bit 7 set is replaced by one more, whatever that one shows; the mask then
    // leaves a level of 0 to 31.
    if (rssi & 0x80) rssi = CYRF_ReadRegister(REG_RSSI);
    return rssi & 0x1F;
}

void CYRF_FindBestChannels(uint8_t *buf, uint8_t count, uint8_t spacing, uint8_t lowest,
                           uint8_t highest) {
    // Keeps the choice at channel 4 or above. The upper limit is exclusive in the search below, so
    // a highest of 80 allows channel 79 at most.
    unsigned low = lowest < LOWEST_USABLE ? LOWEST_USABLE : lowest;
    unsigned high = highest > HIGHEST_USABLE ? HIGHEST_USABLE : highest;
    if (low >= NUM_RF_CHANNELS) low = NUM_RF_CHANNELS - 1; // the scan knows no higher channel
    uint8_t level[NUM_RF_CHANNELS];
    memset(buf, 0, count);
    // The seed stays 0 after the scan and the radio is left on channel 79, so a protocol has to
    // set its own seed and channel afterwards.
    CYRF_ConfigCRCSeed(0);
    CYRF_SetTxRxMode(RADIO_RX);
    _usleep(1000);
    // Measures the whole band, whatever the limits. The waits add up to at least 22.6 ms with the
    // 1 ms above, and the caller is blocked for that time.
    for (unsigned ch = 0; ch < NUM_RF_CHANNELS; ch++) {
        CYRF_ConfigRFChannel((uint8_t)ch);
        _usleep(270);
        // Receiving is started again when it is no longer running, and the first reading after
        // that is discarded.
        if (!(CYRF_ReadRegister(REG_RX_CTRL) & RX_GO)) {
            CYRF_StartReceive();
            _usleep(10);
            CYRF_ReadRegister(REG_RSSI);
            _usleep(15);
        }
        // Levels end at 31, so the 0xFF that marks a taken channel cannot be mistaken for a
        // measurement.
        level[ch] = CYRF_ReadRegister(REG_RSSI) & 0x1F;
    }
    for (unsigned i = 0; i < count; i++) {
        // Picks the quietest channel left, the lowest one on a tie. When all in range are taken,
        // or the range is empty, best stays at low, so the result can repeat a channel.
        unsigned best = low;
        for (unsigned j = low; j < high; j++)
            if (level[j] < level[best]) best = j;
        buf[i] = (uint8_t)best;
        // Blocks the neighbourhood for later picks: with best 20 and spacing 8, channels 12 to 27
        // are taken. The signed index lets the range start below zero near the bottom of the band.
        for (int j = (int)best - spacing; j < (int)best + spacing; j++)
            if (j >= 0 && j < (int)NUM_RF_CHANNELS) level[j] = TAKEN;
    }
    CYRF_SetTxRxMode(RADIO_TX);
}
