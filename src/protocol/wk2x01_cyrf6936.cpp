// WK2801, WK2601 and WK2401 on the CYRF6936: 16-byte packets every 2.8 ms
// over three quiet channels, a hop after every fourth packet, bind packets at
// the start; WK2801 adds a beacon with failsafe values after every seven data
// packets, WK2601 its channel modes for helicopters.
#include <cstdlib>
#include <cstring>

#include "mixer/mixer.h"
#include "platform/clock.h"
#include "protocol/chips/cyrf6936.h"
#include "protocol/options.h"
#include "protocol/protocol.h"

namespace {

constexpr unsigned PACKET_LEN = 16;
constexpr unsigned PROTO_WK2801 = 2, PROTO_WK2601 = 3, PROTO_WK2401 = 4;
constexpr uint8_t SOP_CODE[8] = {0xDF, 0xB1, 0xC0, 0x49, 0x62, 0xDF, 0xC1, 0x49};
constexpr uint8_t REG_TX_CFG = 0x03, REG_TX_IRQ_STATUS = 0x04, TXC_IRQ = 0x02;
constexpr int32_t BIND_MS = 8344;
constexpr int16_t BIND_PACKETS = 3;
constexpr uint8_t WK2801_BEACON_STATE = 8;
enum { MODE_5_1, MODE_HELI, MODE_6_1 };             // WK2601 option 0
enum { OPT_CHAN_MODE, OPT_COL_INV, OPT_COL_LIMIT }; // WK2601 options

// The first five bind-packet bytes of each protocol: i0, i1, i2, i3 and the
// check seed.
struct BindHead {
    uint8_t i0, i1, i2, i3, seed;
};
constexpr BindHead WK2801_BIND = {0xC5, 0x34, 0x60, 0x00, 0x25};
constexpr BindHead WK2601_BIND = {0xB9, 0x45, 0xB0, 0xF1, 0x3A};
constexpr BindHead WK2401_BIND = {0xA5, 0x23, 0xD0, 0xF0, 0x00};
constexpr uint8_t WK2801_SEED = 0x25, WK2801_BEACON_SEED = 0x1C, WK2601_SEED = 0x3A,
                  WK2401_SEED = 0x00;

uint8_t packet[PACKET_LEN];
uint8_t txState;
uint8_t pkt_num;
uint8_t radio_ch[3];
const uint8_t *radio_ch_ptr = radio_ch;
uint32_t fixed_id;
int16_t bind_counter;
uint8_t state;
uint8_t last_beacon;
unsigned protocol;

// Channel i (0-based) on a scale: centre + value × scale / 10000, within
// centre ± range.
int32_t get_channel(unsigned i, int32_t scale, int32_t centre, int32_t range) {
    int32_t v = centre + Channels[i] * scale / 10000;
    return v < centre - range ? centre - range : v > centre + range ? centre + range : v;
}

// The low 20 bits of the id: bytes 10 and 11 take 16, the high half of byte 12 the other four,
// next to pkt_num, which stays below 12. Id 0x5A1C3 with packet 7 gives 0xC3, 0xA1, 0x57.
void add_id() {
    packet[10] = (uint8_t)fixed_id;
    packet[11] = (uint8_t)(fixed_id >> 8);
    packet[12] = (uint8_t)(((fixed_id >> 12) & 0xF0) | pkt_num);
}

// An XOR and a sum from the same seed over the first 14 bytes, so it must run after everything
// else is in place.
void add_check_bytes(uint8_t seed) {
    uint8_t x = seed, sum = seed;
    for (unsigned i = 0; i < 14; i++) {
        x ^= packet[i];
        sum = (uint8_t)(sum + packet[i]);
    }
    packet[14] = x;
    packet[15] = sum;
}

const BindHead &bind_head() {
    return protocol == PROTO_WK2801   ? WK2801_BIND
           : protocol == PROTO_WK2601 ? WK2601_BIND
                                      : WK2401_BIND;
}

void build_bind_packet() {
    const BindHead &h = bind_head();
    packet[0] = h.i0;
    packet[1] = h.i1;
    packet[2] = radio_ch[0];
    packet[3] = radio_ch[1];
    packet[4] = h.i2;
    packet[5] = radio_ch[2];
    packet[6] = 0xFF;
    packet[7] = 0x00;
    packet[8] = 0x00;
    packet[9] = 0x32;
    add_id();
    if (protocol == PROTO_WK2401) packet[10] = (uint8_t)((fixed_id & 0x0E) | 0x10);
    packet[13] = h.i3;
    add_check_bytes(h.seed);
}

// Ten-bit magnitudes: the low bytes skip bytes 4 and 9, which collect the top two bits, channel 1
// highest, and byte 13 holds the signs. A value of -10000 on channel 1 gives 400, so 0x90 in byte
// 0, 0x40 in byte 4 and bit 0 in byte 13.
void build_data_packet_2801() {
    unsigned top_bits = 0;
    packet[13] = 0;
    for (unsigned i = 0; i < 8; i++) {
        int32_t v = get_channel(i, 400, 0, 1023);
        unsigned a = (unsigned)abs(v);
        packet[i < 4 ? i : i + 1] = (uint8_t)a;
        top_bits = top_bits << 2 | ((a >> 8) & 3);
        if (v < 0) packet[13] |= (uint8_t)(1 << i);
    }
    packet[4] = (uint8_t)(top_bits >> 8);
    packet[9] = (uint8_t)top_bits;
    add_id();
    add_check_bytes(WK2801_SEED);
}

void build_beacon_packet_2801() {
    static constexpr uint8_t orders[2][4] = {{2, 1, 0, 3},
                                             {4, 5, 6, 7}}; // channels 3 2 1 4, 5 6 7 8
    // Starts at 0, so the first beacon after a start carries channels 5 to 8, the next 3, 2, 1 and
    // 4.
    last_beacon ^= 1;
    packet[0] = 0;
    for (unsigned k = 0; k < 4; k++) {
        const ChannelLimit &limit = Model.limits[orders[last_beacon][k]];
        packet[1 + k] = 0;
        if (!(limit.flags & CH_FAILSAFE_EN)) continue;
        // A failsafe of -100 becomes 28 and 100 becomes 228. Channels without failsafe keep a 0
        // byte and a clear bit in byte 0, which tells them from a real 0.
        int value = limit.failsafe + 128;
        packet[1 + k] = (uint8_t)(value < 0 ? 0 : value > 255 ? 255 : value);
        packet[0] |= (uint8_t)(1 << k);
    }
    // The fourth value moves out of byte 4 before the half marker takes its place.
    packet[5] = packet[4];
    packet[4] = (uint8_t)(last_beacon << 6);
    memcpy(packet + 6, radio_ch, 3);
    // Reads bind_counter before build_packet() lowers it, so the last beacon of a binding still
    // says 0xE4.
    packet[9] = !Model.fixed_id ? 0x99 : bind_counter != 0 ? 0xE4 : 0x1B;
    add_id();
    packet[13] = 0;
    add_check_bytes(WK2801_BEACON_SEED);
}

void build_data_packet_2401() {
    unsigned high_bits = 0;
    for (unsigned i = 0; i < 4; i++) {
        int32_t v = get_channel(i, 2048, 0, 2560);
        unsigned magnitude = (unsigned)abs(v);
        // A coarse part in steps of 4 and a fine part of 0 to 3: magnitude 1023 splits into 255
        // and 3. Above 2047 the coarse part stays at 511 and the fine one takes the excess: 2300
        // gives 511 and 252.
        unsigned h = magnitude >> 2, l = magnitude & 3;
        if (h > 511) {
            // Past 125 % the fine part reaches 512, one past its ten bits:
            // the top of the field is meant.
            l = (h - 512) << 2;
            if (l > 511) l = 511;
            h = 511;
        }
        unsigned H = v >= 0 ? 512 + h : 512 - h, L = v >= 0 ? 512 + l : 512 - l;
        // Gives 0, 2, 5 and 7, leaving bytes 4 and 9 for the top bits.
        unsigned at = i < 2 ? 2 * i : 2 * i + 1;
        packet[at] = (uint8_t)H;
        packet[at + 1] = (uint8_t)L;
        high_bits = high_bits << 4 | ((H >> 8) & 3) << 2 | ((L >> 8) & 3);
    }
    packet[4] = (uint8_t)(high_bits >> 8);
    packet[9] = (uint8_t)high_bits;
    add_id();
    packet[10] = (uint8_t)((fixed_id & 0x0E) | 0xE0);
    packet[13] = 0xF0;
    add_check_bytes(WK2401_SEED);
}

int32_t at_most_1023(int32_t v) {
    return v < 0 ? 0 : v > 1023 ? 1023 : v;
}

void build_data_packet_2601() {
    packet[4] = 0;
    for (unsigned i = 0; i < 4; i++) {
        int32_t v = get_channel(i, 400, 0, 511);
        unsigned a = (unsigned)abs(v);
        packet[i] = (uint8_t)a;
        // The sign, then bit 8 of the magnitude; a scaled -400 on channel 1 sets both, 0xC0 in
        // byte 4.
        unsigned pair = (v < 0 ? 2u : 0u) | ((a >> 8) & 1);
        packet[4] |= (uint8_t)(pair << (6 - 2 * i));
    }
    // Packets take turns at three uses of A and B, and r goes out in byte 9 to tell which. pkt_num
    // wraps at 12, a multiple of 3, so the turn is unbroken.
    unsigned r = pkt_num % 3;
    int32_t A = 512, B = 512;
    if (r == 0) {
        A = get_channel(6, 512, 512, 512);
        B = 0;
    }
    switch (Model.proto_opts[OPT_CHAN_MODE]) {
    case MODE_HELI: {
        int32_t c = get_channel(5, 1024, 0, 1024);
        if (r == 1) {
            A = abs(c);
            // A limit of -50 gives 512; from 0 upwards the result is cut to 1023 further down.
            B = Model.proto_opts[OPT_COL_LIMIT] * 1024 / 100 + 1024;
        }
        packet[7] = Model.proto_opts[OPT_COL_INV] ? 4 : 0;
        packet[8] = c >= 0 ? 2 : 0;
        break;
    }
    case MODE_6_1: {
        int32_t t = get_channel(2, 1000, 0, 1000);
        unsigned n = t <= 0;
        if (n) t = -t;
        int32_t T, X;
        // Up to 779 T rests at 218 and X does the moving; beyond that X stands still and T climbs,
        // from 218 at 780 to 511 at 1000.
        if (t > 779) {
            T = (293 * t - 228540) / 220 + 218;
            X = n ? 1023 : 0;
        } else {
            T = 218;
            X = n ? 1023 * t / 780 : 1023 - 1023 * t / 780;
        }
        if (T > 511) T = 511;
        packet[2] = (uint8_t)T;
        packet[4] = (uint8_t)((packet[4] & ~0x0C) | ((T >> 8) & 1) << 2);
        int32_t c = get_channel(5, 1024, 0, 1024);
        unsigned m = c < 0;
        if (m) c = -c;
        if (r == 1) {
            // Takes up to 16 % off c as T rises: with T = 511, 1024 becomes 861.
            B = T > 218 ? c - 16 * c * (T - 218) / 29300 : c;
            A = 0;
        } else if (r == 2) {
            A = X;
            B = 512;
        }
        packet[7] = (uint8_t)(n << 5 | m << 2);
        packet[8] = 0;
        break;
    }
    default: // "5+1"
        if (r == 1) B = 0;
        packet[7] = 0;
        packet[8] = 0;
        break;
    }
    // Without the cut a 1024 would lose its top bit in the packing and arrive as 0.
    A = at_most_1023(A);
    B = at_most_1023(B);
    packet[5] = (uint8_t)B;
    packet[6] = (uint8_t)A;
    // After the switch, since each mode assigns byte 8 afresh.
    if (get_channel(4, 400, 0, 511) > 0) packet[8] |= 1;
    packet[9] = (uint8_t)(((B >> 2) & 0xC0) | ((A >> 4) & 0x30) | 4 | r);
    add_id();
    packet[13] = 0xFF;
    add_check_bytes(WK2601_SEED);
}

void build_data_packet() {
    switch (protocol) {
    case PROTO_WK2801: build_data_packet_2801(); break;
    case PROTO_WK2601: build_data_packet_2601(); break;
    default: build_data_packet_2401(); break;
    }
}

// A bind packet; binding ends when the count runs out or a stick moves.
void bind_packet_and_count() {
    build_bind_packet();
    if (--bind_counter <= 0 || PROTOCOL_SticksMoved(0)) {
        bind_counter = 0;
        PROTOCOL_SetBindState(0);
    }
}

// WK2801 runs on state: 0 is the bind packet, sent once per start, 1 to 7 are data and 8 the
// beacon, after which it goes back to 1. There each beacon also counts binding down, so a count of
// 3 can last for the bind packet and two beacons. The other protocols send bind packets until the
// count is 0.
void build_packet() {
    if (protocol != PROTO_WK2801) {
        if (bind_counter)
            bind_packet_and_count();
        else
            build_data_packet();
    } else if (state == 0) {
        bind_packet_and_count();
        state = 1;
    } else if (state < WK2801_BEACON_STATE) {
        build_data_packet();
        state++;
    } else {
        build_beacon_packet_2801();
        state = 1;
        if (bind_counter && --bind_counter == 0) PROTOCOL_SetBindState(0);
    }
    pkt_num = (uint8_t)((pkt_num + 1) % 12);
}

// Each packet takes two calls, 1600 + 1200 us: one writes it, the other waits for its end and hops
// if due.
uint16_t wk_cb() {
    if (txState == 0) {
        txState = 1;
        build_packet();
        CYRF_WriteDataPacket(packet);
        return 1600;
    }
    txState = 0;
    // At most 21 reads, so a chip that never reports the end cannot hold up the callback.
    for (unsigned i = 0; i < 21 && !(CYRF_ReadRegister(REG_TX_IRQ_STATUS) & TXC_IRQ); i++) {
    }
    // pkt_num has already moved on, so 4, 8 and 0 mean that four packets went out on this channel.
    if (pkt_num & 3) return 1200;
    radio_ch_ptr = radio_ch_ptr == &radio_ch[2] ? radio_ch : radio_ch_ptr + 1;
    CYRF_ConfigRFChannel(*radio_ch_ptr);
    CYRF_WriteRegister(REG_TX_CFG, (uint8_t)(Model.tx_power | 0x28));
    return 1200;
}

// ---- Life cycle ----

void chip_init() {
    static constexpr uint8_t before_sop[][2] = {
        {0x03, 0x28}, {0x06, 0x4A}, {0x0B, 0x00}, {0x0C, 0xC0}, {0x0D, 0x04}, {0x0F, 0x2C},
        {0x10, 0xEE}, {0x1B, 0x55}, {0x1C, 0x05}, {0x1D, 0x18}, {0x32, 0x3C}, {0x35, 0x14},
        {0x1E, 0x90}, {0x1F, 0x00}, {0x01, 0x10}, {0x0F, 0x2C}, {0x28, 0x02}, {0x27, 0x02},
    };
    static constexpr uint8_t after_sop[][2] = {
        {0x0F, 0x28}, {0x1E, 0x10}, {0x0E, 0x20}, {0x0F, 0x2C}};
    for (const auto &rv : before_sop)
        CYRF_WriteRegister(rv[0], rv[0] == REG_TX_CFG ? (uint8_t)(Model.tx_power | rv[1]) : rv[1]);
    CYRF_ConfigSOPCode(SOP_CODE);
    for (const auto &rv : after_sop) CYRF_WriteRegister(rv[0], rv[1]);
}

// Only reorders the low 20 bits, so fixed ids below 1048576 stay distinct: 0x12345 becomes
// 0x48C45. Higher bits are dropped.
uint32_t id_from_fixed_id(uint32_t f) {
    return ((f << 2) & 0xFFC00) | ((f >> 10) & 0x300) | (f & 0xFF);
}

void initialize() {
    CLOCK_StopTimer();
    CYRF_Reset();
    chip_init();
    protocol = PROTOCOL_Current();
    CYRF_SetTxRxMode(RADIO_TX);
    CYRF_FindBestChannels(radio_ch, 3, 4, 4, 80);
    radio_ch_ptr = radio_ch;
    CYRF_ConfigRFChannel(*radio_ch_ptr);
    pkt_num = 0;
    txState = 0;
    last_beacon = 0;
    if (Model.fixed_id) {
        fixed_id = id_from_fixed_id(Model.fixed_id);
    } else {
        uint8_t m[6];
        CYRF_GetMfgData(m);
        // Without a fixed id the id depends on the channels just found, so the search must come
        // first.
        fixed_id = (uint32_t)(radio_ch[0] ^ m[0] ^ m[3]) << 16 |
                   (uint32_t)(radio_ch[1] ^ m[1] ^ m[4]) << 8 |
                   (uint32_t)(radio_ch[2] ^ m[2] ^ m[5]);
    }
    if (protocol == PROTO_WK2401) fixed_id |= 1;
    if (protocol == PROTO_WK2801 && Model.fixed_id) {
        state = 1;
        bind_counter = 0;
    } else {
        bind_counter = BIND_PACKETS;
        state = 0;
        PROTOCOL_SetBindState(BIND_MS);
    }
    CYRF_ConfigRFChannel(*radio_ch_ptr);
    CLOCK_StartTimer(2800, wk_cb);
}

// Only a WK2801 with a fixed id binds on request; the others bind at start.
void bind() {
    if (protocol != PROTO_WK2801 || !Model.fixed_id) return;
    fixed_id = id_from_fixed_id(Model.fixed_id);
    // One count is enough: once state is past 0, the next beacon announces the binding and then
    // ends it.
    bind_counter = 1;
    PROTOCOL_SetBindState(BIND_MS);
}

} // namespace

intptr_t WK2x01_Cmds(enum ProtoCmds cmd) {
    unsigned current = PROTOCOL_Current();
    switch (cmd) {
    case PCMD_INIT: initialize(); return 0;
    case PCMD_BIND: bind(); return 0;
    case PCMD_AUTOBIND: return current == PROTO_WK2801 ? Model.fixed_id == 0 : 1;
    case PCMD_MAX_CHANNELS: return current == PROTO_WK2801 ? 8 : current == PROTO_WK2601 ? 7 : 4;
    case PCMD_DEFAULT_CHANNELS:
        return current == PROTO_WK2801 ? 8 : current == PROTO_WK2601 ? 6 : 4;
    case PCMD_GET_OPTIONS:
        return current == PROTO_WK2601 ? reinterpret_cast<intptr_t>(wk2601_opts) : 0;
    case PCMD_TELEM_STATE: return PROTO_TELEM_UNSUPPORTED;
    default: return 0; // DEINIT and PROBE leave the chip alone; no current id
    }
}
