/*
 * Drives the A7105 through short SPI frames, each opened and closed by the chip select. Register
 * writes, reads and strobes are the base; packet transfer, mode, power and frequency settings are
 * built from them. A sender loads the FIFO, sets the channel and strobes transmit in one call,
 * while a receiver switches the mode, strobes receive itself and fetches the bytes later.
 */
#include "protocol/chips/a7105.h"

#include "platform/clock.h"
#include "platform/radio.h"
#include "platform/stubs.h"
#include "protocol/protocol.h"

namespace {

constexpr uint8_t READ = 0x40;
constexpr uint8_t REG_MODE = 0x00, REG_CALIBRATION = 0x02, REG_FIFO = 0x05, REG_ID = 0x06,
                  REG_GIO1 = 0x0B, REG_GIO2 = 0x0C, REG_CHANNEL = 0x0F, REG_PLL_II = 0x10,
                  REG_PLL_III = 0x11, REG_PLL_IV = 0x12, REG_PLL_V = 0x13, REG_TX_TEST = 0x28;
constexpr uint8_t STROBE_STANDBY = 0xA0, STROBE_TX = 0xD0, STROBE_RST_WRPTR = 0xE0,
                  STROBE_RST_RDPTR = 0xF0;
constexpr uint8_t CHIP_PRESENT = 0x9E;
constexpr uint32_t CALIBRATION_MS = 500;
constexpr uint8_t power_levels[8] = {0x00, 0x01, 0x02, 0x04, 0x0D, 0x17, 0x1F, 0x1F};

void frame_begin() {
    PROTO_CS_LO(MOD_A7105);
}
void frame_end() {
    PROTO_CS_HI(MOD_A7105);
}

} // namespace

void A7105_WriteReg(uint8_t reg, uint8_t value) {
    frame_begin();
    PROTOSPI_xfer(reg);
    PROTOSPI_xfer(value);
    frame_end();
}

uint8_t A7105_ReadReg(uint8_t reg) {
    frame_begin();
    PROTOSPI_xfer(reg | READ);
    uint8_t value = PROTOSPI_read3wire();
    frame_end();
    return value;
}

void A7105_Strobe(uint8_t cmd) {
    frame_begin();
    PROTOSPI_xfer(cmd);
    frame_end();
}

int A7105_Reset() {
    A7105_WriteReg(REG_MODE, 0x00);
    _usleep(1000);
    A7105_SetTxRxMode(RADIO_IDLE);
    // The chip counts as present when this register reads 0x9E after the reset.
    int answered = A7105_ReadReg(REG_PLL_II) == CHIP_PRESENT;
    A7105_Strobe(STROBE_STANDBY);
    return RADIO_ResetAnswer(answered);
}

void A7105_WriteID(uint32_t id) {
    frame_begin();
    PROTOSPI_xfer(REG_ID);
    // The id goes out highest byte first, all four bytes in one frame.
    for (int shift = 24; shift >= 0; shift -= 8) PROTOSPI_xfer((uint8_t)(id >> shift));
    frame_end();
}

void A7105_WriteData(const uint8_t *data, uint8_t len, uint8_t channel) {
    frame_begin();
    // Rewinds the write pointer within the same frame, so the packet starts at the beginning of
    // the FIFO.
    PROTOSPI_xfer(STROBE_RST_WRPTR);
    PROTOSPI_xfer(REG_FIFO);
    for (uint8_t i = 0; i < len; i++) PROTOSPI_xfer(data[i]);
    frame_end();
    A7105_WriteReg(REG_CHANNEL, channel);
    A7105_Strobe(STROBE_TX);
}

void A7105_ReadData(uint8_t *data, uint8_t len) {
    A7105_Strobe(STROBE_RST_RDPTR);
    // Each byte is a frame of its own; the chip moves its read pointer on after each one, which is
    // why it is rewound once before the loop.
    for (uint8_t i = 0; i < len; i++) data[i] = A7105_ReadReg(REG_FIFO);
}

void A7105_SetTxRxMode(RadioMode mode) {
    A7105_WriteReg(REG_GIO1, mode == RADIO_RX ? 0x31 : 0x33);
    A7105_WriteReg(REG_GIO2, mode == RADIO_TX ? 0x31 : 0x33);
}

void A7105_SetPower(int index) {
    A7105_WriteReg(REG_TX_TEST, index >= 0 && index < 8 ? power_levels[index] : 0x00);
}

void A7105_AdjustLOBaseFreq(int16_t offset) {
    // Splits the offset into a whole part and a 16-bit fraction. An offset of 100 gives 204,
    // written as 0x00CC over 0x4B. An offset of -100 gives -204, which borrows one from the whole
    // part (0x4A) and becomes 65332, or 0xFF34.
    int32_t fine = offset * 2048 / 1000;
    if (offset < 0) {
        A7105_WriteReg(REG_PLL_III, 0x4A);
        fine += 0x10000;
    } else {
        A7105_WriteReg(REG_PLL_III, 0x4B);
        if (offset == 0) fine = 2;
    }
    A7105_WriteReg(REG_PLL_IV, (uint8_t)((fine >> 8) & 0xFF));
    A7105_WriteReg(REG_PLL_V, (uint8_t)(fine & 0xFF));
}

int A7105_Calibrate(uint8_t start, uint8_t error_reg, uint8_t error_mask) {
    A7105_WriteReg(REG_CALIBRATION, start);
    uint32_t began = CLOCK_getms();
    while (A7105_ReadReg(REG_CALIBRATION)) {
        if (CLOCK_getms() - began > CALIBRATION_MS) return 0;
        CLOCK_WaitStep();
    }
    // With a zero mask the error register is not read at all, and a finished calibration counts as
    // a success.
    return !error_mask || !(A7105_ReadReg(error_reg) & error_mask);
}
