// DSM2 and DSMX on the CYRF6936: 16-byte packets of seven channel words sent
// twice per frame on two radio channels (DSM2: two fixed ones, DSMX: 23 hops
// from the transmitter id), 22 ms frames for up to seven channels or two
// 11 ms halves for more, and a receive window for telemetry.
#include <cstring>

#include "mixer/mixer.h"
#include "platform/clock.h"
#include "platform/crc.h"
#include "protocol/chips/cyrf6936.h"
#include "protocol/options.h"
#include "protocol/protocol.h"
#include "services/telemetry.h"

namespace {

// Drives the transmitter from a timer callback: each run of dsm2_cb does one step of the frame and
// returns the delay in microseconds before the next. initialize derives the id, hop list, CRC seed
// and code columns, then starts the timer either at the bind steps or straight at the switch to
// normal settings. From there the callback builds a packet, sends it on two successive channels
// and, with telemetry on, listens before moving on. Retuning goes through set_sop_data_crc, which
// also advances the channel and seed indices, so it must run exactly once per transmission.
constexpr unsigned PACKET_LEN = 16;
constexpr unsigned PROTO_DSMX = 6;

// Rows of PN codes by radio channel; a column is a SOP or data code, and a
// data code runs on into the next column (row r column 8 is row r + 1
// column 0).
constexpr uint8_t pncodes[5][9][8] = {
    {{0x03, 0xBC, 0x6E, 0x8A, 0xEF, 0xBD, 0xFE, 0xF8},
     {0x88, 0x17, 0x13, 0x3B, 0x2D, 0xBF, 0x06, 0xD6},
     {0xF1, 0x94, 0x30, 0x21, 0xA1, 0x1C, 0x88, 0xA9},
     {0xD0, 0xD2, 0x8E, 0xBC, 0x82, 0x2F, 0xE3, 0xB4},
     {0x8C, 0xFA, 0x47, 0x9B, 0x83, 0xA5, 0x66, 0xD0},
     {0x07, 0xBD, 0x9F, 0x26, 0xC8, 0x31, 0x0F, 0xB8},
     {0xEF, 0x03, 0x95, 0x89, 0xB4, 0x71, 0x61, 0x9D},
     {0x40, 0xBA, 0x97, 0xD5, 0x86, 0x4F, 0xCC, 0xD1},
     {0xD7, 0xA1, 0x54, 0xB1, 0x5E, 0x89, 0xAE, 0x86}},
    {{0x83, 0xF7, 0xA8, 0x2D, 0x7A, 0x44, 0x64, 0xD3},
     {0x3F, 0x2C, 0x4E, 0xAA, 0x71, 0x48, 0x7A, 0xC9},
     {0x17, 0xFF, 0x9E, 0x21, 0x36, 0x90, 0xC7, 0x82},
     {0xBC, 0x5D, 0x9A, 0x5B, 0xEE, 0x7F, 0x42, 0xEB},
     {0x24, 0xF5, 0xDD, 0xF8, 0x7A, 0x77, 0x74, 0xE7},
     {0x3D, 0x70, 0x7C, 0x94, 0xDC, 0x84, 0xAD, 0x95},
     {0x1E, 0x6A, 0xF0, 0x37, 0x52, 0x7B, 0x11, 0xD4},
     {0x62, 0xF5, 0x2B, 0xAA, 0xFC, 0x33, 0xBF, 0xAF},
     {0x40, 0x56, 0x32, 0xD9, 0x0F, 0xD9, 0x5D, 0x97}},
    {{0x40, 0x56, 0x32, 0xD9, 0x0F, 0xD9, 0x5D, 0x97},
     {0x8E, 0x4A, 0xD0, 0xA9, 0xA7, 0xFF, 0x20, 0xCA},
     {0x4C, 0x97, 0x9D, 0xBF, 0xB8, 0x3D, 0xB5, 0xBE},
     {0x0C, 0x5D, 0x24, 0x30, 0x9F, 0xCA, 0x6D, 0xBD},
     {0x50, 0x14, 0x33, 0xDE, 0xF1, 0x78, 0x95, 0xAD},
     {0x0C, 0x3C, 0xFA, 0xF9, 0xF0, 0xF2, 0x10, 0xC9},
     {0xF4, 0xDA, 0x06, 0xDB, 0xBF, 0x4E, 0x6F, 0xB3},
     {0x9E, 0x08, 0xD1, 0xAE, 0x59, 0x5E, 0xE8, 0xF0},
     {0xC0, 0x90, 0x8F, 0xBB, 0x7C, 0x8E, 0x2B, 0x8E}},
    {{0xC0, 0x90, 0x8F, 0xBB, 0x7C, 0x8E, 0x2B, 0x8E},
     {0x80, 0x69, 0x26, 0x80, 0x08, 0xF8, 0x49, 0xE7},
     {0x7D, 0x2D, 0x49, 0x54, 0xD0, 0x80, 0x40, 0xC1},
     {0xB6, 0xF2, 0xE6, 0x1B, 0x80, 0x5A, 0x36, 0xB4},
     {0x42, 0xAE, 0x9C, 0x1C, 0xDA, 0x67, 0x05, 0xF6},
     {0x9B, 0x75, 0xF7, 0xE0, 0x14, 0x8D, 0xB5, 0x80},
     {0xBF, 0x54, 0x98, 0xB9, 0xB7, 0x30, 0x5A, 0x88},
     {0x35, 0xD1, 0xFC, 0x97, 0x23, 0xD4, 0xC9, 0x88},
     {0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40, 0x93}},
    {{0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40, 0x93},
     {0xDC, 0x68, 0x08, 0x99, 0x97, 0xAE, 0xAF, 0x8C},
     {0xC3, 0x0E, 0x01, 0x16, 0x0E, 0x32, 0x06, 0xBA},
     {0xE0, 0x83, 0x01, 0xFA, 0xAB, 0x3E, 0x8F, 0xAC},
     {0x5C, 0xD5, 0x9C, 0xB8, 0x46, 0x9C, 0x7D, 0x84},
     {0xF1, 0xC6, 0xFE, 0x5C, 0x9D, 0xA5, 0x4F, 0xB7},
     {0x58, 0xB5, 0xB3, 0xDD, 0x0E, 0x28, 0xF1, 0xB0},
     {0x5F, 0x30, 0x3B, 0x56, 0x96, 0x45, 0xF4, 0xA1},
     {0x03, 0xBC, 0x6E, 0x8A, 0xEF, 0xBD, 0xFE, 0xF8}},
};
constexpr uint8_t orangerx_code[8] = {0x88, 0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40};

// Channel index per packet slot, first half then second; 0xFF an empty slot.
constexpr uint8_t EMPTY = 0xFF;
constexpr uint8_t ch_map7[7] = {1, 5, 2, 3, 0, 4, 6};
// With 8 to 12 channels each one goes out once per 22 ms frame. Entries at or above num_channels
// are blanked by channel_word, so with eight channels the slots for 8, 9, 10 and 11 carry 0xFFFF.
constexpr uint8_t ch_map12[14] = {1, 5, 2, 4, 6, 10, EMPTY, 0, 7, 3, 8, 9, 11, EMPTY};
// Channels 1, 5, 2 and 3 appear in both halves and so refresh every 11 ms. The highest index is 9,
// which is why channel_map limits this map to ten channels.
constexpr uint8_t ch_map14[14] = {1, 5, 2, 3, 4, 6, 8, 1, 5, 2, 3, 0, 7, 9};

constexpr uint8_t init_vals[][2] = {
    {0x03, 0x3F}, {0x06, 0x4A}, {0x12, 0x0A}, {0x1B, 0x55}, {0x1C, 0x05},
    {0x32, 0x3C}, {0x35, 0x14}, {0x01, 0x10}, {0x28, 0x02},
};
constexpr uint32_t PREAMBLE = 0x333304;
constexpr uint8_t bind_vals[][2] = {
    {0x03, 0x3F}, {0x10, 0x4A}, {0x1E, 0x14}, {0x1F, 0x04}, {0x14, 0x02},
};
// Rewrites registers 0x03, 0x10, 0x1E and 0x1F, which bind_vals also sets. A start without binding
// passes through this table too.
constexpr uint8_t transfer_vals[][2] = {{0x03, 0x2F}, {0x10, 0xEA}, {0x1E, 0x00}, {0x1F, 0x00}};

enum { OPT_TELEMETRY, OPT_ORANGERX, OPT_HIGHSPEED, OPT_FLOG_FILTER };
constexpr uint8_t REG_TX_CTRL = 0x02, REG_TX_CFG = 0x03, REG_TX_IRQ_STATUS = 0x04,
                  REG_RX_CTRL = 0x05, REG_RX_IRQ_STATUS = 0x07, REG_RX_COUNT = 0x09,
                  REG_XACT_CFG = 0x0F;
constexpr uint8_t TXC_IRQ = 0x02, TXE_IRQ = 0x20, TX_GO = 0x80, RX_GO = 0x80, FRC_END = 0x20;
constexpr uint8_t BIND_CHANNEL = 13;
constexpr unsigned DSMX_HOPS = 23;
constexpr int32_t BIND_MS = 2000;

uint8_t id[4];
uint16_t crc;
uint8_t sop_col, data_col;
uint8_t model;
// Kept within 6 to 12 by initialize. Above 7 a frame has two halves.
uint8_t num_channels;
uint8_t channels[DSMX_HOPS];
uint8_t chidx;
uint8_t crcidx;
// Step of the schedule: 0 and 1 bind, 2 switches to normal settings, 3 to 6 send the first half, 7
// listens after it, 8 to 11 send the second half, and 12 is the last listening step of a frame.
// Several steps advance with state++, so the numbers must stay consecutive.
uint8_t state;
uint8_t binding;
// Shared by sending and receiving. The repeat in states 5 and 10 sends what states 3 and 8 built,
// so nothing may write here between them; telemetry is read later, in states 7 and 12, and the
// next build overwrites it.
uint8_t packet[PACKET_LEN];
uint8_t altitude; // high byte of the GPS altitude, from the last speed and time packet

// Set once in initialize, so that hop list, row choice and word format agree for the whole run.
bool is_dsmx;

bool dsmx() {
    return is_dsmx;
}

// Only the value 1 counts as on; any other setting reads as off.
bool option(unsigned opt) {
    return Model.proto_opts[opt] == 1;
}

void write_regs(const uint8_t (*regs)[2], size_t n) {
    for (size_t i = 0; i < n; i++) CYRF_WriteRegister(regs[i][0], regs[i][1]);
}
// Takes the row count from the array type, so a table can grow without a separate length to
// update.
template <size_t N> void write_regs(const uint8_t (&regs)[N][2]) {
    write_regs(regs, N);
}

void chip_init() {
    write_regs(init_vals);
    CYRF_WritePreamble(PREAMBLE);
}

// Fills the hop list from the id alone, so the same id gives the same 23 channels in the same
// order. A linear congruential generator proposes channels from 3 to 75, and unsuitable ones are
// skipped.
void dsmx_channels() {
    uint32_t seed = ~((uint32_t)id[0] << 24 | (uint32_t)id[1] << 16 | (uint32_t)id[2] << 8 | id[3]);
    uint32_t s = seed;
    unsigned count = 0, low = 0, mid = 0, high = 0;
    while (count < DSMX_HOPS) {
        s = s * 0x0019660D + 0x3C6EF35F;
        uint8_t c = (uint8_t)((s >> 8) % 73 + 3);
        // Keeps channels whose parity differs from the seed's. As the seed is the inverted id,
        // they share the parity of id[3]: an odd id[3] gives odd channels.
        if (!((c ^ seed) & 1)) continue;
        if (memchr(channels, c, count)) continue;
        unsigned *band = c < 28 ? &low : c < 52 ? &mid : &high;
        // The quotas of 8, 7 and 8 add up to DSMX_HOPS, so the loop ends with each band exactly
        // full. Changing one without the other would leave the loop unable to finish, or the bands
        // uneven.
        unsigned room = c < 28 ? 8 : c < 52 ? 7 : 8;
        if (*band >= room) continue;
        ++*band;
        channels[count++] = c;
    }
}

void dsm2_channels() {
    uint8_t best[10];
    CYRF_FindBestChannels(best, 10, 5, 3, 75);
    channels[0] = best[rand32() % 10];
    // The quiet list always holds two different channels; the random picks
    // are bounded all the same.
    for (unsigned tries = 0; tries < 1000; tries++) {
        channels[1] = best[rand32() % 10];
        if (channels[1] != channels[0]) return;
    }
    // Reached when a thousand draws all repeated the first channel. There is no break, so the last
    // differing entry in the list wins.
    for (uint8_t c : best)
        if (c != channels[0]) channels[1] = c;
}

// Needs crc, id and num_channels to be set. crc is the inverse of the first two id bytes, so bytes
// 0 to 3 are the inverted id, with model added to the last, and bytes 4 to 7 repeat them.
void build_bind_packet() {
    packet[0] = (uint8_t)(crc >> 8);
    packet[1] = (uint8_t)crc;
    packet[2] = (uint8_t)~id[2];
    packet[3] = (uint8_t)(~id[3] + model);
    memcpy(packet + 4, packet, 4);
    unsigned sum = 0x170;
    for (unsigned i = 0; i < 8; i++) sum += packet[i];
    packet[8] = (uint8_t)(sum >> 8);
    packet[9] = (uint8_t)sum;
    packet[10] = 0x01;
    packet[11] = num_channels;
    if (dsmx())
        packet[12] = num_channels < 8 && !option(OPT_TELEMETRY) ? 0xA2 : 0xB2;
    else
        packet[12] = num_channels < 8 ? 0x01 : 0x02;
    packet[13] = 0;
    // The sum is not restarted: the second checksum covers the start value, the first eight bytes
    // and bytes 8 to 13, including the first checksum.
    for (unsigned i = 8; i < 14; i++) sum += packet[i];
    packet[14] = (uint8_t)(sum >> 8);
    packet[15] = (uint8_t)sum;
}

const uint8_t *channel_map() {
    if (num_channels <= 7) return ch_map7;
    if (num_channels <= 10 && option(OPT_HIGHSPEED)) return ch_map14;
    return ch_map12;
}

// Packs the channel index above an 11-bit value for DSMX or a 10-bit one for DSM2. A centred
// channel 1 in DSMX gives 1 << 11 | 1024 = 0x0C00. With the seven-channel map nothing is blanked,
// so a six-channel model still sends channel 6.
uint16_t channel_word(uint8_t e, unsigned slot, unsigned half) {
    if (e == EMPTY || (num_channels > 7 && e >= num_channels)) return 0xFFFF;
    int32_t r = dsmx() ? 2048 : 1024;
    int32_t v;
    // Until the sticks move after a bind, channels with a failsafe send that position instead of
    // the live one. Both formulas share a scale: in DSMX, 100 percent gives 1024 + 682 = 1706, as
    // does a Channels value of 10000.
    if (binding && (Model.limits[e].flags & CH_FAILSAFE_EN))
        v = Model.limits[e].failsafe * (r / 3) / 100 + r / 2;
    else
        v = r / 2 + (r / 3) * Channels[e] / 10000;
    // The clamp keeps an extreme value from spilling into the index bits above it: a DSMX result
    // of 2115 becomes 2047.
    v = v < 0 ? 0 : v > r - 1 ? r - 1 : v;
    unsigned word = (unsigned)v | (unsigned)e << (dsmx() ? 11 : 10);
    // Marks the second half. The highest index, 11, shifted by 11 is 0x5800, so bit 15 is free for
    // this flag.
    if (half && slot == 0) word |= 0x8000;
    return (uint16_t)word;
}

void build_data_packet(unsigned half) {
    // The first stick movement ends the bind phase, and the words built below already carry live
    // positions.
    if (binding && PROTOCOL_SticksMoved(0)) {
        PROTOCOL_SetBindState(0);
        binding = 0;
    }
    packet[0] = dsmx() ? id[2] : (uint8_t)~id[2];
    packet[1] = (uint8_t)((dsmx() ? id[3] : (uint8_t)~id[3]) + model);
    // A map of seven channels has no second half: a frame is one packet.
    const uint8_t *map = channel_map();
    for (unsigned i = 0; i < 7; i++) {
        uint16_t word = channel_word(map[half * 7 + i], i, half);
        packet[2 + 2 * i] = (uint8_t)(word >> 8);
        packet[3 + 2 * i] = (uint8_t)word;
    }
}

// Tunes the chip for the next transmission, then advances the indices. The CRC seed alternates
// between crc and its inverse; as 23 is odd, a DSMX channel gets the other seed on its next turn,
// and the full pattern repeats after 46 calls.
void set_sop_data_crc() {
    uint8_t c = channels[chidx];
    // DSMX channels start at 3, so c - 2 cannot go negative. Channel 13 uses row 1 in DSMX and row
    // 3 in DSM2.
    unsigned row = dsmx() ? (unsigned)(c - 2) % 5 : c % 5u;
    CYRF_ConfigRFChannel(c);
    CYRF_ConfigCRCSeed(crcidx ? (uint16_t)~crc : crc);
    CYRF_ConfigSOPCode(pncodes[row][sop_col]);
    uint8_t code[16];
    memcpy(code, pncodes[row][data_col], 8);
    // data_col is at most 7, so data_col + 1 stays within the nine columns.
    const uint8_t *second = row == 3 && data_col == 7 && option(OPT_ORANGERX)
                                ? orangerx_code
                                : pncodes[row][data_col + 1];
    memcpy(code + 8, second, 8);
    CYRF_ConfigDataCode(code, 16);
    chidx = dsmx() ? (uint8_t)((chidx + 1) % DSMX_HOPS) : (uint8_t)(chidx ^ 1);
    crcidx ^= 1;
}

// ---- Telemetry ----

// Each nibble a decimal digit, the lowest first.
uint32_t bcd(uint32_t v) {
    // 0x1234 becomes 1234. A nibble above 9 is not rejected but carries into the next digit: 0x1A
    // gives 20.
    uint32_t result = 0, weight = 1;
    for (; v; v >>= 4, weight *= 10) result += (v & 0xF) * weight;
    return result;
}

uint16_t word_at(unsigned k, bool little_endian) {
    uint8_t a = packet[2 * k], b = packet[2 * k + 1];
    return little_endian ? (uint16_t)(a | b << 8) : (uint16_t)(a << 8 | b);
}

// The length each packet kind needs; 0 for kinds that carry nothing.
unsigned needed_length(uint8_t kind) {
    switch (kind) {
    case 0x03:
    case 0x11: return 4;
    case 0x12: return 6;
    case 0x18:
    case 0x34:
    case 0x7E:
    case 0xFE: return 8;
    case 0x17: return 10;
    case 0x0A:
    case 0x14:
    case 0x15:
    case 0x16:
    case 0x20:
    case 0x40:
    case 0x7F:
    case 0xFF: return PACKET_LEN;
    default: return 0;
    }
}

void store(unsigned n, int32_t value) {
    Telemetry.value[n] = value;
    TELEMETRY_SetUpdated(n);
}

void store_words(const uint16_t *w, unsigned first, unsigned count) {
    for (unsigned i = 0; i < count; i++) {
        Telemetry.value[first + i] = w[i];
        // 0xFFFF means no reading: it is stored, but the value is not marked as updated.
        if (w[i] != 0xFFFF) TELEMETRY_SetUpdated(first + i);
    }
}

// A flight-log packet that looks corrupt next to the values already held.
bool implausible_flight_log(const uint16_t *w) {
    constexpr int32_t MAX_STEP = 510;
    if (w[5] > 15) return true;
    if (w[5] > Telemetry.value[6]) return false;
    for (unsigned i = 0; i < 4; i++)
        if (w[i] != 0xFFFF && w[i] - Telemetry.value[1 + i] > MAX_STEP) return true;
    return w[4] - Telemetry.value[5] > MAX_STEP;
}

// Milliseconds of arc: whole degrees in the fourth byte, minutes with four
// decimals in the three before it.
int32_t coordinate(const uint8_t *p) {
    // One minute is 60000 ms of arc, so a ten-thousandth of a minute is 6. For 12 degrees 34.5678
    // minutes: 43200000 + 345678 * 6 = 45274068.
    return (int32_t)(bcd(p[3]) * 3600000 +
                     bcd((uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0]) * 6);
}

void parse_gps_position(const uint16_t *w) {
    uint8_t flags = packet[15];
    // The two top digits come from the latest 0x17 packet and are zero until one arrives. The
    // empty low byte multiplies by 100: 0x01 and 0x2345 give 1234500.
    int32_t alt = (int32_t)bcd((uint32_t)altitude << 24 | (uint32_t)w[0] << 8);
    Telemetry.altitude = flags & 0x80 ? -alt : alt;
    int32_t lat = coordinate(packet + 4);
    Telemetry.latitude = flags & 0x01 ? lat : -lat;
    // The degrees byte holds two decimal digits, so a flag supplies the hundred for longitudes of
    // 100 degrees and more.
    int32_t lon = coordinate(packet + 8) + (flags & 0x04 ? 100 * 3600000 : 0);
    Telemetry.longitude = flags & 0x02 ? lon : -lon;
    Telemetry.heading = (uint16_t)bcd(w[5]);
    for (unsigned n : {TELEM_GPS_ALT, TELEM_GPS_LAT, TELEM_GPS_LONG, TELEM_GPS_HEADING})
        TELEMETRY_SetUpdated(n);
}

void parse_gps_speed_time(const uint16_t *w) {
    // BCD 0x0100 gives 100 * 1389 / 27 = 5144.
    Telemetry.velocity = (int32_t)(bcd(w[0]) * 1389 / 27);
    // Each field kept to its width: a non-decimal digit never reaches the next.
    Telemetry.time =
        (bcd(packet[5]) & 0x3F) | (bcd(packet[6]) & 0x3F) << 6 | (bcd(packet[7]) & 0x1F) << 12;
    Telemetry.satellites = (uint8_t)bcd(packet[8]);
    altitude = packet[9];
    for (unsigned n : {TELEM_GPS_SPEED, TELEM_GPS_TIME, TELEM_GPS_SATCOUNT})
        TELEMETRY_SetUpdated(n);
}

void parse_telemetry_packet() {
    uint8_t kind = packet[0];
    // These kinds send their words low byte first; the others send the high byte first.
    bool little = (kind >= 0x15 && kind <= 0x18) || kind == 0x34;
    uint16_t w[7];
    for (unsigned k = 0; k < 7; k++) w[k] = word_at(k + 1, little);
    switch (kind) {
    case 0x03: store_words(w, 11, 1); break;
    case 0x11: store_words(w, 20, 1); break;
    case 0x12: store_words(w, 21, 2); break;
    case 0x14: store_words(w, 23, 7); break;
    case 0x18: store_words(w, 37, 3); break;
    case 0x34: store_words(w, 40, 3); break;
    case 0x40: store_words(w, 43, 7); break;
    case 0x7F:
    case 0xFF:
        if (option(OPT_FLOG_FILTER) && implausible_flight_log(w)) break;
        store_words(w, 1, 7);
        break;
    case 0x7E:
    case 0xFE:
        // Turns a period into a rate per minute: 6000 gives 10000. Periods below 200 read as 0,
        // which also keeps zero from reaching the division.
        store(9, w[0] == 0xFFFF || w[0] < 200 ? 0 : 60000000 / w[0]);
        store(8, w[1]);
        // Fahrenheit to Celsius: 212 gives (1060 - 160) / 9 = 100. The marker 0x7FFF is stored as
        // 0.
        store(10, w[2] == 0x7FFF ? 0 : (w[2] * 5 - 160) / 9);
        break;
    case 0x0A:
        for (unsigned i = 0; i < 4; i++) store(12 + i, w[i]);
        // Stores the masked bit itself, so a set flag reads 1, 2, 4 or 8 depending on its
        // position.
        for (unsigned i = 0; i < 4; i++) store(16 + i, packet[15] & (1 << i));
        break;
    case 0x15:
        store(30, packet[2]);
        store(31, (int32_t)bcd(packet[3]));
        store(32, (int32_t)bcd(w[1]));
        store(33, (int32_t)bcd(w[2]));
        store(34, (int32_t)bcd(w[3] & 0xFFF));
        store(35, (int32_t)bcd(w[5]));
        store(36, packet[15]);
        break;
    case 0x16: parse_gps_position(w); break;
    case 0x17: parse_gps_speed_time(w); break;
    case 0x20:
        store(56, w[0] * 10);
        store(52, w[1]);
        store(54, w[2]);
        store(50, w[3]);
        store(55, w[4]);
        store(51, packet[12]);
        store(53, packet[13] * 5);
        store(57, packet[14] * 5);
        store(58, packet[15] * 5);
        break;
    default: break;
    }
}

void read_telemetry_packet() {
    uint8_t status = CYRF_ReadRegister(REG_RX_IRQ_STATUS);
    // Bit 1 reports a finished reception and bit 0 an error. The two may not appear together, so a
    // good-looking status is read again and merged before it is believed.
    if ((status & 0x03) == 0x02) status |= CYRF_ReadRegister(REG_RX_IRQ_STATUS);
    if ((status & 0x07) != 0x02) return;
    CYRF_WriteRegister(REG_RX_IRQ_STATUS, 0x80);
    // The count is the chip's word: never more than the buffer, and only a
    // packet as long as its kind needs is parsed.
    uint8_t len = CYRF_ReadRegister(REG_RX_COUNT);
    if (len > PACKET_LEN) len = PACKET_LEN;
    // Clearing first keeps bytes of the last sent packet from passing as telemetry when the
    // reception is short.
    memset(packet, 0, PACKET_LEN);
    CYRF_ReadDataPacketLen(packet, len);
    unsigned need = needed_length(packet[0]);
    if (len && need && len >= need) parse_telemetry_packet();
}

// ---- Frame schedule ----

bool wait_transmit(unsigned polls, uint8_t *last) {
    for (unsigned i = 0; i < polls; i++) {
        *last = CYRF_ReadRegister(REG_TX_IRQ_STATUS);
        if (*last & TXC_IRQ) return true;
    }
    return false;
}

// With telemetry on, a failed or still running send resets the chip. The reset drops the tuning as
// well, so the caller must run set_sop_data_crc afterwards, before the repeat is sent.
void recover_failed_send() {
    uint8_t status = 0;
    bool done = wait_transmit(20, &status);
    if (!option(OPT_TELEMETRY)) return;
    if ((!done && (status & TXE_IRQ)) || (CYRF_ReadRegister(REG_TX_CTRL) & TX_GO)) {
        CYRF_Reset();
        chip_init();
        write_regs(transfer_vals);
        CYRF_SetTxRxMode(RADIO_TX);
    }
}

uint16_t end_of_frame_half() {
    bool second = state == 11;
    uint8_t status;
    wait_transmit(21, &status);
    // Replaces the full power bits of transfer_vals (0x2F is 0x28 | 7) with the model's setting
    // once per frame, so a power change takes effect while running.
    if (!second) CYRF_WriteRegister(REG_TX_CFG, (uint8_t)(Model.tx_power | 0x28));
    // The chip listens on the channel just used for sending; retuning waits until receive_window
    // has finished.
    if (option(OPT_TELEMETRY)) {
        CYRF_SetTxRxMode(RADIO_RX);
        CYRF_WriteRegister(REG_RX_CTRL, RX_GO);
        state++;
        return 4840;
    }
    set_sop_data_crc();
    if (second) {
        state = 3;
        return 5440;
    }
    if (num_channels <= 7) {
        state = 3;
        return 16440;
    }
    state = 8;
    return 5440;
}

// Handles states 7 and 12. Up to seven channels leave the second half free, so state 7 reopens the
// receiver for 11 ms and state 12 collects the result. Otherwise the chip goes back to sending and
// is tuned for the next packet.
uint16_t receive_window() {
    read_telemetry_packet();
    if (state == 7 && num_channels <= 7) {
        // Close this window and open another for the rest of the frame.
        uint8_t xact = CYRF_ReadRegister(REG_XACT_CFG);
        CYRF_WriteRegister(REG_XACT_CFG, (uint8_t)(xact | FRC_END));
        // Waits for the chip to clear the end request, but gives up after 21 reads.
        for (unsigned i = 0; i < 21 && (CYRF_ReadRegister(REG_XACT_CFG) & FRC_END); i++) {
        }
        CYRF_WriteRegister(REG_RX_CTRL, RX_GO);
        state = 12;
        return 11000;
    }
    CYRF_SetTxRxMode(RADIO_TX);
    set_sop_data_crc();
    state = state == 7 ? 8 : 3;
    return 600;
}

// The delays of a half add up to 11 ms: 1550 + 2460 + 1550 + 5440 without telemetry, or 1550 +
// 2460 + 1550 + 4840 + 600 with it. For a single-packet frame, 16440 replaces 5440, or the extra
// 11000 window is added, which makes 22 ms. A change to one delay must be balanced in another.
uint16_t dsm2_cb() {
    switch (state) {
    case 0:
        CYRF_WriteDataPacket(packet);
        state = 1;
        return 8500;
    case 1:
        CYRF_ReadRegister(REG_TX_IRQ_STATUS);
        state = 2;
        return 1500;
    case 2:
        write_regs(transfer_vals);
        CYRF_SetTxRxMode(RADIO_TX);
        // Both indices restart here so that the first data packet uses channels[0] and the plain
        // seed.
        chidx = 0;
        crcidx = 0;
        set_sop_data_crc();
        state = 3;
        return 10000;
    case 3:
    case 8:
        build_data_packet(state == 8);
        CYRF_WriteDataPacket(packet);
        state++;
        return 1550;
    case 4:
    case 9:
        recover_failed_send();
        set_sop_data_crc();
        state++;
        return 2460;
    case 5:
    case 10:
        CYRF_WriteDataPacket(packet);
        state++;
        return 1550;
    case 6:
    case 11: return end_of_frame_half();
    default: return receive_window();
    }
}

// ---- Life cycle ----

// The chip's manufacturer bytes, or the model's fixed id in their place
// (most significant byte first) so that a receiver bound to the model stays
// bound on any transmitter.
void identity() {
    uint8_t mfg[6];
    CYRF_GetMfgData(mfg);
    memcpy(id, mfg, 4);
    // A fixed id of 0x12345678 gives the bytes 0x12, 0x34, 0x56, 0x78; zero keeps the chip's own
    // bytes.
    if (Model.fixed_id)
        for (unsigned i = 0; i < 4; i++) id[i] = (uint8_t)(Model.fixed_id >> (24 - 8 * i));
}

void initialize(bool bind) {
    // Stopped first so that dsm2_cb cannot run on half-set state; the timer starts again as the
    // last step. The protocol flag and id must come before the channel list, CRC seed and code
    // columns that are derived from them.
    CLOCK_StopTimer();
    CYRF_Reset();
    chip_init();
    is_dsmx = PROTOCOL_Current() == PROTO_DSMX;
    identity();
    if (dsmx())
        dsmx_channels();
    else
        dsm2_channels();
    crc = (uint16_t) ~((id[0] << 8) | id[1]);
    crcidx = 0;
    sop_col = (uint8_t)((id[0] + id[1] + id[2] + 2) & 7);
    // The two columns always add up to 7, so an id with sop_col 2 gets data_col 5.
    data_col = (uint8_t)(7 - sop_col);
    model = 0;
    unsigned n = PROTOCOL_ModelChannels();
    num_channels = (uint8_t)(n < 6 ? 6 : n > 12 ? 12 : n);
    if (bind) {
        state = 0;
        PROTOCOL_SetBindState(BIND_MS);
        write_regs(bind_vals);
        CYRF_ConfigRFChannel(BIND_CHANNEL);
        CYRF_ConfigDataCode(pncodes[0][8], 8);
        CYRF_ConfigDataCode(pncodes[0][8], 8);
        build_bind_packet();
        binding = 1;
    } else {
        state = 2;
        binding = 0;
    }
    CYRF_SetTxRxMode(RADIO_TX);
    CLOCK_StartTimer(10000, dsm2_cb);
}

} // namespace

intptr_t DSM2_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PCMD_INIT: initialize(false); return 0;
    case PCMD_BIND: initialize(true); return 0;
    case PCMD_DEINIT:
    // Both commands stop the callback before the reset, so no step can touch the chip afterwards.
    // The result is 1 when the reset reports success, otherwise -1.
    case PCMD_PROBE: CLOCK_StopTimer(); return CYRF_Reset() ? 1 : -1;
    case PCMD_AUTOBIND: return 0;
    case PCMD_MAX_CHANNELS: return 12;
    case PCMD_DEFAULT_CHANNELS: return 7;
    case PCMD_CURRENT_ID: return Model.fixed_id;
    case PCMD_GET_OPTIONS: return reinterpret_cast<intptr_t>(dsm_opts);
    case PCMD_TELEM_STATE: return option(OPT_TELEMETRY) ? PROTO_TELEM_ON : PROTO_TELEM_OFF;
    case PCMD_TELEM_TYPE: return TELEM_DSM;
    default: return 0;
    }
}
