// S-FHSS: 13-byte packets starting 0x81 with the 16-bit id, the hop channel
// (radio channel = hop x 6 + 16), four 12-bit values, the hop code and a
// flag byte: bit 1 ordinary values, bit 2 failsafe values, bit 3 channels
// 5-8. An ordinary value is 1520 less 410 a 100 %.
#include <array>

#include "air_decode.h"

namespace {

constexpr unsigned CHANNELS = 8, LEN = 13;

struct State {
    DecodeOptions options;
    std::array<int32_t, CHANNELS> values{};
};
State state;

void start(const DecodeOptions &options) {
    state = State{options};
}

void decode(const AirPacket &packet, std::vector<std::string> &out) {
    const std::vector<uint8_t> &b = packet.bytes;
    if (b.size() != LEN || b[0] != 0x81)
        return out.push_back(AIR_Skip(packet.us, "not a 13-byte packet"));
    uint32_t id = (uint32_t)(b[1] << 8 | b[2]);
    if (state.options.has_id && id != (state.options.id & 0xFFFF))
        return out.push_back(AIR_Skip(packet.us, "another transmitter's id"));
    unsigned hop = b[5] >> 3;
    if (hop >= 30 || packet.channel != hop * 6 + 16)
        return out.push_back(AIR_Skip(packet.us, "off its hop channel"));
    unsigned flags = b[12] & 0x0F;
    if (flags & 4) return out.push_back(AIR_Skip(packet.us, "failsafe"));
    if (!(flags & 2)) return out.push_back(AIR_Skip(packet.us, "no values"));
    const unsigned x[4] = {
        (unsigned)((b[5] & 7) << 9 | b[6] << 1 | b[7] >> 7),
        (unsigned)((b[7] & 0x7F) << 5 | b[8] >> 3),
        (unsigned)((b[8] & 7) << 9 | b[9] << 1 | b[10] >> 7),
        (unsigned)((b[10] & 0x7F) << 5 | b[11] >> 3),
    };
    unsigned first = flags & 8 ? 4 : 0;
    for (unsigned i = 0; i < 4; i++) state.values[first + i] = (1520 - (int32_t)x[i]) * 10000 / 410;
    out.push_back(AIR_ChannelFrame(packet.us, state.values, CHANNELS, state.options));
}

} // namespace

extern const AirDecoder SFHSS_DECODER = {"S-FHSS", "cc2500", start, decode};
