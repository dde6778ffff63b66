/*
 * Carries out nRF24L01 operations as SPI frames: a command byte, then data out or in, between chip
 * select low and high. The register, payload and flush calls share one routine, and mode changes
 * also switch the CE pin. Bit rate and power share one copy of RF_SETUP held in memory, which
 * NRF24L01_Initialize must set before either is used. The bitwise helpers at the end serve the
 * XN297 and HS6200 layers.
 */
#include "protocol/chips/nrf24l01.h"

#include <array>

#include "platform/radio.h"
#include "platform/stubs.h"
#include "protocol/chips/hs6200.h"
#include "protocol/chips/xn297.h"
#include "protocol/protocol.h"

namespace {

constexpr uint8_t W_REGISTER = 0x20, REGISTER_MASK = 0x1F, R_RX_PAYLOAD = 0x61, W_TX_PAYLOAD = 0xA0,
                  FLUSH_TX = 0xE1, FLUSH_RX = 0xE2, NOP = 0xFF, ACTIVATE = 0x50, R_RX_PL_WID = 0x60;
constexpr uint8_t REG_CONFIG = 0x00, REG_RF_SETUP = 0x06, REG_STATUS = 0x07;
constexpr uint8_t DUMMY = 0xFF;
constexpr uint8_t RF_DR_LOW = 0x20, RF_DR_HIGH = 0x08, RF_PWR = 0x06;
constexpr unsigned CE_PIN = 1, CSN_PIN = 0;

uint8_t rf_setup;

void frame_begin() {
    PROTO_CS_LO(MOD_NRF24L01);
}
void frame_end() {
    PROTO_CS_HI(MOD_NRF24L01);
}

uint8_t command_frame(uint8_t cmd, const uint8_t *out, uint8_t *in, uint8_t len) {
    frame_begin();
    // The chip shifts its status out while the command goes in, so a frame with len 0 still
    // returns it.
    uint8_t status = PROTOSPI_xfer(cmd);
    for (uint8_t i = 0; i < len; i++) {
        uint8_t read = PROTOSPI_xfer(out ? out[i] : DUMMY);
        if (in) in[i] = read;
    }
    frame_end();
    return status;
}

void chip_enable_low() {
    PROTOCOL_SetSwitch(MOD_NRF24L01);
}

void chip_enable_high() {
    unsigned e = (unsigned)SPI_ProtoGetPinConfig(MOD_NRF24L01, CE_PIN);
    unsigned c = (unsigned)SPI_ProtoGetPinConfig(MOD_NRF24L01, CSN_PIN);
    SPI_ConfigSwitch(0x0F | e, (c ^ 0x0F) | e);
}

} // namespace

void NRF24L01_Initialize() {
    rf_setup = 0x0F;
    XN297_Init();
    HS6200_Init();
}

uint8_t NRF24L01_WriteReg(uint8_t reg, uint8_t value) {
    // Register 0x06 goes out as 0x26; the mask keeps a larger number from turning into another
    // command.
    return command_frame(W_REGISTER | (reg & REGISTER_MASK), &value, nullptr, 1);
}

uint8_t NRF24L01_WriteRegisterMulti(uint8_t reg, const uint8_t *data, uint8_t len) {
    return command_frame(W_REGISTER | (reg & REGISTER_MASK), data, nullptr, len);
}

uint8_t NRF24L01_ReadReg(uint8_t reg) {
    uint8_t value;
    command_frame(reg & REGISTER_MASK, nullptr, &value, 1);
    return value;
}

uint8_t NRF24L01_ReadRegisterMulti(uint8_t reg, uint8_t *data, uint8_t len) {
    return command_frame(reg & REGISTER_MASK, nullptr, data, len);
}

uint8_t NRF24L01_WritePayload(const uint8_t *data, uint8_t len) {
    return command_frame(W_TX_PAYLOAD, data, nullptr, len);
}

uint8_t NRF24L01_ReadPayload(uint8_t *data, uint8_t len) {
    return command_frame(R_RX_PAYLOAD, nullptr, data, len);
}

uint8_t NRF24L01_FlushTx() {
    return command_frame(FLUSH_TX, nullptr, nullptr, 0);
}

