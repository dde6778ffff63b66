// Joysway: 16-byte packets, 0xDD (with 0x30 in byte 14) first in each bind
// cycle and 0xFF (0xAA) after it, the id in bytes 1-4 (most significant
// first), channels 1-4 in bytes 6, 7, 10 and 11 (102 at centre, 102 to
// full travel) and in byte 15 the 8-bit sum of bytes 0-14.
#include <array>

#include "air_decode.h"

namespace {

constexpr unsigned PACKET_LEN = 16, CHANNELS = 4;
constexpr unsigned channel_bytes[CHANNELS] = {6, 7, 10, 11};

struct State {
    DecodeOptions options;
    std::array<int32_t, CHANNELS> values{};
};
State state;

void start(const DecodeOptions &options) {
    state = State{options};
}

void decode(const AirPacket &packet, std::vector<std::string> &out) {
    const std::vector<uint8_t> &p = packet.bytes;
    if (p.size() != PACKET_LEN) return out.push_back(AIR_Skip(packet.us, "not 16 bytes"));
    uint8_t sum = 0;
    for (unsigned i = 0; i < PACKET_LEN - 1; i++) sum = (uint8_t)(sum + p[i]);
    if (sum != p[15]) return out.push_back(AIR_Skip(packet.us, "bad sum"));
    uint32_t id = (uint32_t)p[1] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 8 | p[4];
    if (state.options.has_id && id != state.options.id)
        return out.push_back(AIR_Skip(packet.us, "another transmitter's id"));
    if (p[0] == 0xDD) {
        char fields[40];
        snprintf(fields, sizeof(fields), "id=%u channel=%u", id, packet.channel);
        return out.push_back(AIR_Bind(packet.us, fields));
    }
    if (p[0] != 0xFF) return out.push_back(AIR_Skip(packet.us, "unknown kind"));
    for (unsigned ch = 0; ch < CHANNELS; ch++)
        state.values[ch] = ((int32_t)p[channel_bytes[ch]] - 102) * 10000 / 102;
    unsigned shown = state.options.channels ? state.options.channels : CHANNELS;
    if (shown > CHANNELS) shown = CHANNELS;
    out.push_back(AIR_Frame(packet.us, std::span(state.values).first(shown)));
}

} // namespace

extern const AirDecoder JOYSWAY_DECODER = {"Joysway", "a7105", start, decode};
