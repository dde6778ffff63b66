// The A7105 as its registers and FIFO see the driver's frames.
#include <cstring>

#include "platform/radio_sim/chips.h"

namespace {

constexpr uint8_t REG_MODE = 0x00, REG_CALIBRATION = 0x02, REG_FIFO = 0x05, REG_ID = 0x06,
                  REG_CHANNEL = 0x0F, REG_PLL_II = 0x10, REG_TX_TEST = 0x28;
constexpr uint8_t STROBE = 0x80, READ = 0x40, ADDRESS = 0x3F;
constexpr uint8_t STROBE_RX = 0xC0, STROBE_TX = 0xD0, STROBE_RST_WRPTR = 0xE0,
                  STROBE_RST_RDPTR = 0xF0;
// The mode register as read: chip and crystal on, the transmit side
// selected, and busy while a send or a receive window has not finished.
// A send finishes once the status has been read after it; a receive
// window that found a packet has finished, one that did not stays busy.
// No reception ever fails its CRC or FEC check here.
constexpr uint8_t MODE_ON = 0x18, MODE_TX = 0x02, MODE_BUSY = 0x01;

struct A7105 {
    uint8_t reg[0x40];
    uint8_t tx[SIM_MAX_PACKET];
    unsigned tx_len;
    uint8_t rx[SIM_MAX_PACKET];
    unsigned rx_len, rx_pos;
    uint8_t mode;
    bool in_command; // the frame's current command byte has been seen
    uint8_t cmd;
};
A7105 a;

void power_on() {
    a = A7105{};
    a.reg[REG_PLL_II] = 0x9E;
    a.mode = MODE_ON;
}

void strobe(uint8_t cmd) {
    switch (cmd & 0xF0) {
    case STROBE_RST_WRPTR: a.tx_len = 0; break;
    case STROBE_RST_RDPTR: a.rx_pos = 0; break;
    case STROBE_TX:
        SIM_Sent(SIM_A7105, a.reg[REG_CHANNEL], a.reg[REG_TX_TEST], a.tx, a.tx_len);
        a.mode = MODE_ON | MODE_TX | MODE_BUSY;
        break;
    case STROBE_RX: {
        SimPacket p;
        a.rx_pos = 0;
        if (SIM_Take(SIM_A7105, &p)) {
            memcpy(a.rx, p.bytes, p.len);
            a.rx_len = p.len;
            a.mode = MODE_ON;
        } else {
            a.rx_len = 0;
            a.mode = MODE_ON | MODE_BUSY;
        }
        break;
    }
    default: a.mode = MODE_ON; break;
    }
}

void write(uint8_t addr, uint8_t value) {
    switch (addr) {
    case REG_FIFO:
        if (a.tx_len < SIM_MAX_PACKET) a.tx[a.tx_len++] = value;
        break;
    case REG_ID: break;          // the address does not matter here
    case REG_CALIBRATION: break; // every calibration is done at once
    case REG_MODE:
        if (value == 0) power_on(); // writing 0 to the mode register resets
        break;
    default: a.reg[addr] = value;
    }
}

void begin() {
    a.in_command = false;
}
void end() {}

uint8_t byte(uint8_t mosi, unsigned) {
    if (!a.in_command) {
        // A strobe is a frame of its own kind; a command may follow it.
        if (mosi & STROBE) {
            strobe(mosi);
            return 0;
        }
        a.cmd = mosi;
        a.in_command = true;
        return 0;
    }
    if (!(a.cmd & READ)) write(a.cmd & ADDRESS, mosi);
    return 0;
}

uint8_t read3wire() {
    uint8_t addr = a.cmd & ADDRESS;
    if (!(a.cmd & READ)) return 0;
    if (addr == REG_FIFO) return a.rx_pos < a.rx_len ? a.rx[a.rx_pos++] : 0;
    if (addr == REG_MODE) {
        uint8_t mode = a.mode;
        if (mode & MODE_TX) a.mode &= (uint8_t)~MODE_BUSY;
        return mode;
    }
    return a.reg[addr];
}

} // namespace

const ChipSim a7105_sim = {power_on, begin, byte, read3wire, end};
