// Corona: 14-byte data packets (13, the eight 12-bit pulse widths' low
// bytes, their high nibbles two to a byte with odd channels low, the hop
// index), 5-byte id packets (4, the id) and 9-byte bind packets (8, the id,
// the three hop channels, the format). A pulse of 1500 us is the centre,
// 500 us a 100 %. Once a bind packet gave the hops, each data packet's
// channel is checked against its hop index.
#include <array>
#include <cstdio>

#include "air_decode.h"

namespace {

constexpr unsigned CHANNELS = 8, HOPS = 3;

struct State {
    DecodeOptions options;
    std::array<int, HOPS> hops{-1, -1, -1};
    std::array<int32_t, CHANNELS> values{};
};
State state;

uint32_t id_of(const std::vector<uint8_t> &b) {
    return (uint32_t)(b[1] | b[2] << 8 | b[3] << 16) | (uint32_t)b[4] << 24;
}

std::string data_line(const AirPacket &packet) {
    const std::vector<uint8_t> &b = packet.bytes;
    unsigned hop = b[13];
    if (hop >= HOPS) return AIR_Skip(packet.us, "hop index out of range");
    if (state.hops[hop] >= 0 && (unsigned)state.hops[hop] != packet.channel)
        return AIR_Skip(packet.us, "off its hop channel");
    for (unsigned ch = 0; ch < CHANNELS; ch++) {
        unsigned high = ch % 2 ? b[9 + ch / 2] >> 4 : b[9 + ch / 2] & 0x0F;
        state.values[ch] = ((int32_t)(b[1 + ch] | high << 8) - 1500) * 10000 / 500;
    }
    return AIR_ChannelFrame(packet.us, state.values, CHANNELS, state.options);
}

std::string bind_line(const AirPacket &packet) {
    const std::vector<uint8_t> &b = packet.bytes;
    char fields[96];
    if (b.size() == 5) {
        snprintf(fields, sizeof(fields), "id=%u", id_of(b));
        return AIR_Bind(packet.us, fields);
    }
    for (unsigned k = 0; k < HOPS; k++) state.hops[k] = b[5 + k];
    snprintf(fields, sizeof(fields), "id=%u hops=%u,%u,%u format=%u", id_of(b), b[5], b[6], b[7],
             b[8]);
    return AIR_Bind(packet.us, fields);
}

void start(const DecodeOptions &options) {
    state = State{options};
}

void decode(const AirPacket &packet, std::vector<std::string> &out) {
    const std::vector<uint8_t> &b = packet.bytes;
    bool data = b.size() == 14 && b[0] == 13;
    bool ids = (b.size() == 5 && b[0] == 4) || (b.size() == 9 && b[0] == 8);
    if (!data && !ids) return out.push_back(AIR_Skip(packet.us, "not a Corona packet"));
    if (ids && state.options.has_id && id_of(b) != state.options.id)
        return out.push_back(AIR_Skip(packet.us, "another transmitter's id"));
    out.push_back(data ? data_line(packet) : bind_line(packet));
}

} // namespace

extern const AirDecoder CORONA_DECODER = {"Corona", "cc2500", start, decode};
