// Bugs3: 22-byte packets whose byte 0 is 0x6D XOR bytes 1-21, bytes 1-3
// 0x76 0x71 0x94, bit 7 of byte 4 set while binding (bit 6: armed), and
// four controls on 0...800 (400 at centre): their top eight bits in bytes
// 6-9, their low two bits in byte 14 (control i at bit 2i).
#include <array>

#include "air_decode.h"

namespace {

constexpr unsigned PACKET_LEN = 22, CONTROLS = 4;

struct State {
    DecodeOptions options;
    std::array<int32_t, CONTROLS> values{};
};
State state;

void start(const DecodeOptions &options) {
    state = State{options};
}

void decode(const AirPacket &packet, std::vector<std::string> &out) {
    const std::vector<uint8_t> &p = packet.bytes;
    if (p.size() != PACKET_LEN) return out.push_back(AIR_Skip(packet.us, "not 22 bytes"));
    uint8_t x = 0x6D;
    for (unsigned i = 1; i < PACKET_LEN; i++) x ^= p[i];
    if (x != p[0]) return out.push_back(AIR_Skip(packet.us, "bad check byte"));
    if (p[1] != 0x76 || p[2] != 0x71 || p[3] != 0x94)
        return out.push_back(AIR_Skip(packet.us, "unknown header"));
    if (p[4] & 0x80) {
        char fields[40];
        snprintf(fields, sizeof(fields), "channel=%u", packet.channel);
        return out.push_back(AIR_Bind(packet.us, fields));
    }
    for (unsigned i = 0; i < CONTROLS; i++) {
        int32_t v = p[6 + i] << 2 | ((p[14] >> (2 * i)) & 3);
        state.values[i] = (v - 400) * 25;
    }
    unsigned shown = state.options.channels ? state.options.channels : CONTROLS;
    if (shown > CONTROLS) shown = CONTROLS;
    out.push_back(AIR_Frame(packet.us, std::span(state.values).first(shown)));
}

} // namespace

extern const AirDecoder BUGS3_DECODER = {"Bugs3", "a7105", start, decode};
