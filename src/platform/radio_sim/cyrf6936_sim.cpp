// The CYRF6936 as its registers and buffers see the driver's frames.
#include <cstring>

#include "platform/radio_sim/chips.h"

namespace {

constexpr uint8_t REG_CHANNEL = 0x00, REG_TX_CTRL = 0x02, REG_TX_CFG = 0x03,
                  REG_TX_IRQ_STATUS = 0x04, REG_RX_CTRL = 0x05, REG_RX_IRQ_STATUS = 0x07,
                  REG_RX_COUNT = 0x09, REG_XTAL_CTRL = 0x10, REG_RSSI = 0x13,
                  REG_MODE_OVERRIDE = 0x1D, REG_TX_BUFFER = 0x20, REG_RX_BUFFER = 0x21,
                  REG_MFG_ID = 0x25;
constexpr uint8_t WRITE = 0x80, ADDRESS = 0x3F;
constexpr uint8_t TX_GO = 0x80, TX_CLR = 0x40, TXC_IRQ = 0x02, RX_GO = 0x80, RXC_IRQ = 0x02,
                  RESET = 0x01, MFG_READ = 0xFF;
// Bytes written to a full transmit buffer are dropped.
constexpr unsigned TX_BUFFER_LEN = 16;
constexpr uint8_t mfg_id[6] = {0x4E, 0x1B, 0x9C, 0x37, 0x62, 0xD5};

struct Cyrf {
    uint8_t reg[0x40];
    uint8_t tx[TX_BUFFER_LEN];
    unsigned tx_len;
    uint8_t rx[SIM_MAX_PACKET];
    unsigned rx_len, rx_pos, mfg_pos;
    uint8_t cmd;
};
Cyrf c;

void power_on() {
    c = Cyrf{};
    c.reg[REG_XTAL_CTRL] = 0xA5;
    c.reg[REG_TX_CFG] = 0x05;
}

// Kept out of line: its packet copy would otherwise give every byte of
// every frame a stack frame.
[[gnu::noinline]] void receive_window() {
    SimPacket p;
    // Each receive window reads from the first byte again.
    c.rx_pos = 0;
    if (!SIM_Take(SIM_CYRF6936, &p)) {
        // With no packet the status stays 0, so a driver that polls it sees no finished reception.
        c.reg[REG_RX_IRQ_STATUS] = 0;
        return;
    }
    memcpy(c.rx, p.bytes, p.len);
    c.rx_len = p.len;
    // Reads of the count return this stored register, so it must be set along with the data.
    c.reg[REG_RX_COUNT] = p.len;
    c.reg[REG_RX_IRQ_STATUS] = RXC_IRQ;
}

void write(uint8_t addr, uint8_t value) {
    switch (addr) {
    case REG_TX_BUFFER:
        if (c.tx_len < TX_BUFFER_LEN) c.tx[c.tx_len++] = value;
        return;
    case REG_TX_CTRL:
        // Clear is handled before go, so a value with both bits, 0xC0, sends an empty packet.
        // Without clear, the bytes of the last send are still there and go out again.
        if (value & TX_CLR) c.tx_len = 0;
        if (value & TX_GO) {
            // The low three bits are reported as the power: the power-on value 0x05 gives 5.
            SIM_Sent(SIM_CYRF6936, c.reg[REG_CHANNEL], c.reg[REG_TX_CFG] & 7, c.tx, c.tx_len);
            c.reg[REG_TX_IRQ_STATUS] = TXC_IRQ;
        }
        // The go bit is never stored, so reading the register back shows no send under way.
        c.reg[REG_TX_CTRL] = value & (uint8_t)~TX_GO; // sent at once
        return;
    case REG_RX_CTRL:
        c.reg[addr] = value;
        if (value & RX_GO) receive_window();
        return;
    case REG_RX_IRQ_STATUS: return; // status: read only here
    case REG_MODE_OVERRIDE:
        // The reset value itself is not stored, so the bit reads back as 0 afterwards.
        if (value & RESET)
            power_on();
        else
            c.reg[addr] = value;
        return;
    case REG_MFG_ID:
        c.reg[addr] = value;
        // Writing this register rewinds the id, so a driver that writes 0xFF and then reads six
        // bytes gets them from the start.
        c.mfg_pos = 0;
        return;
    default: c.reg[addr] = value;
    }
}

uint8_t read(uint8_t addr) {
    switch (addr) {
    case REG_RX_BUFFER: return c.rx_pos < c.rx_len ? c.rx[c.rx_pos++] : 0;
    case REG_MFG_ID:
        // The id shows only while the register holds 0xFF; a seventh read wraps to the first byte.
        return c.reg[REG_MFG_ID] == MFG_READ ? mfg_id[c.mfg_pos++ % sizeof(mfg_id)] : 0;
    case REG_RSSI: return 0; // a quiet band
    default: return c.reg[addr];
    }
}

void begin() {}
void end() {}

uint8_t byte(uint8_t mosi, unsigned index) {
    if (index == 0) {
        c.cmd = mosi;
        return 0;
    }
    // The address stays the same for the whole frame. After command 0xA0, a write to 0x20, each
    // further byte is added to the transmit buffer.
    uint8_t addr = c.cmd & ADDRESS;
    if (c.cmd & WRITE) {
        write(addr, mosi);
        return 0;
    }
    return read(addr);
}

uint8_t no_3wire() {
    return 0;
}

} // namespace

const ChipSim cyrf6936_sim = {power_on, begin, byte, no_3wire, end};
