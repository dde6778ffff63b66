// S-FHSS on the CC2500: two 13-byte packets a hop over 30 calibrated
// channels, four 12-bit channels each, failsafe values at the end of every
// 1024 packet pairs. Receivers learn the id and hop code from the packets.
#include <cstring>

#include "mixer/mixer.h"
#include "platform/clock.h"
#include "protocol/cc2500_common.h"
#include "protocol/chips/cc2500.h"
#include "protocol/options.h"
#include "protocol/protocol.h"
#include "protocol/txid.h"

namespace {

enum { OPT_FREQ_FINE, OPT_FREQ_COARSE };
constexpr unsigned CHANNELS = 30, PACKET_LEN = 13, HOP_CODES = 28;
constexpr uint8_t FREQ0_BASE = 0xC4;
constexpr uint8_t SIDLE = 0x36, SCAL = 0x33;

// The order matters, because sfhss_cb goes from FIRST to SECOND to HOP by adding one.
enum Step : uint8_t { CALIBRATE, FIRST, SECOND, HOP };

struct State {
    uint8_t packet[PACKET_LEN];
    uint16_t id;
    uint8_t hop_code, channel;
    uint16_t counter;
    uint8_t step, calibrated;
    uint8_t cal[CHANNELS][3];
    // The option values last written to the chip, kept so that a hop can notice a change.
    int16_t fine, coarse;
};
State s;

int16_t opt(unsigned i) {
    return Model.proto_opts[i];
}

// The hash's 16 bits, least significant first, never eight equal in a row.
uint16_t no_long_runs(uint32_t hash) {
    uint16_t id = 0;
    unsigned run = 0;
    for (unsigned i = 0; i < 16; i++) {
        unsigned bit = (hash >> i) & 1;
        // The first bit is compared with 2, which no bit equals, so its run starts at 1. Later
        // bits are compared with the id built so far, flips included: a hash of 0 gets bits 7 and
        // 15 flipped and gives 0x8080.
        unsigned previous = i ? (unsigned)(id >> (i - 1)) & 1u : 2u;
        run = bit == previous ? run + 1 : 1;
        if (run == 8) {
            bit ^= 1;
            run = 1;
        }
        id = (uint16_t)(id | bit << i);
    }
    return id;
}

void write_frequency() {
    s.fine = opt(OPT_FREQ_FINE);
    s.coarse = opt(OPT_FREQ_COARSE);
    CC2500_WriteReg(0x0C, (uint8_t)s.fine);
    CC2500_WriteReg(0x0F, (uint8_t)(FREQ0_BASE + s.coarse));
}

void chip_init() {
    static constexpr RegValue setup[] = {
        {0x02, 0x06}, {0x00, 0x29}, {0x03, 0x07}, {0x17, 0x0C}, {0x18, 0x08}, {0x06, 0x0D},
        {0x07, 0x04}, {0x08, 0x0C}, {0x09, 0x29}, {0x0B, 0x06}, {0x0D, 0x5C}, {0x0E, 0x4E},
        {0x10, 0x7C}, {0x11, 0x43}, {0x12, 0x03}, {0x13, 0x23}, {0x14, 0x3B}, {0x15, 0x44},
        {0x19, 0x16}, {0x1A, 0x6C}, {0x1B, 0x03}, {0x1C, 0x40}, {0x1D, 0x91}, {0x21, 0x56},
        {0x22, 0x10}, {0x23, 0xA9}, {0x24, 0x0A}, {0x25, 0x00}, {0x26, 0x11}, {0x29, 0x59},
        {0x2C, 0x88}, {0x2D, 0x31}, {0x2E, 0x0B},
    };
    CC2500COMMON_SetUp(setup, write_frequency);
}

uint8_t radio_channel(unsigned ch) {
    return (uint8_t)(ch * 6 + 16);
}

void calibrate_next() {
    CC2500_Strobe(SIDLE);
    CC2500_WriteReg(0x0A, radio_channel(s.calibrated));
    CC2500_Strobe(SCAL);
    for (unsigned r = 0; r < 3; r++) s.cal[s.calibrated][r] = CC2500_ReadReg((uint8_t)(0x23 + r));
    s.calibrated++;
}

void tune() {
    CC2500_Strobe(SIDLE);
    for (unsigned r = 0; r < 3; r++) CC2500_WriteReg((uint8_t)(0x23 + r), s.cal[s.channel][r]);
    CC2500_WriteReg(0x0A, radio_channel(s.channel));
}

uint16_t ordinary(unsigned ch) {
    // The value falls as the channel rises: 10000 gives 1110, 0 gives 1520 and -10000 gives 1930.
    // The limits are reached at 15000 either way.
    int32_t v = 1520 - Channels[ch] * 410 / 10000;
    return (uint16_t)(v < 905 ? 905 : v > 2135 ? 2135 : v);
}

uint16_t failsafe(unsigned ch) {
    const ChannelLimit &limit = Model.limits[ch];
    if (ch >= PROTOCOL_ModelChannels() || !(limit.flags & CH_FAILSAFE_EN)) return 1024;
    // A failsafe of 100 gives 3072 - 409 = 2663, and -125 gives 3584, which is cut to 3583.
    int32_t v = 3072 - limit.failsafe * 4096 / 1000;
    return (uint16_t)(v > 3583 ? 3583 : v);
}

// On entry f is 0 for the first packet of a hop and 1 for the second, so the counter advances once
// per pair and the two packets carry different channel groups. Failsafe values go out when raw is
// 1020 to 1023 and its parity matches f: the pairs 1020/1021 and 1022/1023. The pair 1021/1022
// between them sends ordinary values with neither flag 2 nor flag 4.
void build_packet(uint8_t f) {
    unsigned raw = s.counter + f;
    s.counter = (uint16_t)(raw & 0x3FF);
    bool all_ones = ((raw >> 2) & 0xFF) == 0xFF;
    if (!all_ones)
        f |= 2;
    else if ((f & 1) == (raw & 1))
        f |= 4;
    unsigned first = 0;
    if (s.counter & 1) {
        f |= 8;
        first = 4;
    }
    uint16_t x[4];
    for (unsigned i = 0; i < 4; i++) x[i] = f & 4 ? failsafe(first + i) : ordinary(first + i);
    // On the third channel this turns the 1024 of a missing failsafe into 3072, the same value as
    // a failsafe of 0.
    if ((f & 4) && first == 0) x[2] |= 0x800;
    uint8_t *p = s.packet;
    p[0] = 0x81;
    p[1] = (uint8_t)(s.id >> 8);
    p[2] = (uint8_t)s.id;
    p[3] = p[4] = 0;
    // From here the fields are packed without gaps, highest bit first: 5 bits of channel, four
    // 12-bit values, 5 bits of hop code, then the flags. With channel 5 and x[0] = 1520 this byte
    // is 0x2A and the next 0xF8.
    p[5] = (uint8_t)(s.channel << 3 | ((x[0] >> 9) & 7));
    p[6] = (uint8_t)(x[0] >> 1);
    p[7] = (uint8_t)(x[0] << 7 | ((x[1] >> 5) & 0x7F));
    p[8] = (uint8_t)(x[1] << 3 | ((x[2] >> 9) & 7));
    p[9] = (uint8_t)(x[2] >> 1);
    p[10] = (uint8_t)(x[2] << 7 | ((x[3] >> 5) & 0x7F));
    p[11] = (uint8_t)(x[3] << 3 | ((s.hop_code >> 2) & 7));
    p[12] = (uint8_t)(s.hop_code << 6 | f);
}

void next_channel() {
    unsigned next = s.channel + s.hop_code + 2u;
    // The walk is modulo 31 with a step of 2 to 29, so it reaches all 30 channels before
    // repeating. Index 30 does not exist and is stepped over: hop code 3 goes 20, 25, then 4 in
    // place of 30.
    if (next >= 31)
        next -= 31;
    else if (next == 30)
        next = s.hop_code + 1u;
    s.channel = (uint8_t)next;
}

uint16_t sfhss_cb() {
    switch (s.step) {
    case CALIBRATE:
        calibrate_next();
        if (s.calibrated < CHANNELS) return 2000;
        s.counter = 0;
        s.channel = 0;
        tune();
        s.step = FIRST;
        return 2000;
    case FIRST:
    case SECOND:
        build_packet(s.step == SECOND);
        CC2500_WriteData(s.packet, PACKET_LEN);
        s.step++;
        // The step has already advanced, so 1630 follows the first packet and 2020 the second;
        // with the 3150 after the hop a cycle takes 6800 us.
        return s.step == SECOND ? 1630 : 2020;
    default:
        next_channel();
        if (s.fine != opt(OPT_FREQ_FINE) || s.coarse != opt(OPT_FREQ_COARSE)) write_frequency();
        CC2500_SetPower((int)Model.tx_power);
        tune();
        s.step = FIRST;
        return 3150;
    }
}

// Every start is the same: receivers take the id from the packets.
void initialize(bool) {
    // The callback works on s, so the timer has to stop before s is cleared.
    CLOCK_StopTimer();
    s = State{};
    uint32_t hash = TXID_Hash(TXID_SECOND_SEED);
    s.id = no_long_runs(hash);
    // The id uses the low half of the hash and the hop code the high half.
    s.hop_code = (uint8_t)((hash >> 16) % HOP_CODES);
    chip_init();
    CLOCK_StartTimer(2000, sfhss_cb);
}

} // namespace

intptr_t SFHSS_Cmds(enum ProtoCmds cmd) {
    return CC2500COMMON_SendOnlyCmds(cmd, initialize, {true, 8, SFHSS_opts});
}
