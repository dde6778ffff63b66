// DAVE: 16-byte packets. Bind packets are sent in the clear and carry the
// chip's manufacturer bytes; data and failsafe packets are scrambled with
// those bytes, so a receiver can read them only after it has seen a bind
// packet, as a real receiver does.
#include <array>

#include "air_decode.h"

namespace {

// Turns each packet into one output line: a bind report, a channel frame or the reason it was
// skipped. A bind packet leaves its four key bytes and channel count in the shared state; later
// packets are unscrambled into a local copy, matched against the wanted id and then sorted by
// kind. start replaces the whole state, so each run needs a bind packet of its own.
constexpr unsigned PACKET_LEN = 16, MAX_CHANNELS = 12;

struct State {
    DecodeOptions options;
    bool bound = false;
    std::array<uint8_t, 4> mfg{};
    unsigned channels = 0;
    std::array<int32_t, MAX_CHANNELS> values{};
};
State state;

uint32_t id_of(const uint8_t *p) {
    return (uint32_t)p[13] | (uint32_t)p[14] << 8 | (uint32_t)p[15] << 16;
}

std::string bind_line(const AirPacket &packet) {
    const uint8_t *p = packet.bytes.data();
    for (unsigned i = 0; i < 4; i++) state.mfg[i] = p[6 + i];
    uint8_t suffix[PACKET_LEN];
    std::copy(p, p + PACKET_LEN, suffix);
    // Key bytes 0-2 fall on bytes 13-15 just as in unscramble, where (13 - 1) % 4 is 0, so id_of
    // reads both packet types in the same form.
    for (unsigned i = 0; i < 3; i++) suffix[13 + i] ^= state.mfg[i];
    state.bound = true;
    state.channels = p[0] >> 4;
    char fields[160];
    snprintf(fields, sizeof(fields),
             "id=%u channels=%u count=%u hops=%u,%u,%u mfg=%02x%02x%02x%02x", id_of(suffix),
             state.channels, p[1] | p[2] << 8, p[3], p[4], p[5], state.mfg[0], state.mfg[1],
             state.mfg[2], state.mfg[3]);
    return AIR_Bind(packet.us, fields);
}

void unscramble(uint8_t *p) {
    // Byte 0 is left as it came, which is why decode can read the kind before any key is known.
    for (unsigned i = 1; i < PACKET_LEN; i++) p[i] ^= state.mfg[(i - 1) % 4];
}

std::string data_line(const AirPacket &packet, const uint8_t *p) {
    // decode passes only kinds 0x0B to 0x0D, so group is 0 to 2. Kind 0x0C fills channels 4-7 and
    // the others keep their earlier values.
    unsigned group = (p[0] & 0x0F) - 0x0B;
    if ((p[9] & 0x0F) != 0x0B) return AIR_Skip(packet.us, "bad sign byte");
    for (unsigned i = 0; i < 4; i++) {
        unsigned ch = group * 4 + i;
        if (ch >= MAX_CHANNELS) break;
        int32_t v = p[1 + 2 * i] | p[2 + 2 * i] << 8;
        // The word is a magnitude and slot 0's sign is bit 7: 800 with that bit set gives -5000.
        if (p[9] & (0x80 >> i)) v = -v;
        state.values[ch] = v * 10000 / 1600;
    }
    unsigned shown = state.options.channels ? state.options.channels : state.channels;
    // The bind packet's count is a nibble and can reach 15, more than the array holds.
    if (shown > MAX_CHANNELS) shown = MAX_CHANNELS;
    return AIR_Frame(packet.us, std::span(state.values).first(shown));
}

void start(const DecodeOptions &options) {
    state = State{options};
}

void decode(const AirPacket &packet, std::vector<std::string> &out) {
    if (packet.bytes.size() != PACKET_LEN)
        return out.push_back(AIR_Skip(packet.us, "not 16 bytes"));
    unsigned kind = packet.bytes[0] & 0x0F;
    if (kind == 0x0A) return out.push_back(bind_line(packet));
    if (!state.bound) return out.push_back(AIR_Skip(packet.us, "no bind packet seen yet"));
    uint8_t p[PACKET_LEN];
    std::copy(packet.bytes.begin(), packet.bytes.end(), p);
    unscramble(p);
    if (state.options.has_id && id_of(p) != (state.options.id & 0xFFFFFF))
        return out.push_back(AIR_Skip(packet.us, "another transmitter's id"));
    if (kind >= 0x0B && kind <= 0x0D) return out.push_back(data_line(packet, p));
    if (kind == 0x07 || kind == 0x08) return out.push_back(AIR_Skip(packet.us, "failsafe"));
    out.push_back(AIR_Skip(packet.us, "unknown packet kind"));
}

} // namespace

extern const AirDecoder DAVE_DECODER = {"DAVE", "cyrf6936", start, decode};
