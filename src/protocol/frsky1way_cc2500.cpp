// Frsky-V8 (one-way) on the CC2500: eight channels in two 15-byte packets,
// each closed by a CRC-8 whose start value the transmitter id gives, on
// channels drawn from a multiplicative sequence.
#include <cstring>

#include "platform/clock.h"
#include "protocol/cc2500_common.h"
#include "protocol/chips/cc2500.h"
#include "protocol/frsky_common.h"
#include "protocol/options.h"
#include "protocol/protocol.h"

namespace {

// Sends packets from a timer callback that steps s.state: 0 to 199 are bind packets, 201 to 204 a
// repeating round of four data packets. Each data call advances the seed, sets the channel from it
// and then puts the same seed into the packet, so hop must run before build_data_packet.
// initialize clears the shared state, works out the id and its CRC start, sets up the chip and
// starts the timer.
enum { OPT_FREQ_FINE, OPT_FREQ_COARSE };
constexpr unsigned PACKET_LEN = 15, BIND_PACKETS = 200;
constexpr uint8_t BIND_CRC_START = 0x93;
constexpr uint8_t STATE_FIRST_DATA = 201, STATE_LAST_DATA = 204;
constexpr uint8_t SIDLE = 0x36;

struct State {
    uint8_t packet[PACKET_LEN];
    unsigned state;
    uint16_t fixed_id;
    // Must not be zero, or hop's multiplication would stay at zero for good; from 1 it never gets
    // there, as 30323 is prime.
    uint16_t seed;
    uint8_t data_crc_start;
    int16_t fine, course;
};
State s;

int16_t opt(unsigned i) {
    return Model.proto_opts[i];
}

uint8_t crc8(uint8_t crc, const uint8_t *p, unsigned n) {
    for (unsigned i = 0; i < n; i++) {
        crc ^= p[i];
        for (int b = 0; b < 8; b++) crc = (uint8_t)(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

uint8_t reverse_bits(uint8_t v) {
    uint8_t r = 0;
    for (int b = 0; b < 8; b++) r = (uint8_t)(r << 1 | ((v >> b) & 1));
    return r;
}

// The data packets' CRC start: a reflected CRC-8 (constant 0x83) over the
// id's low and high byte, started from 107 with its bits reversed.
uint8_t data_crc_start(uint16_t id) {
    // 107 is 0x6B, which reversed is 0xD6; the loop below shifts right, so it needs the mirrored
    // start.
    uint8_t crc = reverse_bits(107);
    for (uint8_t byte : {(uint8_t)id, (uint8_t)(id >> 8)}) {
        crc ^= byte;
        for (int b = 0; b < 8; b++) crc = (uint8_t)(crc & 1 ? (crc >> 1) ^ 0x83 : crc >> 1);
    }
    return crc;
}

uint8_t freq0() {
    // Wraps modulo 256: a coarse value of 0 gives 157, 0x9D.
    return (uint8_t)(s.course - 99);
}

void chip_init() {
    s.fine = opt(OPT_FREQ_FINE);
    s.course = opt(OPT_FREQ_COARSE);
    FRSKY_WriteD8Registers(true, (uint8_t)s.fine, freq0(), 0x43);
    CC2500_SetTxRxMode(RADIO_TX);
    CC2500_SetPower((int)Model.tx_power);
    CC2500_Strobe(SIDLE);
}

// Covers the 14 bytes before the CRC, so it has to come after they are all set.
void close_packet(uint8_t crc_start) {
    s.packet[PACKET_LEN - 1] = crc8(crc_start, s.packet, PACKET_LEN - 1);
}

void build_bind_packet() {
    memset(s.packet, 0, sizeof(s.packet));
    s.packet[0] = 0x0E;
    s.packet[1] = 0x03;
    s.packet[2] = 0x01;
    s.packet[3] = (uint8_t)s.fixed_id;
    s.packet[4] = (uint8_t)(s.fixed_id >> 8);
    // Fifty hop channels go out five at a time: k is the index of the first, and each is sent as
    // index * 5 + 6, as hop computes it. k = 45 gives 231 to 251. The 200 bind packets repeat the
    // list 20 times.
    unsigned k = (s.state % 10) * 5;
    s.packet[5] = (uint8_t)k;
    for (unsigned i = 0; i < 5; i++) s.packet[6 + i] = (uint8_t)(k * 5 + 6 + i * 5);
    close_packet(BIND_CRC_START);
}

void build_data_packet() {
    s.packet[0] = 0x0E;
    s.packet[1] = (uint8_t)s.fixed_id;
    s.packet[2] = (uint8_t)(s.fixed_id >> 8);
    s.packet[3] = (uint8_t)s.seed;
    s.packet[4] = (uint8_t)(s.seed >> 8);
    bool upper = s.state == 202 || s.state == 204;
    s.packet[5] = upper ? 0xF0 : 0x0F;
    for (unsigned i = 0; i < 4; i++) {
        uint16_t v = FRSKY_D8Value((upper ? 4 : 0) + i, false);
        s.packet[6 + 2 * i] = (uint8_t)v;
        s.packet[7 + 2 * i] = (uint8_t)(v >> 8);
    }
    close_packet(s.data_crc_start);
}

void hop() {
    // The product can pass five million, hence the 32 bits. From 1 the seed becomes 170, and 170 %
    // 50 * 5 + 6 selects channel 106.
    s.seed = (uint16_t)((uint32_t)s.seed * 170 % 30323);
    CC2500_WriteReg(0x0A, (uint8_t)((s.seed & 0xFF) % 50 * 5 + 6));
    if (s.fine == opt(OPT_FREQ_FINE) && s.course == opt(OPT_FREQ_COARSE)) return;
    s.fine = opt(OPT_FREQ_FINE);
    s.course = opt(OPT_FREQ_COARSE);
    CC2500_WriteReg(0x0C, (uint8_t)s.fine);
    CC2500_WriteReg(0x0F, freq0());
}

uint16_t frsky1way_cb() {
    if (s.state < BIND_PACKETS) {
        CC2500_WriteReg(0x0A, 0);
        build_bind_packet();
        CC2500_WriteData(s.packet, PACKET_LEN);
        // After 200 packets at 53460 us, about 10.7 seconds, binding ends by itself and data
        // follows.
        if (++s.state == BIND_PACKETS) {
            PROTOCOL_SetBindState(0);
            s.state = STATE_FIRST_DATA;
        }
        return 53460;
    }
    hop();
    build_data_packet();
    CC2500_WriteData(s.packet, PACKET_LEN);
    // Compares the state before the increment: after packet 204 the round restarts at 201, and a
    // changed power setting is taken up only then.
    if (s.state++ == STATE_LAST_DATA) {
        CC2500_SetPower((int)Model.tx_power);
        s.state = STATE_FIRST_DATA;
    }
    return 9006;
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    s = State{};
    s.fixed_id = (uint16_t)(FRSKY_TxId() & 0x7FFF);
    s.data_crc_start = data_crc_start(s.fixed_id);
    s.seed = 1;
    CC2500_Reset();
    chip_init();
    if (bind) PROTOCOL_SetBindState(-1);
    s.state = bind ? 0 : STATE_FIRST_DATA;
    CLOCK_StartTimer(100, frsky1way_cb);
}

} // namespace

intptr_t FRSKY1WAY_Cmds(enum ProtoCmds cmd) {
    return CC2500COMMON_SendOnlyCmds(cmd, initialize, {false, 8, frsky1way_opts});
}
