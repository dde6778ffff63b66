// Flysky: 21-byte packets, 0xAA while binding and 0x55 after, the id in
// bytes 1-4 (low byte first) and eight channel pulses of 16 bits, low byte
// first, 1497 at centre and 497 to full travel. A slot of 0 is unused.
#include <array>

#include "air_decode.h"

namespace {

constexpr unsigned PACKET_LEN = 21, SLOTS = 8;

struct State {
    DecodeOptions options;
    std::array<int32_t, SLOTS> values{};
};
State state;

uint32_t id_of(const std::vector<uint8_t> &p) {
    return p[1] | (uint32_t)p[2] << 8 | (uint32_t)p[3] << 16 | (uint32_t)p[4] << 24;
}

void start(const DecodeOptions &options) {
    state = State{options};
}

void decode(const AirPacket &packet, std::vector<std::string> &out) {
    const std::vector<uint8_t> &p = packet.bytes;
    if (p.size() != PACKET_LEN) return out.push_back(AIR_Skip(packet.us, "not 21 bytes"));
    if (p[0] != 0xAA && p[0] != 0x55) return out.push_back(AIR_Skip(packet.us, "unknown kind"));
    uint32_t id = id_of(p);
    if (state.options.has_id && id != state.options.id)
        return out.push_back(AIR_Skip(packet.us, "another transmitter's id"));
    for (unsigned i = 0; i < SLOTS; i++) {
        int32_t pulse = p[5 + 2 * i] | p[6 + 2 * i] << 8;
        state.values[i] = pulse ? (pulse - 1497) * 10000 / 497 : 0;
    }
    if (p[0] == 0xAA) {
        char fields[40];
        snprintf(fields, sizeof(fields), "id=%u channel=%u", id, packet.channel);
        return out.push_back(AIR_Bind(packet.us, fields));
    }
    unsigned shown = state.options.channels ? state.options.channels : SLOTS;
    if (shown > SLOTS) shown = SLOTS;
    out.push_back(AIR_Frame(packet.us, std::span(state.values).first(shown)));
}

} // namespace

extern const AirDecoder FLYSKY_DECODER = {"Flysky", "a7105", start, decode};
