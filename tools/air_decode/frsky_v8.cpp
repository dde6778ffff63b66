// Frsky-V8 (one-way): 15-byte packets starting 0x0E, closed by a CRC-8
// (polynomial 0x07, most significant bit first) over bytes 0-13. Bind
// packets start it from 0x93; data packets from a value the id gives: a
// reflected CRC-8 (constant 0x83) over the id's low and high byte, started
// from 107 with its bits reversed. Each data packet carries the hop seed
// that names its channel and four 16-bit channels, channels 1-4 (0x0F) or
// 5-8 (0xF0).
#include <array>
#include <cstdio>

#include "air_decode.h"
#include "frsky_bind.h"

namespace {

constexpr unsigned CHANNELS = 8, LEN = 15;

uint8_t crc8(uint8_t crc, const std::vector<uint8_t> &b) {
    for (unsigned i = 0; i + 1 < LEN; i++) {
        crc ^= b[i];
        for (int bit = 0; bit < 8; bit++)
            crc = (uint8_t)(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

uint8_t id_crc_start(uint8_t low, uint8_t high) {
    uint8_t crc = 0xD6; // 107 = 0b01101011, reversed
    for (uint8_t byte : {low, high}) {
        crc ^= byte;
        for (int bit = 0; bit < 8; bit++) crc = (uint8_t)(crc & 1 ? (crc >> 1) ^ 0x83 : crc >> 1);
    }
    return crc;
}

struct State {
    DecodeOptions options;
    std::array<int32_t, CHANNELS> values{};
};
State state;

std::string data_line(const AirPacket &packet) {
    const std::vector<uint8_t> &b = packet.bytes;
    unsigned seed = (unsigned)(b[3] | b[4] << 8);
    if (packet.channel != (seed & 0xFF) % 50 * 5 + 6)
        return AIR_Skip(packet.us, "off its hop channel");
    if (b[5] != 0x0F && b[5] != 0xF0) return AIR_Skip(packet.us, "unknown channel group");
    unsigned first = b[5] == 0x0F ? 0 : 4;
    for (unsigned i = 0; i < 4; i++)
        state.values[first + i] =
            ((int32_t)(b[6 + 2 * i] | b[7 + 2 * i] << 8) - 2250) * 10000 / 600;
    return AIR_ChannelFrame(packet.us, state.values, CHANNELS, state.options);
}

void start(const DecodeOptions &options) {
    state = State{options};
}

void decode(const AirPacket &packet, std::vector<std::string> &out) {
    const std::vector<uint8_t> &b = packet.bytes;
    if (b.size() != LEN || b[0] != 0x0E)
        return out.push_back(AIR_Skip(packet.us, "not a 15-byte packet"));
    bool bind = b[1] == 0x03 && b[2] == 0x01 && crc8(0x93, b) == b[14];
    uint32_t id = bind ? (uint32_t)(b[3] | b[4] << 8) : (uint32_t)(b[1] | b[2] << 8);
    if (state.options.has_id && id != (state.options.id & 0x7FFF))
        return out.push_back(AIR_Skip(packet.us, "another transmitter's id"));
    if (bind) return out.push_back(FRSKYBIND_Line(packet));
    if (crc8(id_crc_start(b[1], b[2]), b) != b[14])
        return out.push_back(AIR_Skip(packet.us, "bad CRC"));
    out.push_back(data_line(packet));
}

} // namespace

extern const AirDecoder FRSKY_V8_DECODER = {"Frsky-V8", "cc2500", start, decode};
