// DSM2 and DSMX: 16-byte packets. The bind packet repeats its first four
// bytes (the inverted id) and carries two sums; a data packet starts with two
// id bytes (inverted for DSM2) and holds seven 16-bit words, each a channel
// index and its value (10 bits for DSM2, 11 for DSMX), 0xFFFF for an empty
// slot.
#include <array>
#include <cstdio>

#include "air_decode.h"

namespace {

constexpr unsigned PACKET_LEN = 16, MAX_CHANNELS = 12, SLOTS = 7;

struct State {
    DecodeOptions options;
    bool dsmx = false;
    unsigned bound_channels = 0; // from the last bind packet
    unsigned highest = 0;        // channels seen in data packets
    std::array<int32_t, MAX_CHANNELS> values{};
};
State state;

unsigned sum(const std::vector<uint8_t> &p, unsigned from, unsigned to) {
    unsigned s = 0;
    for (unsigned i = from; i < to; i++) s += p[i];
    return s;
}

bool is_bind(const std::vector<uint8_t> &p) {
    for (unsigned i = 0; i < 4; i++)
        if (p[i] != p[4 + i]) return false;
    unsigned s = 0x170 + sum(p, 0, 8);
    if (p[8] != ((s >> 8) & 0xFF) || p[9] != (s & 0xFF)) return false;
    s += sum(p, 8, 14);
    return p[14] == ((s >> 8) & 0xFF) && p[15] == (s & 0xFF);
}

std::string bind_line(const AirPacket &packet) {
    const std::vector<uint8_t> &p = packet.bytes;
    // Bytes 0...3 are the inverted id (the last byte plus the model number).
    uint32_t id = (uint32_t)(uint8_t)~p[0] << 24 | (uint32_t)(uint8_t)~p[1] << 16 |
                  (uint32_t)(uint8_t)~p[2] << 8 | (uint8_t)~p[3];
    state.bound_channels = p[11] <= MAX_CHANNELS ? p[11] : MAX_CHANNELS;
    char fields[128];
    snprintf(fields, sizeof(fields), "id=%08x channels=%u type=0x%02x", id, p[11], p[12]);
    return AIR_Bind(packet.us, fields);
}

uint16_t packet_id(const std::vector<uint8_t> &p) {
    uint16_t v = (uint16_t)(p[0] << 8 | p[1]);
    return state.dsmx ? v : (uint16_t)~v;
}

std::string data_line(const AirPacket &packet) {
    const std::vector<uint8_t> &p = packet.bytes;
    const unsigned shift = state.dsmx ? 11 : 10;
    const int32_t range = state.dsmx ? 2048 : 1024;
    for (unsigned slot = 0; slot < SLOTS; slot++) {
        uint16_t word = (uint16_t)(p[2 + 2 * slot] << 8 | p[3 + 2 * slot]);
        if (word == 0xFFFF) continue;
        unsigned ch = (word >> shift) & 0x0F;
        if (ch >= MAX_CHANNELS) return AIR_Skip(packet.us, "channel index out of range");
        int32_t v = word & (range - 1);
        state.values[ch] = (v - range / 2) * 10000 / (range / 3);
        if (ch + 1 > state.highest) state.highest = ch + 1;
    }
    unsigned shown = state.options.channels ? state.options.channels
                     : state.bound_channels ? state.bound_channels
                                            : state.highest;
    if (shown > MAX_CHANNELS) shown = MAX_CHANNELS;
    return AIR_Frame(packet.us, std::span(state.values).first(shown));
}

void start_with(const DecodeOptions &options, bool dsmx) {
    state = State{options};
    state.dsmx = dsmx;
}

void decode(const AirPacket &packet, std::vector<std::string> &out) {
    if (packet.bytes.size() != PACKET_LEN)
        return out.push_back(AIR_Skip(packet.us, "not 16 bytes"));
    if (is_bind(packet.bytes)) return out.push_back(bind_line(packet));
    if (state.options.has_id && packet_id(packet.bytes) != (state.options.id & 0xFFFF))
        return out.push_back(AIR_Skip(packet.us, "another transmitter's id"));
    out.push_back(data_line(packet));
}

} // namespace

extern const AirDecoder DSM2_DECODER = {
    "DSM2", "cyrf6936", [](const DecodeOptions &o) { start_with(o, false); }, decode};
extern const AirDecoder DSMX_DECODER = {
    "DSMX", "cyrf6936", [](const DecodeOptions &o) { start_with(o, true); }, decode};