uint8_t NRF24L01_FlushRx() {
    return command_frame(FLUSH_RX, nullptr, nullptr, 0);
}

uint8_t NRF24L01_GetStatus() {
    return command_frame(NOP, nullptr, nullptr, 0);
}

uint8_t NRF24L01_GetDynamicPayloadSize() {
    uint8_t size;
    command_frame(R_RX_PL_WID, nullptr, &size, 1);
    // The echo bus answers 0xFF; callers index the 32-byte FIFO with it.
    return size > NRF24L01_MAX_PAYLOAD ? NRF24L01_MAX_PAYLOAD : size;
}

uint8_t NRF24L01_Activate(uint8_t code) {
    return command_frame(ACTIVATE, &code, nullptr, 1);
}

uint8_t NRF24L01_SetBitrate(uint8_t rate) {
    // Works on the held copy so that the power bits survive: from 0x07, 250K writes 0x27 and 2M
    // writes 0x0F.
    rf_setup = (uint8_t)(rf_setup & ~(RF_DR_LOW | RF_DR_HIGH));
    if (rate & 2) rf_setup |= RF_DR_LOW;
    if (rate & 1) rf_setup |= RF_DR_HIGH;
    return NRF24L01_WriteReg(REG_RF_SETUP, rf_setup);
}

uint8_t NRF24L01_SetPower(uint8_t index) {
    // The indexes fold onto four levels; index 5 gives level 2, which is 0x04 in the register.
    uint8_t level = index <= 2 ? 0 : index <= 4 ? 1 : index == 5 ? 2 : 3;
    rf_setup = (uint8_t)((rf_setup & ~RF_PWR) | (level << 1));
    return NRF24L01_WriteReg(REG_RF_SETUP, rf_setup);
}

void NRF24L01_SetTxRxMode(RadioMode mode) {
    if (mode == RADIO_IDLE) {
        NRF24L01_WriteReg(REG_CONFIG, 0x08);
        chip_enable_low();
        return;
    }
    // CE goes low before CONFIG changes. CONFIG is written whole with the chip's CRC on, so a
    // layer that computes its own CRC has to call its Configure after this.
    chip_enable_low();
    // Writing ones clears the three interrupt flags.
    NRF24L01_WriteReg(REG_STATUS, 0x70);
    NRF24L01_WriteReg(REG_CONFIG, mode == RADIO_TX ? 0x0E : 0x0F);
    _usleep(130);
    chip_enable_high();
}

int NRF24L01_Reset() {
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    NRF24L01_GetStatus();
    NRF24L01_ReadReg(REG_STATUS);
    NRF24L01_SetTxRxMode(RADIO_IDLE);
    return 1;
}

namespace {

constexpr uint16_t crc16_bit(uint16_t crc) {
    return (uint16_t)(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
}

// Whole bytes through a table: the XN297 CRC runs over every byte of each
// packet sent and received, within the callbacks' budget.
constexpr std::array<uint16_t, 256> crc16_table = [] {
    std::array<uint16_t, 256> t{};
    for (unsigned b = 0; b < t.size(); b++) {
        // Entry b is the remainder of byte b from a zero CRC, for instance 0x1021 for b = 1.
        auto crc = (uint16_t)(b << 8);
        for (unsigned i = 0; i < 8; i++) crc = crc16_bit(crc);
        t[b] = crc;
    }
    return t;
}();

} // namespace

uint16_t crc16_update(uint16_t crc, uint8_t byte, uint8_t bits) {
    if (bits == 8) return (uint16_t)((crc << 8) ^ crc16_table[(uint8_t)((crc >> 8) ^ byte)]);
    // The whole byte is mixed in, so bits below the counted ones must be zero or they would linger
    // in the result.
    crc = (uint16_t)(crc ^ (byte << 8));
    for (uint8_t i = 0; i < bits; i++) crc = crc16_bit(crc);
    return crc;
}

uint8_t bit_reverse(uint8_t byte) {
    uint8_t r = 0;
    // The lowest bit leaves first and ends up highest, so 0x13 becomes 0xC8.
    for (int i = 0; i < 8; i++, byte = (uint8_t)(byte >> 1)) r = (uint8_t)((r << 1) | (byte & 1));
    return r;
}
