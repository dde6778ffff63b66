// Skyartec on the CC2500: seven channels in a 20-byte packet every 6 ms
// with two XOR checks and a sum, and a bind packet in place of every sixth
// data packet for the first 10000 bind packets of every start.
#include <cstring>

#include "mixer/mixer.h"
#include "platform/clock.h"
#include "platform/crc.h"
#include "protocol/cc2500_common.h"
#include "protocol/chips/cc2500.h"
#include "protocol/protocol.h"
#include "protocol/txid.h"

namespace {

constexpr unsigned DATA_LEN = 20, BIND_LEN = 12, CHANNELS = 7, STEPS = 12;
// One bind packet goes out per round of 12 steps of 3 ms, so 10000 of them take 360 seconds.
constexpr unsigned BIND_PACKETS = 10000;
constexpr uint8_t SIDLE = 0x36, PARTNUM = 0xF0, VERSION = 0xF1;

struct State {
    uint8_t packet[DATA_LEN];
    uint32_t id;
    unsigned step; // 0...11: packets on even steps
    unsigned bind_sent;
};
State s;

// The id's byte n, least significant first.
uint8_t id_byte(unsigned n) {
    return (uint8_t)(s.id >> (8 * n));
}

uint32_t make_id() {
    uint32_t seed = TXID_COMMON_SEED, id;
    if (Model.fixed_id) {
        // For a fixed id below 65536 the product repeats it in both halves: 0x1234 becomes
        // 0x12341234 before the exclusive-or.
        id = Model.fixed_id * 65537u ^ seed;
    } else {
        id = seed;
        rand32_r(&id, CC2500_ReadReg(PARTNUM));
        rand32_r(&id, CC2500_ReadReg(VERSION));
    }
    for (unsigned n = 0; n < 4; n++)
        if (!((id >> (8 * n)) & 0xFF)) id |= seed & (0xFFu << (8 * n));
    return id;
}

void chip_init() {
    static constexpr RegValue setup[] = {
        {0x16, 0x07}, {0x17, 0x30}, {0x18, 0x18}, {0x06, 0x13}, {0x07, 0x0C}, {0x08, 0x05},
        {0x0A, 0x00}, {0x0B, 0x09}, {0x0C, 0x00}, {0x0D, 0x5D}, {0x0E, 0x93}, {0x0F, 0xB1},
        {0x10, 0x2D}, {0x11, 0x20}, {0x12, 0x73}, {0x13, 0x22}, {0x14, 0xF8}, {0x15, 0x50},
        {0x19, 0x1D}, {0x1A, 0x1C}, {0x1B, 0xC7}, {0x1C, 0x00}, {0x1D, 0xB2}, {0x21, 0xB6},
        {0x22, 0x10}, {0x23, 0xEA}, {0x24, 0x0A}, {0x25, 0x00}, {0x26, 0x11},
    };
    CC2500COMMON_SetUp(setup, nullptr);
}

uint8_t xor_of(unsigned first, unsigned last) {
    uint8_t x = 0;
    for (unsigned i = first; i <= last; i++) x ^= s.packet[i];
    return x;
}

void build_data_packet() {
    s.packet[0] = DATA_LEN - 1;
    s.packet[1] = id_byte(2);
    s.packet[2] = 1;
    uint8_t sum = 0;
    for (unsigned ch = 0; ch < CHANNELS; ch++) {
        // Maps -10000 to 0, 0 to 640 and 10000 to 1280, sent high byte first.
        int32_t v = Channels[ch] * 640 / 10000 + 640;
        v = v < 0 ? 0 : v > 1280 ? 1280 : v;
        s.packet[3 + 2 * ch] = (uint8_t)(v >> 8);
        s.packet[4 + 2 * ch] = (uint8_t)v;
        // Only the high bytes of the first six channels are summed; with all of them centred, 640
        // is 0x0280 and the sum is 12.
        if (ch < 6) sum = (uint8_t)(sum + (v >> 8));
    }
    // The first check covers all seven channels and the second leaves out the last one, in bytes
    // 15 and 16. Both need the finished channel bytes.
    s.packet[17] = xor_of(3, 16);
    s.packet[18] = xor_of(3, 14);
    s.packet[19] = sum;
}

void build_bind_packet() {
    const uint8_t head[] = {BIND_LEN - 1, 0x7D,       1, 1, id_byte(3), id_byte(2),
                            id_byte(1),   id_byte(0), 0, 0, id_byte(2)};
    memcpy(s.packet, head, sizeof(head));
    // Byte 2 of the id occurs twice in this range and cancels out, leaving 1 ^ byte 3 ^ byte 1 ^
    // byte 0.
    s.packet[11] = xor_of(3, 10);
}

uint16_t skyartec_cb() {
    unsigned step = s.step;
    s.step = (s.step + 1) % STEPS;
    // Odd steps only put the chip in idle, 3 ms after each packet was written.
    if (step % 2) {
        CC2500_Strobe(SIDLE);
        return 3000;
    }
    if (step == 0) CC2500_SetPower((int)Model.tx_power);
    // Once the bind packets are used up, step 0 carries data like the other even steps.
    bool bind = step == 0 && s.bind_sent < BIND_PACKETS;
    if (bind) {
        s.bind_sent++;
        build_bind_packet();
    } else {
        build_data_packet();
    }
    CC2500_WriteData(s.packet, bind ? BIND_LEN : DATA_LEN);
    return 3000;
}

// Every start sends its bind packets.
void initialize(bool) {
    CLOCK_StopTimer();
    s = State{};
    chip_init();
    // Must follow chip_init, because without a fixed id make_id reads two chip registers.
    s.id = make_id();
    CLOCK_StartTimer(10000, skyartec_cb);
}

} // namespace

intptr_t SKYARTEC_Cmds(enum ProtoCmds cmd) {
    return CC2500COMMON_SendOnlyCmds(cmd, initialize, {false, 7, nullptr});
}
