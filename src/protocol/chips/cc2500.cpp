/*
 * Drives the CC2500 through SPI frames, each held together by the chip select. Single and burst
 * register access carry the rest: packets pass through the FIFO address, and strobes start chip
 * actions. Besides the chip itself, the mode setting switches an external amplifier through two of
 * the chip's output pins, so a protocol has to call it when it changes direction.
 */
#include "protocol/chips/cc2500.h"

#include "config/tx.h"
#include "platform/radio.h"
#include "platform/stubs.h"
#include "protocol/protocol.h"

namespace {

// Flags added to the register address: bit 7 makes the access a read, bit 6 keeps it going over
// several bytes until the chip select rises.
constexpr uint8_t READ = 0x80, BURST = 0x40;
constexpr uint8_t REG_IOCFG2 = 0x00, REG_IOCFG0 = 0x02, REG_FREQ1 = 0x0E, REG_PATABLE = 0x3E,
                  REG_FIFO = 0x3F;
constexpr uint8_t STROBE_SRES = 0x30, STROBE_STX = 0x35, STROBE_SFTX = 0x3B;
constexpr uint8_t CHIP_PRESENT = 0xC4;
constexpr uint8_t power_levels[8] = {0x60, 0xA0, 0x46, 0x57, 0x97, 0xE7, 0xFE, 0xFF};
// The two amplifier lines, each driven by a GDO pin.
constexpr uint8_t LINE_ON = 0x6F, LINE_OFF = 0x2F;

void frame_begin() {
    PROTO_CS_LO(MOD_CC2500);
}
void frame_end() {
    PROTO_CS_HI(MOD_CC2500);
}

} // namespace

void CC2500_WriteReg(uint8_t reg, uint8_t value) {
    frame_begin();
    PROTOSPI_xfer(reg);
    PROTOSPI_xfer(value);
    frame_end();
}

uint8_t CC2500_ReadReg(uint8_t reg) {
    frame_begin();
    PROTOSPI_xfer(reg | READ);
    uint8_t value = PROTOSPI_xfer(0);
    frame_end();
    return value;
}

void CC2500_WriteRegisterMulti(uint8_t reg, const uint8_t *data, uint8_t len) {
    frame_begin();
    PROTOSPI_xfer(reg | BURST);
    for (uint8_t i = 0; i < len; i++) PROTOSPI_xfer(data[i]);
    frame_end();
}

void CC2500_ReadRegisterMulti(uint8_t reg, uint8_t *data, uint8_t len) {
    frame_begin();
    PROTOSPI_xfer(reg | READ | BURST);
    for (uint8_t i = 0; i < len; i++) data[i] = PROTOSPI_xfer(0);
    frame_end();
}

uint8_t CC2500_Strobe(uint8_t cmd) {
    frame_begin();
    // The chip returns its status byte while the command is being clocked in, so no second
    // transfer is needed.
    uint8_t status = PROTOSPI_xfer(cmd);
    frame_end();
    return status;
}

int CC2500_Reset() {
    CC2500_Strobe(STROBE_SRES);
    _usleep(1000);
    CC2500_SetTxRxMode(RADIO_IDLE);
    // FREQ1 reads 0xC4 after a reset, so this check has to come before a protocol writes its own
    // frequency.
    return RADIO_ResetAnswer(CC2500_ReadReg(REG_FREQ1) == CHIP_PRESENT);
}

void CC2500_WriteData(const uint8_t *data, uint8_t len) {
    // Empties the transmit FIFO so that leftovers of an earlier packet do not go out ahead of this
    // one.
    CC2500_Strobe(STROBE_SFTX);
    CC2500_WriteRegisterMulti(REG_FIFO, data, len);
    CC2500_Strobe(STROBE_STX);
}

void CC2500_ReadData(uint8_t *data, uint8_t len) {
    CC2500_ReadRegisterMulti(REG_FIFO, data, len);
}

void CC2500_SetTxRxMode(RadioMode mode) {
    // Boards configured 1 wire the two lines the other way round.
    bool swapped = Transmitter.module_config[MOD_CC2500] == 1;
    uint8_t line_a = swapped ? REG_IOCFG0 : REG_IOCFG2;
    uint8_t line_b = swapped ? REG_IOCFG2 : REG_IOCFG0;
    switch (mode) {
    case RADIO_TX:
        // The line going off is written before the other goes on, here and for receive, so the two
        // amplifier lines are not on together during a change.
        CC2500_WriteReg(line_a, LINE_OFF);
        CC2500_WriteReg(line_b, LINE_ON);
        break;
    case RADIO_RX:
        CC2500_WriteReg(line_b, LINE_OFF);
        CC2500_WriteReg(line_a, LINE_ON);
        break;
    case RADIO_IDLE:
        CC2500_WriteReg(line_b, LINE_OFF);
        CC2500_WriteReg(line_a, LINE_OFF);
        break;
    }
}

void CC2500_SetPower(int index) {
    // An index outside 0 to 7 gets 0xFF, the same setting as index 7.
    CC2500_WriteReg(REG_PATABLE, index >= 0 && index < 8 ? power_levels[index] : 0xFF);
}
