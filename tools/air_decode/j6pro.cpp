// J6Pro: data packets of 16 bytes starting 0xAA, twelve channels whose low
// bytes are bytes 1...12 and whose top two bits sit in bytes 13...15 (channel
// i at bit 2i, from the low end of byte 13), 512 steps to 100 % around 512;
// only the first eight carry channels. The bind packet is 9 bytes: 01 01 56
// and the transmitter's six manufacturer bytes; the transmitter's answer to
// the receiver is 15 bytes starting 5.
#include <array>
#include <cstdio>

#include "air_decode.h"

namespace {

constexpr unsigned PACKET_LEN = 16, BIND_LEN = 9, CONFIRM_LEN = 15, CHANNELS = 8;

DecodeOptions options;

void start(const DecodeOptions &o) {
    options = o;
}

void decode(const AirPacket &packet, std::vector<std::string> &out) {
    const std::vector<uint8_t> &p = packet.bytes;
    if (p.size() == BIND_LEN && p[0] == 0x01 && p[1] == 0x01 && p[2] == 0x56) {
        char fields[64];
        snprintf(fields, sizeof(fields), "mfg=%02x%02x%02x%02x%02x%02x", p[3], p[4], p[5], p[6],
                 p[7], p[8]);
        return out.push_back(AIR_Bind(packet.us, fields));
    }
    if (p.size() == CONFIRM_LEN && p[0] == 5)
        return out.push_back(AIR_Skip(packet.us, "bind confirmation"));
    if (p.size() != PACKET_LEN || p[0] != 0xAA)
        return out.push_back(AIR_Skip(packet.us, "not a data packet"));
    uint32_t top = (uint32_t)(p[13] | p[14] << 8) | (uint32_t)p[15] << 16;
    std::array<int32_t, CHANNELS> values{};
    for (unsigned i = 0; i < CHANNELS; i++) {
        int32_t v = p[1 + i] | (int32_t)((top >> (2 * i)) & 3) << 8;
        values[i] = (v - 512) * 10000 / 512;
    }
    unsigned shown = options.channels && options.channels < CHANNELS ? options.channels : CHANNELS;
    out.push_back(AIR_Frame(packet.us, std::span(values).first(shown)));
}

} // namespace

extern const AirDecoder J6PRO_DECODER = {"J6Pro", "cyrf6936", start, decode};
