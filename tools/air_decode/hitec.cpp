// Hitec: 24-byte data packets (23, five address bytes, nine channels most
// significant byte first, 7047 + (value x 1024 / 10000 + 820) x 7550 /
// 1640) and 22-byte bind packets (21, address bytes 1-3, the bind phase,
// address bytes 0 and 4, seven halved hop channels in the first phases).
#include <array>
#include <cstdio>

#include "air_decode.h"

namespace {

// Tells data from bind packets by size and length byte, builds a 32-bit id from four address bytes
// of either type, and filters on it before formatting. Only data packets change the stored values;
// bind packets are just reported.
constexpr unsigned CHANNELS = 9;

struct State {
    DecodeOptions options;
    std::array<int32_t, CHANNELS> values{};
};
State state;

uint32_t address(uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3) {
    return (uint32_t)a0 << 24 | (uint32_t)(a1 << 16 | a2 << 8 | a3);
}

std::string bind_line(const AirPacket &packet) {
    const std::vector<uint8_t> &b = packet.bytes;
    char fields[160];
    snprintf(fields, sizeof(fields), "id=%u phase=0x%02x hops=%u,%u,%u,%u,%u,%u,%u",
             address(b[5], b[1], b[2], b[3]), b[4], b[7] * 2, b[8] * 2, b[9] * 2, b[10] * 2,
             b[11] * 2, b[12] * 2, b[13] * 2);
    return AIR_Bind(packet.us, fields);
}

std::string data_line(const AirPacket &packet) {
    const std::vector<uint8_t> &b = packet.bytes;
    for (unsigned ch = 0; ch < CHANNELS; ch++) {
        int32_t v = b[6 + 2 * ch] << 8 | b[7 + 2 * ch];
        // Undoes the sender's scaling: 10822 gives 820 - 820 = 0. Division drops the fraction, so
        // full travel, sent as 15536, comes back as 1023 steps and is shown as 9990.
        int32_t steps = (v - 7047) * 1640 / 7550 - 820; // 1024 a 100 %
        state.values[ch] = steps * 10000 / 1024;
    }
    return AIR_ChannelFrame(packet.us, state.values, CHANNELS, state.options);
}

void start(const DecodeOptions &options) {
    state = State{options};
}

void decode(const AirPacket &packet, std::vector<std::string> &out) {
    const std::vector<uint8_t> &b = packet.bytes;
    bool data = b.size() == 24 && b[0] == 23, bind = b.size() == 22 && b[0] == 21;
    if (!data && !bind) return out.push_back(AIR_Skip(packet.us, "not a Hitec packet"));
    // Bind packets carry address byte 0 in byte 5, after bytes 1-3, so it is moved to the front to
    // make both ids comparable.
    uint32_t id = data ? address(b[1], b[2], b[3], b[4]) : address(b[5], b[1], b[2], b[3]);
    if (state.options.has_id && id != state.options.id)
        return out.push_back(AIR_Skip(packet.us, "another transmitter's id"));
    out.push_back(data ? data_line(packet) : bind_line(packet));
}

} // namespace

// A const object is local to its file by default; extern lets the decoder table refer to it.
extern const AirDecoder HITEC_DECODER = {"Hitec", "cc2500", start, decode};
