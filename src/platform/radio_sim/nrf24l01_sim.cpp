// The nRF24L01 as its registers and FIFOs see the driver's frames.
#include <cstring>

#include "platform/radio_sim/chips.h"

namespace {

constexpr uint8_t W_REGISTER = 0x20, R_RX_PAYLOAD = 0x61, R_RX_PL_WID = 0x60, W_TX_PAYLOAD = 0xA0,
                  W_TX_PAYLOAD_NOACK = 0xB0, FLUSH_TX = 0xE1, FLUSH_RX = 0xE2, REGISTER = 0x1F;
constexpr uint8_t REG_CONFIG = 0x00, REG_EN_AA = 0x01, REG_RF_CH = 0x05, REG_RF_SETUP = 0x06,
                  REG_STATUS = 0x07, REG_RX_ADDR_P0 = 0x0A, REG_RX_ADDR_P1 = 0x0B,
                  REG_TX_ADDR = 0x10, REG_FIFO_STATUS = 0x17, REG_FEATURE = 0x1D;
constexpr uint8_t REG_RX_PW_P0 = 0x11, REG_DYNPD = 0x1C;
constexpr uint8_t PRIM_RX = 0x01, PWR_UP = 0x02, EN_CRC = 0x08;
constexpr uint8_t RX_DR = 0x40, TX_DS = 0x20, MAX_RT = 0x10, RX_P_NO_EMPTY = 0x0E;
constexpr uint8_t RX_EMPTY = 0x01, RX_FULL = 0x02, TX_EMPTY = 0x10;
constexpr uint8_t ENAA_P0 = 0x01, EN_ACK_PAY = 0x02, EN_DPL = 0x04;
constexpr unsigned PAYLOAD = 32, ADDRESS_LEN = 5, RX_FIFO = 3;

struct Entry {
    uint8_t bytes[PAYLOAD];
    unsigned len;
};

struct Nrf {
    uint8_t reg[0x20];
    uint8_t address[3][ADDRESS_LEN]; // RX_ADDR_P0, RX_ADDR_P1, TX_ADDR
    uint8_t irq;                     // RX_DR, TX_DS, MAX_RT
    uint8_t tx[PAYLOAD];
    unsigned tx_len;
    Entry rx[RX_FIFO]; // rx[0] is read first
    unsigned rx_count;
    uint8_t cmd;
};
Nrf n;

void power_on() {
    n = Nrf{};
    n.reg[REG_CONFIG] = 0x08;
    n.reg[REG_RF_CH] = 0x02;
    n.reg[REG_RF_SETUP] = 0x0F;
}

bool receiving() {
    return (n.reg[REG_CONFIG] & (PWR_UP | PRIM_RX)) == (PWR_UP | PRIM_RX);
}

uint8_t status() {
    return (uint8_t)(n.irq | (n.rx_count ? 0 : RX_P_NO_EMPTY));
}

// With its own CRC on and a static payload width, the chip receives only
// packets of that width: another length fails the CRC and is lost. (Width 0
// takes any; with the CRC off, as under the XN297 layer, the driver reads
// its width of whatever came.)
bool lost_on_air(const SimPacket &p) {
    unsigned width = n.reg[REG_RX_PW_P0] & 0x3F;
    bool dynamic = (n.reg[REG_DYNPD] & 1) && (n.reg[REG_FEATURE] & EN_DPL);
    return (n.reg[REG_CONFIG] & EN_CRC) && !dynamic && width && p.len != width;
}

// A queued packet into the receive FIFO, with its RX_DR (over the air, as
// the chip receives it); false when there is none or no room.
bool take_into_fifo(bool over_air) {
    SimPacket p;
    if (n.rx_count == RX_FIFO || !SIM_Take(SIM_NRF24L01, &p)) return false;
    if (over_air && lost_on_air(p)) return false;
    Entry &e = n.rx[n.rx_count++];
    e.len = p.len < PAYLOAD ? p.len : PAYLOAD;
    memcpy(e.bytes, p.bytes, e.len);
    n.irq |= RX_DR;
    return true;
}

// While listening, the far end sends its next packet once the last one was
// taken from the FIFO and its RX_DR cleared, so a driver that reads first
// and clears after loses nothing, and neither does one that clears first.
void listen() {
    if (receiving() && !n.rx_count && !(n.irq & RX_DR)) take_into_fifo(true);
}

void pop_rx() {
    if (!n.rx_count) return;
    memmove(n.rx, n.rx + 1, (n.rx_count - 1) * sizeof(Entry));
    n.rx_count--;
}

// Sent with auto-acknowledge and acknowledge payloads on, a packet brings
// back the receiver's next queued answer as its acknowledge payload.
bool acknowledge_payloads() {
    return (n.reg[REG_EN_AA] & ENAA_P0) &&
           (n.reg[REG_FEATURE] & (EN_DPL | EN_ACK_PAY)) == (EN_DPL | EN_ACK_PAY);
}

uint8_t *address_of(uint8_t reg) {
    switch (reg) {
    case REG_RX_ADDR_P0: return n.address[0];
    case REG_RX_ADDR_P1: return n.address[1];
    case REG_TX_ADDR: return n.address[2];
    default: return nullptr;
    }
}

uint8_t fifo_status() {
    uint8_t rx = n.rx_count == 0 ? RX_EMPTY : n.rx_count == RX_FIFO ? RX_FULL : 0;
    return (uint8_t)(TX_EMPTY | rx);
}

uint8_t read_register(uint8_t reg, unsigned k) {
    if (uint8_t *addr = address_of(reg)) return k < ADDRESS_LEN ? addr[k] : 0;
    if (reg == REG_STATUS) return status();
    if (reg == REG_FIFO_STATUS) return fifo_status();
    return n.reg[reg];
}

void write_register(uint8_t reg, unsigned k, uint8_t value) {
    if (uint8_t *addr = address_of(reg)) {
        if (k < ADDRESS_LEN) addr[k] = value;
    } else if (reg == REG_STATUS) {
        n.irq &= (uint8_t) ~(value & (RX_DR | TX_DS | MAX_RT));
    } else if (k == 0) {
        n.reg[reg] = value;
    }
}

void begin() {
    listen();
}

uint8_t byte(uint8_t mosi, unsigned index) {
    if (index == 0) {
        n.cmd = mosi;
        if (mosi == FLUSH_TX) n.tx_len = 0;
        if (mosi == FLUSH_RX) n.rx_count = 0;
        return status();
    }
    unsigned k = index - 1;
    if (n.cmd < W_REGISTER) return read_register(n.cmd & REGISTER, k);
    if (n.cmd < W_REGISTER + 0x20)
        write_register(n.cmd & REGISTER, k, mosi);
    else if (n.cmd == R_RX_PAYLOAD)
        return n.rx_count && k < n.rx[0].len ? n.rx[0].bytes[k] : 0;
    else if (n.cmd == R_RX_PL_WID)
        return (uint8_t)(n.rx_count ? n.rx[0].len : 0);
    else if ((n.cmd == W_TX_PAYLOAD || n.cmd == W_TX_PAYLOAD_NOACK) && n.tx_len < PAYLOAD)
        n.tx[n.tx_len++] = mosi;
    return 0;
}

void end() {
    if (n.cmd == W_TX_PAYLOAD || n.cmd == W_TX_PAYLOAD_NOACK) {
        // Powered up as a transmitter, a written payload goes out at once.
        if ((n.reg[REG_CONFIG] & (PWR_UP | PRIM_RX)) == PWR_UP) {
            SIM_Sent(SIM_NRF24L01, n.reg[REG_RF_CH], (n.reg[REG_RF_SETUP] >> 1) & 3, n.tx,
                     n.tx_len);
            n.irq |= TX_DS;
            if (n.cmd == W_TX_PAYLOAD && acknowledge_payloads()) take_into_fifo(false);
        }
        n.tx_len = 0;
    } else if (n.cmd == R_RX_PAYLOAD) {
        pop_rx();
    } else if (n.cmd == W_REGISTER + REG_CONFIG) {
        listen();
    }
}

uint8_t no_3wire() {
    return 0;
}

} // namespace

const ChipSim nrf24l01_sim = {power_on, begin, byte, no_3wire, end};
