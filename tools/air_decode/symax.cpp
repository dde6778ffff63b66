// SymaX: nRF24L01 packets of 10 bytes (standard receivers) or 16 (X5C).
// Control bytes hold a magnitude of 0...127 in bits 0-6 and the sign in bit
// 7; the throttle is re-based to 0...255 (0x80 at centre).
// Standard: bind = address bytes 4...0, AA AA AA, 00, check; data =
// throttle, elevator, rudder, aileron, then switch and trim bytes (channel 7
// in 0x80 and channel 6 in 0x40 of byte 4, channel 5 in 0x40 of byte 6,
// channel 8 in 0x80 of byte 7), 00, check = XOR of bytes 0-8 plus 0x55.
// X5C: bind = zeros with AE A9 in bytes 7-8, C0 17 in bytes 14-15; data =
// throttle, rudder, elevator XOR 0x80, aileron, trims, AE A9, zeros,
// switches in byte 14 (channel 5 in 0x01, channel 6 in 0x08, channel 7 in
// 0x10), check = sum of bytes 0-14.
#include <array>
#include <cstdio>

#include "air_decode.h"

namespace {

constexpr unsigned STANDARD_LEN = 10, X5C_LEN = 16, CHANNELS = 8, STICKS = 4;

struct State {
    DecodeOptions options;
    std::array<int32_t, CHANNELS> values{};
};
State state;

void start(const DecodeOptions &options) {
    state = State{options};
}

int32_t signed_value(uint8_t b) {
    int32_t v = (b & 0x7F) * 10000 / 127;
    return b & 0x80 ? -v : v;
}

// The re-based throttle: 0x80...0xFF up from centre, 0x7F...0x00 down.
int32_t throttle_value(uint8_t b) {
    if (b & 0x80) return (b - 128) * 10000 / 127;
    return -((uint8_t)~b & 0x7F) * 10000 / 127;
}

int32_t on_off(bool on) {
    return on ? 10000 : -10000;
}

void emit(uint64_t us, std::vector<std::string> &out) {
    unsigned shown = state.options.channels ? state.options.channels : STICKS;
    if (shown > CHANNELS) shown = CHANNELS;
    out.push_back(AIR_Frame(us, std::span(state.values).first(shown)));
}

void decode_standard(const AirPacket &packet, std::vector<std::string> &out) {
    const std::vector<uint8_t> &p = packet.bytes;
    uint8_t x = 0;
    for (unsigned i = 0; i < STANDARD_LEN - 1; i++) x ^= p[i];
    if ((uint8_t)(x + 0x55) != p[9]) return out.push_back(AIR_Skip(packet.us, "bad check"));
    if (p[5] == 0xAA && p[6] == 0xAA && p[7] == 0xAA && p[8] == 0) {
        char fields[64];
        snprintf(fields, sizeof(fields), "address=%02x%02x%02x%02x%02x channel=%u", p[4], p[3],
                 p[2], p[1], p[0], packet.channel);
        return out.push_back(AIR_Bind(packet.us, fields));
    }
    state.values = {signed_value(p[3]),  signed_value(p[1]),  throttle_value(p[0]),
                    signed_value(p[2]),  on_off(p[6] & 0x40), on_off(p[4] & 0x40),
                    on_off(p[4] & 0x80), on_off(p[7] & 0x80)};
    emit(packet.us, out);
}

void decode_x5c(const AirPacket &packet, std::vector<std::string> &out) {
    const std::vector<uint8_t> &p = packet.bytes;
    if (p[7] != 0xAE || p[8] != 0xA9) return out.push_back(AIR_Skip(packet.us, "not SymaX X5C"));
    if (p[14] == 0xC0 && p[15] == 0x17) {
        char fields[32];
        snprintf(fields, sizeof(fields), "x5c channel=%u", packet.channel);
        return out.push_back(AIR_Bind(packet.us, fields));
    }
    uint8_t sum = 0;
    for (unsigned i = 0; i < X5C_LEN - 1; i++) sum = (uint8_t)(sum + p[i]);
    if (sum != p[15]) return out.push_back(AIR_Skip(packet.us, "bad sum"));
    state.values = {
        signed_value(p[3]),   signed_value(p[2] ^ 0x80), throttle_value(p[0]), signed_value(p[1]),
        on_off(p[14] & 0x01), on_off(p[14] & 0x08),      on_off(p[14] & 0x10), -10000};
    emit(packet.us, out);
}

void decode(const AirPacket &packet, std::vector<std::string> &out) {
    if (packet.bytes.size() == STANDARD_LEN) return decode_standard(packet, out);
    if (packet.bytes.size() == X5C_LEN) return decode_x5c(packet, out);
    out.push_back(AIR_Skip(packet.us, "not 10 or 16 bytes"));
}

} // namespace

extern const AirDecoder SYMAX_DECODER = {"SymaX", "nrf24l01", start, decode};
