// AFHDS-2A: 38-byte packets with the transmitter id in bytes 1-4 and the
// receiver id in bytes 5-8. 0xBB and 0xBC are bind packets (byte 9 the
// phase, bytes 11-26 the hop channels while they are not 0xFF); 0x58
// carries 14 channel pulses of 16 bits from byte 9, low byte first, 1500 at
// centre and 500 to full travel; 0xAA is the receiver's settings (servo
// rate in bytes 11-12), 0x56 the failsafe values.
#include <array>

#include "air_decode.h"

namespace {

constexpr unsigned PACKET_LEN = 38, SLOTS = 14;

struct State {
    DecodeOptions options;
    std::array<int32_t, SLOTS> values{};
};
State state;

uint32_t le32(const std::vector<uint8_t> &p, unsigned at) {
    return p[at] | (uint32_t)p[at + 1] << 8 | (uint32_t)p[at + 2] << 16 | (uint32_t)p[at + 3] << 24;
}
unsigned le16(const std::vector<uint8_t> &p, unsigned at) {
    return p[at] | (unsigned)p[at + 1] << 8;
}

std::string bind_line(const AirPacket &packet) {
    const std::vector<uint8_t> &p = packet.bytes;
    std::string fields = "txid=" + std::to_string(le32(p, 1));
    if (le32(p, 5) != 0xFFFFFFFF) fields += " rxid=" + std::to_string(le32(p, 5));
    fields += " phase=" + std::to_string(p[9]);
    if (p[11] != 0xFF) {
        fields += " hops=";
        for (unsigned i = 0; i < 16; i++) fields += (i ? "," : "") + std::to_string(p[11 + i]);
    }
    return AIR_Bind(packet.us, fields);
}

std::string frame_line(const AirPacket &packet) {
    for (unsigned i = 0; i < SLOTS; i++)
        state.values[i] = ((int32_t)le16(packet.bytes, 9 + 2 * i) - 1500) * 20;
    unsigned shown = state.options.channels ? state.options.channels : SLOTS;
    if (shown > SLOTS) shown = SLOTS;
    return AIR_Frame(packet.us, std::span(state.values).first(shown));
}

void start(const DecodeOptions &options) {
    state = State{options};
}

void decode(const AirPacket &packet, std::vector<std::string> &out) {
    const std::vector<uint8_t> &p = packet.bytes;
    if (p.size() != PACKET_LEN) return out.push_back(AIR_Skip(packet.us, "not 38 bytes"));
    if (state.options.has_id && le32(p, 1) != state.options.id)
        return out.push_back(AIR_Skip(packet.us, "another transmitter's id"));
    switch (p[0]) {
    case 0xBB:
    case 0xBC: return out.push_back(bind_line(packet));
    case 0x58: return out.push_back(frame_line(packet));
    case 0x56: return out.push_back(AIR_Skip(packet.us, "failsafe"));
    case 0xAA:
        return out.push_back(
            AIR_Skip(packet.us, "settings servo_hz=" + std::to_string(le16(p, 11))));
    default: return out.push_back(AIR_Skip(packet.us, "unknown kind"));
    }
}

} // namespace

extern const AirDecoder AFHDS2A_DECODER = {"AFHDS-2A", "a7105", start, decode};
