// WK2801, WK2601 and WK2401: 16-byte packets whose last two bytes are the XOR
// and the 8-bit sum of bytes 0...13, both started from a seed that tells the
// packet's kind. Bytes 10...12 carry the 20-bit id and the packet number.
//   WK2801: data (seed 0x25) eight magnitudes on a 400 scale, their top two
//   bits in bytes 4 and 9, signs in byte 13; beacon (0x1C) failsafe values.
//   WK2601: data (0x3A) channels 1...4 on a 400 scale, sign and bit 8 in
//   pairs of byte 4; the extra channels of its modes are not read back.
//   WK2401: data (0x00) channels 1...4 as a coarse and a fine 10-bit value
//   around 512 on a 2048 scale, their bits 8 and 9 in bytes 4 and 9.
#include <array>
#include <cstdio>

#include "air_decode.h"

namespace {

constexpr unsigned PACKET_LEN = 16;

enum class Kind { WK2801, WK2601, WK2401 };

struct Variant {
    Kind kind;
    uint8_t bind_seed, data_seed;
    uint8_t bind_head[2];
    unsigned channels;
};
constexpr Variant WK2801 = {Kind::WK2801, 0x25, 0x25, {0xC5, 0x34}, 8};
constexpr Variant WK2601 = {Kind::WK2601, 0x3A, 0x3A, {0xB9, 0x45}, 4};
constexpr Variant WK2401 = {Kind::WK2401, 0x00, 0x00, {0xA5, 0x23}, 4};
constexpr uint8_t BEACON_SEED = 0x1C;

struct State {
    DecodeOptions options;
    const Variant *variant = &WK2801;
    std::array<int32_t, 8> values{};
};
State state;

// The seed both check bytes agree on, or -1.
int seed_of(const std::vector<uint8_t> &p) {
    uint8_t x = 0, sum = 0;
    for (unsigned i = 0; i < 14; i++) x ^= p[i], sum = (uint8_t)(sum + p[i]);
    uint8_t seed = (uint8_t)(p[14] ^ x);
    return (uint8_t)(seed + sum) == p[15] ? seed : -1;
}

uint32_t id_of(const std::vector<uint8_t> &p) {
    return (uint32_t)(p[10] | p[11] << 8) | (uint32_t)(p[12] & 0xF0) << 12;
}

bool is_bind(const std::vector<uint8_t> &p) {
    const Variant &v = *state.variant;
    return p[0] == v.bind_head[0] && p[1] == v.bind_head[1] && p[6] == 0xFF && p[7] == 0 &&
           p[8] == 0 && p[9] == 0x32;
}

std::string bind_line(const AirPacket &packet) {
    const std::vector<uint8_t> &p = packet.bytes;
    char fields[96];
    // WK2401 sends other bits in byte 10 of its bind packet: only 8...19 are
    // the id there.
    snprintf(fields, sizeof(fields), "id=%05x hops=%u,%u,%u", id_of(p), p[2], p[3], p[5]);
    return AIR_Bind(packet.us, fields);
}

void read_2801(const std::vector<uint8_t> &p) {
    unsigned top = (unsigned)(p[4] << 8 | p[9]);
    for (unsigned i = 0; i < 8; i++) {
        int32_t a = p[i < 4 ? i : i + 1] | (int32_t)((top >> (14 - 2 * i)) & 3) << 8;
        if (p[13] & (1 << i)) a = -a;
        state.values[i] = a * 10000 / 400;
    }
}

void read_2601(const std::vector<uint8_t> &p) {
    for (unsigned i = 0; i < 4; i++) {
        unsigned pair = (p[4] >> (6 - 2 * i)) & 3;
        int32_t a = p[i] | (int32_t)(pair & 1) << 8;
        state.values[i] = (pair & 2 ? -a : a) * 10000 / 400;
    }
}

void read_2401(const std::vector<uint8_t> &p) {
    unsigned high = (unsigned)(p[4] << 8 | p[9]);
    for (unsigned i = 0; i < 4; i++) {
        unsigned at = i < 2 ? 2 * i : 2 * i + 1;
        unsigned bits = (high >> (12 - 4 * i)) & 0x0F;
        int32_t H = p[at] | (int32_t)(bits >> 2) << 8, L = p[at + 1] | (int32_t)(bits & 3) << 8;
        bool negative = H < 512;
        int32_t h = negative ? 512 - H : H - 512, l = negative ? 512 - L : L - 512;
        // At the top of the coarse value the fine one counts the rest in fours.
        int32_t magnitude = h == 511 && l > 3 ? (512 + l / 4) * 4 : h * 4 + l;
        state.values[i] = (negative ? -magnitude : magnitude) * 10000 / 2048;
    }
}

void start_with(const DecodeOptions &options, const Variant *variant) {
    state = State{options};
    state.variant = variant;
}

void decode(const AirPacket &packet, std::vector<std::string> &out) {
    const std::vector<uint8_t> &p = packet.bytes;
    if (p.size() != PACKET_LEN) return out.push_back(AIR_Skip(packet.us, "not 16 bytes"));
    int seed = seed_of(p);
    if (seed < 0) return out.push_back(AIR_Skip(packet.us, "bad check bytes"));
    const Variant &v = *state.variant;
    if (is_bind(p) && seed == v.bind_seed) return out.push_back(bind_line(packet));
    if (state.options.has_id && (id_of(p) & 0xFFF00) != (state.options.id & 0xFFF00))
        return out.push_back(AIR_Skip(packet.us, "another transmitter's id"));
    if (v.kind == Kind::WK2801 && seed == BEACON_SEED)
        return out.push_back(AIR_Skip(packet.us, "beacon"));
    if (seed != v.data_seed) return out.push_back(AIR_Skip(packet.us, "unknown packet kind"));
    switch (v.kind) {
    case Kind::WK2801: read_2801(p); break;
    case Kind::WK2601: read_2601(p); break;
    case Kind::WK2401: read_2401(p); break;
    }
    unsigned shown = state.options.channels ? state.options.channels : v.channels;
    if (shown > state.values.size()) shown = (unsigned)state.values.size();
    out.push_back(AIR_Frame(packet.us, std::span(state.values).first(shown)));
}

} // namespace

extern const AirDecoder WK2801_DECODER = {
    "WK2801", "cyrf6936", [](const DecodeOptions &o) { start_with(o, &WK2801); }, decode};
extern const AirDecoder WK2601_DECODER = {
    "WK2601", "cyrf6936", [](const DecodeOptions &o) { start_with(o, &WK2601); }, decode};
extern const AirDecoder WK2401_DECODER = {
    "WK2401", "cyrf6936", [](const DecodeOptions &o) { start_with(o, &WK2401); }, decode};
