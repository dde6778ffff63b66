// FrskyX (D16): 30-byte (FCC) or 33-byte (EU) packets, byte 0 the length
// less one, closed by a CRC-16 over bytes 3 to length - 3. Bind packets
// give five hop channels each; data packets carry eight 12-bit channels,
// bit 11 telling channels 9-16 from 1-8. A receiver checks each data
// packet's hop channel against the hops the bind packets gave.
#include <array>
#include <cstdio>

#include "air_decode.h"

namespace {

constexpr unsigned MAX_CHANNELS = 16, DEFAULT_CHANNELS = 8, HOPS = 47;

// The reflected CCITT polynomial's table, used most significant byte first.
uint16_t table_entry(uint8_t index) {
    uint16_t v = index;
    for (int bit = 0; bit < 8; bit++)
        v = (v & 1) ? (uint16_t)((v >> 1) ^ 0x8408) : (uint16_t)(v >> 1);
    return v;
}

uint16_t packet_crc(const std::vector<uint8_t> &b) {
    static std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; i++) t[i] = table_entry((uint8_t)i);
        return t;
    }();
    uint16_t crc = 0;
    for (size_t i = 3; i + 2 < b.size(); i++)
        crc = (uint16_t)((crc << 8) ^ table[(uint8_t)(b[i] ^ (crc >> 8))]);
    return crc;
}

struct State {
    DecodeOptions options;
    std::array<int, HOPS> hops{}; // -1 while no bind packet gave it
    bool upper_seen = false;
    std::array<int32_t, MAX_CHANNELS> values{};
};
State state;

std::string bind_line(const AirPacket &packet) {
    const std::vector<uint8_t> &b = packet.bytes;
    unsigned first = b[5];
    char hops[64] = "";
    int n = 0;
    for (unsigned i = 0; i < 5; i++) {
        if (first + i < HOPS) state.hops[first + i] = b[6 + i];
        n += snprintf(hops + n, sizeof(hops) - (size_t)n, i ? ",%u" : "%u", b[6 + i]);
    }
    char fields[160];
    snprintf(fields, sizeof(fields), "id=%u index=%u hops=%s len=%zu", b[3] | b[4] << 8, first,
             hops, b.size());
    return AIR_Bind(packet.us, fields);
}

std::string data_line(const AirPacket &packet) {
    const std::vector<uint8_t> &b = packet.bytes;
    unsigned channr = b[4] & 0x3F;
    if (channr >= HOPS) return AIR_Skip(packet.us, "hop index out of range");
    if (state.hops[channr] >= 0 && (unsigned)state.hops[channr] != packet.channel)
        return AIR_Skip(packet.us, "off its hop channel");
    // A failsafe packet's flag names the slot that carries a failsafe value.
    bool failsafe = b[7] & 0x10;
    unsigned failsafe_slot = (b[7] >> 1) & 7;
    for (unsigned slot = 0; slot < 8; slot++) {
        unsigned at = 9 + (slot / 2) * 3;
        uint16_t v = slot % 2 == 0 ? (uint16_t)(b[at] | (b[at + 1] & 0x0F) << 8)
                                   : (uint16_t)(b[at + 1] >> 4 | b[at + 2] << 4);
        if (failsafe && slot == failsafe_slot) continue;
        unsigned ch = slot + (v & 0x800 ? 8 : 0);
        if (ch >= 8) state.upper_seen = true;
        state.values[ch] = ((int32_t)(v & 0x7FF) - 1024) * 10000 / 751;
    }
    unsigned count = state.upper_seen ? MAX_CHANNELS : DEFAULT_CHANNELS;
    return AIR_ChannelFrame(packet.us, state.values, count, state.options);
}

void start(const DecodeOptions &options) {
    state = State{options};
    state.hops.fill(-1);
}

void decode(const AirPacket &packet, std::vector<std::string> &out) {
    const std::vector<uint8_t> &b = packet.bytes;
    if ((b.size() != 30 && b.size() != 33) || b[0] != b.size() - 1)
        return out.push_back(AIR_Skip(packet.us, "not a 30- or 33-byte packet"));
    if (packet_crc(b) != (b[b.size() - 2] << 8 | b[b.size() - 1]))
        return out.push_back(AIR_Skip(packet.us, "bad CRC"));
    // Bind packets go out on the bind channel, 0, which no hop uses.
    bool bind =
        packet.channel == 0 && b[1] == 0x03 && b[2] == 0x01 && b[11] == 0x02 && b[12] == 0x10;
    uint32_t id = bind ? (uint32_t)(b[3] | b[4] << 8) : (uint32_t)(b[1] | b[2] << 8);
    if (state.options.has_id && id != (state.options.id & 0xFFFF))
        return out.push_back(AIR_Skip(packet.us, "another transmitter's id"));
    if (bind) return out.push_back(bind_line(packet));
    if (b[3] != 0x02 || b[6] != 0x10)
        return out.push_back(AIR_Skip(packet.us, "unknown packet kind"));
    out.push_back(data_line(packet));
}

} // namespace

extern const AirDecoder FRSKYX_DECODER = {"FrskyX", "cc2500", start, decode};
