// The CC2500 as its registers and FIFOs see the driver's frames.
#include <cstring>

#include "platform/radio_sim/chips.h"

namespace {

constexpr uint8_t READ = 0x80, BURST = 0x40, ADDRESS = 0x3F;
constexpr uint8_t REG_CHANNR = 0x0A, REG_FREQ1 = 0x0E, FIRST_STROBE = 0x30, LAST_STROBE = 0x3D,
                  REG_PATABLE = 0x3E, REG_FIFO = 0x3F;
constexpr uint8_t SRES = 0x30, SRX = 0x34, STX = 0x35, SIDLE = 0x36, SFRX = 0x3A, SFTX = 0x3B;
constexpr uint8_t PARTNUM = 0x30, VERSION = 0x31, LQI = 0x33, RSSI = 0x34, MARCSTATE = 0x35,
                  TXBYTES = 0x3A, RXBYTES = 0x3B;
constexpr uint8_t MARC_IDLE = 0x01, MARC_RX = 0x0D;
constexpr uint8_t CRC_OK = 0x80;

struct Cc2500 {
    uint8_t reg[0x30];
    uint8_t patable[8];
    uint8_t tx[SIM_MAX_PACKET];
    unsigned tx_len;
    uint8_t rx[SIM_MAX_PACKET];
    unsigned rx_len, rx_pos;
    // The first byte of the frame, kept because its read, burst and address bits decide what each
    // later byte means.
    uint8_t header;
    uint8_t marcstate;
};
Cc2500 c;

void power_on() {
    c = Cc2500{};
    c.reg[REG_FREQ1] = 0xC4;
    c.marcstate = MARC_IDLE;
}

void strobe(uint8_t cmd) {
    switch (cmd) {
    // A reset also empties both FIFOs and the power table, and leaves the chip idle.
    case SRES: power_on(); break;
    case SFTX: c.tx_len = 0; break;
    case SFRX: c.rx_len = c.rx_pos = 0; break;
    case STX:
        SIM_Sent(SIM_CC2500, c.reg[REG_CHANNR], c.patable[0], c.tx, c.tx_len);
        // The send is over within the strobe: the next status reads show an empty FIFO and the
        // idle state.
        c.tx_len = 0;
        c.marcstate = MARC_IDLE;
        break;
    case SRX: {
        SimPacket p;
        // The chip counts as receiving even when no packet waits; the FIFO then keeps its
        // contents.
        c.marcstate = MARC_RX;
        if (!SIM_Take(SIM_CC2500, &p)) break;
        memcpy(c.rx, p.bytes, p.len);
        c.rx_len = p.len;
        c.rx_pos = 0;
        break;
    }
    case SIDLE: c.marcstate = MARC_IDLE; break;
    default: break;
    }
}

uint8_t status_register(uint8_t addr) {
    switch (addr) {
    case PARTNUM: return 0x80;
    case VERSION: return 0x03;
    case LQI: return CRC_OK;
    case RSSI: return 0;
    case MARCSTATE: return c.marcstate;
    case TXBYTES: return (uint8_t)c.tx_len;
    // Counts only unread bytes: 12 received and 5 read gives 7.
    case RXBYTES: return (uint8_t)(c.rx_len - c.rx_pos);
    default: return 0;
    }
}

uint8_t data_byte(uint8_t mosi, unsigned k) {
    bool read = c.header & READ, burst = c.header & BURST;
    uint8_t addr = c.header & ADDRESS;
    if (addr == REG_FIFO) {
        if (read) return c.rx_pos < c.rx_len ? c.rx[c.rx_pos++] : 0;
        if (c.tx_len < SIM_MAX_PACKET) c.tx[c.tx_len++] = mosi;
        return 0;
    }
    if (addr == REG_PATABLE) {
        // A burst walks the eight entries and wraps, so k of 9 is entry 1. A single access uses
        // entry 0, the one STX reports as the power.
        unsigned i = burst ? k % 8 : 0;
        if (!read) c.patable[i] = mosi;
        return c.patable[i];
    }
    // Strobes and status registers share these addresses, and the header bits tell them apart:
    // 0xF5 has read and burst set and reads MARCSTATE, while 0x35 is the STX strobe that byte has
    // already run.
    if (addr >= FIRST_STROBE) return burst && read ? status_register(addr) : 0;
    // A burst moves up one register per byte: started at 0x0A, its third data byte belongs to
    // 0x0C.
    unsigned at = burst ? addr + k : addr;
    if (at >= sizeof(c.reg)) return 0;
    if (!read) c.reg[at] = mosi;
    return c.reg[at];
}

void begin() {}
void end() {}

uint8_t byte(uint8_t mosi, unsigned index) {
    if (index > 0) return data_byte(mosi, index - 1);
    c.header = mosi;
    uint8_t addr = mosi & ADDRESS;
    // The range stops at 0x3D because 0x3E and 0x3F are the power table and the FIFO. The strobe
    // runs before the answer is built, so SRX already reports the receiving state.
    if (!(mosi & BURST) && addr >= FIRST_STROBE && addr <= LAST_STROBE) strobe(addr);
    return (uint8_t)(c.marcstate == MARC_RX ? 0x10 : 0x00);
}

uint8_t no_3wire() {
    return 0;
}

} // namespace

const ChipSim cc2500_sim = {power_on, begin, byte, no_3wire, end};
