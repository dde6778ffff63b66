// Hubsan4: 16-byte packets whose last byte makes the sum of all 16 zero.
// Bind packets (kinds 1, 3 and 9) carry the radio channel in byte 1 and
// the session id in bytes 2-5, most significant first. Data packets
// (0x20) carry throttle in byte 2, rudder and elevator inverted in bytes 4
// and 6 and aileron in byte 8, 128 at centre and 128 to full travel; 0x40
// packets set the video frequency (bytes 1-2) in place of the throttle.
#include <array>

#include "air_decode.h"

namespace {

constexpr unsigned PACKET_LEN = 16, STICKS = 4;

struct State {
    DecodeOptions options;
    std::array<int32_t, STICKS> values{};
};
State state;

int32_t scaled(unsigned byte) {
    return ((int32_t)byte - 128) * 10000 / 128;
}

bool intact(const std::vector<uint8_t> &p) {
    uint8_t sum = 0;
    for (uint8_t b : p) sum = (uint8_t)(sum + b);
    return sum == 0;
}

void start(const DecodeOptions &options) {
    state = State{options};
}

void decode(const AirPacket &packet, std::vector<std::string> &out) {
    const std::vector<uint8_t> &p = packet.bytes;
    if (p.size() != PACKET_LEN) return out.push_back(AIR_Skip(packet.us, "not 16 bytes"));
    if (!intact(p)) return out.push_back(AIR_Skip(packet.us, "bad check byte"));
    switch (p[0]) {
    case 1:
    case 3:
    case 9: {
        char fields[64];
        uint32_t session = (uint32_t)p[2] << 24 | (uint32_t)p[3] << 16 | (uint32_t)p[4] << 8 | p[5];
        snprintf(fields, sizeof(fields), "kind=%u channel=%u session=%08x", p[0], p[1], session);
        return out.push_back(AIR_Bind(packet.us, fields));
    }
    case 0x40:
        return out.push_back(
            AIR_Skip(packet.us, "video frequency " + std::to_string(p[1] << 8 | p[2]) + " MHz"));
    case 0x20: break;
    default: return out.push_back(AIR_Skip(packet.us, "unknown kind"));
    }
    state.values = {scaled(p[8]), scaled(255 - p[6]), scaled(p[2]), scaled(255 - p[4])};
    unsigned shown = state.options.channels ? state.options.channels : STICKS;
    if (shown > STICKS) shown = STICKS;
    out.push_back(AIR_Frame(packet.us, std::span(state.values).first(shown)));
}

} // namespace

extern const AirDecoder HUBSAN_DECODER = {"Hubsan4", "a7105", start, decode};
