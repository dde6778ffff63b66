// Skyartec: 20-byte data packets (19, id byte, 1, seven channels most
// significant byte first at 640 a 100 % around 640, the XOR of bytes 3-16,
// of bytes 3-14, and the sum of channels 1-6's high bytes) and 12-byte
// bind packets (11, 0x7D, 1, 1, the 32-bit id, 0, 0, id byte, XOR of
// bytes 3-10).
#include <array>
#include <cstdio>

#include "air_decode.h"

namespace {

// Tells bind from data packets by length and leading bytes, verifies their check bytes and any
// requested id, and turns each packet into exactly one output line. start resets the shared state
// and stores the options, which both line builders then consult.
constexpr unsigned CHANNELS = 7;

struct State {
    DecodeOptions options;
    std::array<int32_t, CHANNELS> values{};
};
State state;

// Includes both ends: 3 to 16 covers all seven channels, 3 to 14 the first six.
uint8_t xor_over(const std::vector<uint8_t> &b, unsigned first, unsigned last) {
    uint8_t x = 0;
    for (unsigned i = first; i <= last; i++) x ^= b[i];
    return x;
}

std::string bind_line(const AirPacket &packet) {
    const std::vector<uint8_t> &b = packet.bytes;
    if (b[2] != 1 || b[3] != 1 || xor_over(b, 3, 10) != b[11])
        return AIR_Skip(packet.us, "bad bind check");
    // The top byte is widened before its shift, as 0x80 or more would reach an int's sign bit.
    uint32_t id = (uint32_t)b[4] << 24 | (uint32_t)(b[5] << 16 | b[6] << 8 | b[7]);
    if (state.options.has_id && id != state.options.id)
        return AIR_Skip(packet.us, "another transmitter's id");
    char fields[64];
    snprintf(fields, sizeof(fields), "id=%u", id);
    return AIR_Bind(packet.us, fields);
}

std::string data_line(const AirPacket &packet) {
    const std::vector<uint8_t> &b = packet.bytes;
    uint8_t sum = 0;
    for (unsigned ch = 0; ch < 6; ch++) sum = (uint8_t)(sum + b[3 + 2 * ch]);
    if (b[2] != 1 || xor_over(b, 3, 16) != b[17] || xor_over(b, 3, 14) != b[18] || sum != b[19])
        return AIR_Skip(packet.us, "bad checks");
    // A data packet carries only bits 16-23 of the id, the same byte a bind packet has in byte 5.
    if (state.options.has_id && b[1] != (uint8_t)(state.options.id >> 16))
        return AIR_Skip(packet.us, "another transmitter's id");
    // Raw 1280 gives 10000, 640 gives 0 and 0 gives -10000.
    for (unsigned ch = 0; ch < CHANNELS; ch++)
        state.values[ch] = ((int32_t)(b[3 + 2 * ch] << 8 | b[4 + 2 * ch]) - 640) * 10000 / 640;
    return AIR_ChannelFrame(packet.us, state.values, CHANNELS, state.options);
}

void start(const DecodeOptions &options) {
    state = State{options};
}

void decode(const AirPacket &packet, std::vector<std::string> &out) {
    const std::vector<uint8_t> &b = packet.bytes;
    // The length is tested first because the line builders index bytes without checking it.
    if (b.size() == 12 && b[0] == 11 && b[1] == 0x7D) return out.push_back(bind_line(packet));
    if (b.size() == 20 && b[0] == 19) return out.push_back(data_line(packet));
    out.push_back(AIR_Skip(packet.us, "not a Skyartec packet"));
}

} // namespace

extern const AirDecoder SKYARTEC_DECODER = {"Skyartec", "cc2500", start, decode};
