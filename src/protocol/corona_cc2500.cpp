// Corona (V1, V2, FDV3) on the CC2500: eight channels as 12-bit pulse
// widths, one packet on each of three hop channels a cycle; V2 announces
// its id before it starts, FDV3 after every cycle.
//
// Packets (the receivers' layouts as this transmitter sends them):
//   data: 13, the eight pulse widths' low bytes, their high nibbles two to
//         a byte (odd channels low), the hop index
//   id:   4, the four id bytes
//   bind: 8, the four id bytes, the three hop channels, the format
#include <cstring>

#include "mixer/mixer.h"
#include "platform/clock.h"
#include "platform/crc.h"
#include "protocol/cc2500_common.h"
#include "protocol/chips/cc2500.h"
#include "protocol/options.h"
#include "protocol/protocol.h"
#include "protocol/txid.h"

namespace {

enum { OPT_FORMAT, OPT_FREQ_FINE };
enum Format { V1, V2, FDV3 };
constexpr unsigned HOPS = 3, DATA_LEN = 14, ID_LEN = 5, BIND_LEN = 9;
constexpr unsigned V2_ID_PACKETS = 400;
constexpr uint8_t BIND_CHANNEL = 0, SIDLE = 0x36;

struct Timing {
    uint16_t hop[HOPS];
    unsigned bind_packets;
    int32_t bind_ms;
};
constexpr Timing timings[] = {
    {{4991, 4991, 12520}, 1400, 5000},
    {{4248, 4345, 13468}, 187, 5000},
    {{4000, 4000, 6000}, 2000, 10000},
};

struct State {
    uint8_t packet[DATA_LEN];
    uint8_t id[4];
    uint8_t hops[HOPS];
    Format format;
    unsigned bind_left, id_left;
    uint8_t hop;
    bool id_after_cycle; // FDV3: the id packet comes next
    int16_t fine;
};
State s;

int16_t opt(unsigned i) {
    return Model.proto_opts[i];
}

void make_id() {
    uint32_t state = TXID_Serial(TXID_COMMON_SEED);
    TXID_FeedFixedId(&state, true);
    for (unsigned i = 0; i < 4; i++) rand32_r(&state, 0);
    for (unsigned k = 0; k < 4; k++) {
        s.id[k] = (uint8_t)state;
        rand32_r(&state, (uint8_t)k);
    }
}

// Three distinct even channels from 10 to 128, one per id byte.
void make_hops() {
    for (unsigned k = 0; k < HOPS; k++) {
        uint8_t c = (uint8_t)(s.id[k] % 60 * 2 + 10);
        while (memchr(s.hops, c, k)) c = (uint8_t)(c >= 128 ? 10 : c + 2);
        s.hops[k] = c;
    }
}

void chip_init() {
    static constexpr RegValue setup[] = {
        {0x02, 0x06}, {0x00, 0x06}, {0x17, 0x3C}, {0x18, 0x18}, {0x06, 0x0F}, {0x07, 0x04},
        {0x08, 0x05}, {0x0B, 0x0A}, {0x0D, 0x5C}, {0x0E, 0x58}, {0x0F, 0x9D}, {0x10, 0x5B},
        {0x11, 0xF8}, {0x12, 0x13}, {0x13, 0x23}, {0x14, 0x7A}, {0x15, 0x41}, {0x19, 0x16},
        {0x1A, 0x6C}, {0x1B, 0x03}, {0x1C, 0x40}, {0x1D, 0x91}, {0x21, 0x56}, {0x22, 0x10},
        {0x23, 0xA9}, {0x24, 0x0A}, {0x25, 0x00}, {0x26, 0x11}, {0x29, 0x59}, {0x2C, 0x88},
        {0x2D, 0x31}, {0x2E, 0x0B}, {0x03, 0x07}, {0x09, 0x00},
    };
    CC2500COMMON_SetUp(setup, [] { CC2500_WriteReg(0x0C, (uint8_t)s.fine); });
}

uint16_t pulse(unsigned ch) {
    int32_t value = ch < PROTOCOL_ModelChannels() ? Channels[ch] : 0;
    return (uint16_t)((1500 + value * 500 / 10000) & 0x0FFF);
}

void build_data_packet() {
    memset(s.packet, 0, sizeof(s.packet));
    s.packet[0] = DATA_LEN - 1;
    for (unsigned ch = 0; ch < 8; ch++) {
        uint16_t v = pulse(ch);
        s.packet[1 + ch] = (uint8_t)v;
        s.packet[9 + ch / 2] |= (uint8_t)((v >> 8) << (ch % 2 ? 4 : 0));
    }
    s.packet[13] = s.hop;
}

unsigned build_id_packet() {
    s.packet[0] = ID_LEN - 1;
    memcpy(s.packet + 1, s.id, 4);
    return ID_LEN;
}

unsigned build_bind_packet() {
    s.packet[0] = BIND_LEN - 1;
    memcpy(s.packet + 1, s.id, 4);
    memcpy(s.packet + 5, s.hops, HOPS);
    s.packet[8] = (uint8_t)s.format;
    return BIND_LEN;
}

void send_on(uint8_t channel, unsigned len) {
    CC2500_Strobe(SIDLE);
    CC2500_WriteReg(0x0A, channel);
    CC2500_WriteData(s.packet, (uint8_t)len);
}

uint16_t corona_cb() {
    const Timing &t = timings[s.format];
    if (s.fine != opt(OPT_FREQ_FINE)) {
        s.fine = opt(OPT_FREQ_FINE);
        CC2500_WriteReg(0x0C, (uint8_t)s.fine);
    }
    if (s.bind_left) {
        send_on(BIND_CHANNEL, build_bind_packet());
        if (--s.bind_left == 0) PROTOCOL_SetBindState(0);
        return t.hop[0];
    }
    if (s.id_left) {
        s.id_left--;
        send_on(s.hops[0], build_id_packet());
        return 6647;
    }
    if (s.id_after_cycle) {
        s.id_after_cycle = false;
        send_on(s.hops[0], build_id_packet());
        return 8000;
    }
    build_data_packet();
    send_on(s.hops[s.hop], DATA_LEN);
    uint16_t delay = t.hop[s.hop];
    s.hop = (uint8_t)((s.hop + 1) % HOPS);
    if (s.hop == 0) {
        CC2500_SetPower((int)Model.tx_power);
        s.id_after_cycle = s.format == FDV3;
    }
    return delay;
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    s = State{};
    int16_t f = opt(OPT_FORMAT);
    s.format = f == 1 ? V2 : f == 2 ? FDV3 : V1;
    s.fine = opt(OPT_FREQ_FINE);
    make_id();
    make_hops();
    chip_init();
    if (bind) {
        s.bind_left = timings[s.format].bind_packets;
        PROTOCOL_SetBindState(timings[s.format].bind_ms);
    }
    if (s.format == V2) s.id_left = V2_ID_PACKETS;
    CLOCK_StartTimer(10, corona_cb);
}

} // namespace

intptr_t Corona_Cmds(enum ProtoCmds cmd) {
    return CC2500COMMON_SendOnlyCmds(cmd, initialize, {false, 8, corona_opts});
}
