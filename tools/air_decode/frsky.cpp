// Frsky (two-way D8): 18-byte packets starting 0x11. Bind packets list five
// hop channels each; data packets carry a counter that names their hop
// channel (index counter mod 47 of the channel formula) and eight 12-bit
// channels, 1500 us at 2250 and 600 steps to 100 %.
#include <array>
#include <cstdio>

#include "air_decode.h"
#include "frsky_bind.h"

namespace {

// Sorts 18-byte packets into bind and data, checks the id, and reports hops for the first and
// channel values for the second. Data packets must also arrive on the channel their counter
// predicts. The state holds just the options and the last values, so no bind packet is needed
// first.
constexpr unsigned CHANNELS = 8;

unsigned hop_channel(unsigned index) {
    if (index >= 48) return 0;
    // Index 8 gives 240 % 235 = 5, while index 3 gives 90 and is moved up to 91.
    unsigned c = index * 30 % 235;
    return index == 3 || index == 23 || index == 47 ? c + 1 : c;
}

struct State {
    DecodeOptions options;
    std::array<int32_t, CHANNELS> values{};
};
State state;

// In a data packet bytes 1-2 are the id, so id 0x0103 would look like a bind header; the start
// index (a multiple of 5 up to 45) and the zero bytes settle it.
bool is_bind(const std::vector<uint8_t> &b) {
    if (b[1] != 0x03 || b[2] != 0x01 || b[17] != 0x01 || b[5] % 5 || b[5] > 45) return false;
    for (unsigned i = 11; i < 17; i++)
        if (b[i]) return false;
    return true;
}

std::string data_line(const AirPacket &packet) {
    const std::vector<uint8_t> &b = packet.bytes;
    if (packet.channel != hop_channel(b[3] % 47)) return AIR_Skip(packet.us, "off its hop channel");
    for (unsigned ch = 0; ch < CHANNELS; ch++) {
        unsigned group = ch / 4, i = ch % 4;
        // Each group is four low bytes, then two bytes of high nibbles: channel 5 takes byte 13
        // and the upper half of byte 16. A raw 2850 becomes 10000.
        uint8_t nibbles = b[10 + group * 6 + i / 2];
        unsigned high = i % 2 ? nibbles >> 4 : nibbles & 0x0F;
        int32_t v = (int32_t)(b[6 + group * 6 + i] | high << 8);
        state.values[ch] = (v - 2250) * 10000 / 600;
    }
    return AIR_ChannelFrame(packet.us, state.values, CHANNELS, state.options);
}

void start(const DecodeOptions &options) {
    state = State{options};
}

void decode(const AirPacket &packet, std::vector<std::string> &out) {
    const std::vector<uint8_t> &b = packet.bytes;
    if (b.size() != 18 || b[0] != 0x11)
        return out.push_back(AIR_Skip(packet.us, "not an 18-byte packet"));
    bool bind = is_bind(b);
    uint32_t id = bind ? (uint32_t)(b[3] | b[4] << 8) : (uint32_t)(b[1] | b[2] << 8);
    if (state.options.has_id && id != (state.options.id & 0xFFFF))
        return out.push_back(AIR_Skip(packet.us, "another transmitter's id"));
    if (bind) return out.push_back(FRSKYBIND_Line(packet));
    if (b[5] != 0x01) return out.push_back(AIR_Skip(packet.us, "unknown packet kind"));
    out.push_back(data_line(packet));
}

} // namespace

extern const AirDecoder FRSKY_DECODER = {"Frsky", "cc2500", start, decode};
