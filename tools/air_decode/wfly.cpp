// WFLY: packets of variable length ending in the 8-bit sum of the others,
// each starting with two address bytes. Then either a hop announcement
// (0x70 0x04 0x00 0x04 and four channels) or the channel count less 3, the
// frame number in the low six bits of byte 3 and the channels as 10-bit
// values packed little-endian from bit 6 of byte 3 (348 steps to 100 %
// around 499). The bind packet is 16 bytes starting 1C A7 60 04 04, with
// the address in bytes 5 and 6.
#include <array>
#include <cstdio>

#include "air_decode.h"

namespace {

constexpr unsigned MAX_CHANNELS = 9;

DecodeOptions options;

void start(const DecodeOptions &o) {
    options = o;
}

bool summed(const std::vector<uint8_t> &p) {
    uint8_t s = 0;
    for (size_t i = 0; i + 1 < p.size(); i++) s = (uint8_t)(s + p[i]);
    return p[p.size() - 1] == s;
}

std::string channels_line(const AirPacket &packet) {
    const std::vector<uint8_t> &p = packet.bytes;
    unsigned n = p[2] + 3u;
    if (n > MAX_CHANNELS || p.size() != (30 + 10 * n + 7) / 8 + 1)
        return AIR_Skip(packet.us, "length does not fit the channel count");
    std::array<int32_t, MAX_CHANNELS> values{};
    for (unsigned i = 0, bit = 30; i < n; i++) {
        int32_t v = 0;
        for (unsigned k = 0; k < 10; k++, bit++) v |= (p[bit / 8] >> (bit % 8) & 1) << k;
        values[i] = (v - 499) * 10000 / 348;
    }
    unsigned shown = options.channels && options.channels < n ? options.channels : n;
    return AIR_Frame(packet.us, std::span(values).first(shown));
}

void decode(const AirPacket &packet, std::vector<std::string> &out) {
    const std::vector<uint8_t> &p = packet.bytes;
    if (p.size() < 4 || !summed(p)) return out.push_back(AIR_Skip(packet.us, "bad sum"));
    static const uint8_t bind_head[5] = {0x1C, 0xA7, 0x60, 0x04, 0x04};
    if (p.size() == 16 && std::equal(bind_head, bind_head + 5, p.begin())) {
        char fields[48];
        snprintf(fields, sizeof(fields), "address=%02x%02x channel=%u", p[5], p[6], p[7]);
        return out.push_back(AIR_Bind(packet.us, fields));
    }
    if (options.has_id && (p[0] | p[1] << 8) != (int)(options.id & 0xFFFF))
        return out.push_back(AIR_Skip(packet.us, "another transmitter's address"));
    if (p.size() == 11 && p[2] == 0x70)
        return out.push_back(AIR_Skip(packet.us, "hop announcement"));
    out.push_back(channels_line(packet));
}

} // namespace

extern const AirDecoder WFLY_DECODER = {"WFLY", "cyrf6936", start, decode};
