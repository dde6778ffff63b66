// Frsky-V8 through the radio: data packets in two halves with the CRC-8
// the id starts, their hop sequence and rhythm, and the bind packets.
#include "protocol/cc2500_fixture.h"

namespace {

constexpr unsigned P_FRSKY_V8 = 15;

// CRC-8 with polynomial 0x07, most significant bit first. The start value is a parameter because
// data packets take it from data_start() and bind packets use 0x93. From 0, the single byte 0x01
// gives 0x07.
uint8_t crc8(uint8_t crc, const uint8_t *p, size_t n) {
    for (size_t i = 0; i < n; i++) {
        crc ^= p[i];
        for (int b = 0; b < 8; b++) crc = (uint8_t)(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

// The chosen reading of the data CRC's start: the reflected CRC-8 with
// constant 0x83 over id low, id high, from 107 bit-reversed (0xD6).
uint8_t data_start(uint16_t id) {
    uint8_t crc = 0xD6;
    for (uint8_t byte : {(uint8_t)id, (uint8_t)(id >> 8)}) {
        crc ^= byte;
        // Least significant bit first, the opposite direction to crc8(), yet the result goes into
        // crc8() as it is, with no bit reversal between.
        for (int b = 0; b < 8; b++) crc = (uint8_t)(crc & 1 ? (crc >> 1) ^ 0x83 : crc >> 1);
    }
    return crc;
}

class FrskyV8 : public Cc2500Test {
protected:
    // Value k of packet i, low byte first: k = 0 to 3 covers bytes 6 to 13, just before the CRC in
    // byte 14.
    unsigned value(size_t i, unsigned k) const {
        return (unsigned)(byte(i, 6 + 2 * k) | byte(i, 7 + 2 * k) << 8);
    }
};

TEST_F(FrskyV8, DataPacketsCarryFourChannelsAndTheIdsCrc) {
    Model.num_channels = 6;
    Channels[0] = -10000;
    Channels[4] = 10000;
    start(P_FRSKY_V8);
    packets(4);
    uint16_t id = (uint16_t)(byte(0, 1) | byte(0, 2) << 8);
    EXPECT_LT(id, 0x8000);
    // Byte 5 tells the halves apart: 0x0F comes with channels 1-4, 0xF0 with channels 5-8.
    const uint8_t groups[4] = {0x0F, 0xF0, 0x0F, 0xF0};
    for (size_t i = 0; i < 4; i++) {
        const SimPacket &p = bus.packets[i];
        ASSERT_EQ(p.len, 15u);
        EXPECT_EQ(p.bytes[0], 0x0E);
        EXPECT_EQ(p.bytes[5], groups[i]);
        // The CRC covers the length byte too, and its start depends on the id read from the same
        // packet.
        EXPECT_EQ(crc8(data_start(id), p.bytes, 14), p.bytes[14]) << i;
    }
    EXPECT_EQ(value(0, 0), 1650u);
    EXPECT_EQ(value(0, 1), 2250u);
    EXPECT_EQ(value(1, 0), 2850u);
    // 0x08CA is 2250, the same value that a centred channel has.
    EXPECT_EQ(value(1, 2), 0x08CAu); // channel 7: absent
}

TEST_F(FrskyV8, HopsFollowTheSeedSequence) {
    start(P_FRSKY_V8);
    packets(20);
    uint32_t seed = 1;
    for (size_t i = 0; i < 20; i++) {
        // The seed steps before use, so packet 0 carries 170, not 1. Its channel is 170 % 50 * 5 +
        // 6 = 106. The largest product, 30322 * 170, fits 32 bits.
        seed = seed * 170 % 30323;
        EXPECT_EQ(byte(i, 3) | byte(i, 4) << 8, (int)seed) << i;
        EXPECT_EQ(bus.packets[i].channel, (seed & 0xFF) % 50 * 5 + 6) << i;
    }
}

TEST_F(FrskyV8, DataPacketsGo9006MicrosecondsApart) {
    start(P_FRSKY_V8);
    run_ms(1);
    size_t n = bus.packets.size();
    // The window is 91 ms. Ten gaps take 90.06 ms and eleven 99.066 ms, so a window that opens
    // soon after a packet holds ten.
    run_ms(9006 * 10 / 1000 + 1);
    EXPECT_EQ(bus.packets.size() - n, 10u);
}

TEST_F(FrskyV8, BindingSendsTwoHundredBindPackets) {
    start(P_FRSKY_V8);
    PROTOCOL_Bind();
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    bus.clear();
    packets(201);
    for (size_t i = 0; i < 200; i++) {
        const SimPacket &p = bus.packets[i];
        // Ten packets list all fifty hop channels, five in each, and the list goes round twenty
        // times. Packet 1 has k = 5 and channels 31, 36, 41, 46 and 51.
        unsigned k = (unsigned)(i % 10) * 5;
        const uint8_t head[11] = {0x0E,
                                  0x03,
                                  0x01,
                                  p.bytes[3],
                                  p.bytes[4],
                                  (uint8_t)k,
                                  (uint8_t)(k * 5 + 6),
                                  (uint8_t)(k * 5 + 11),
                                  (uint8_t)(k * 5 + 16),
                                  (uint8_t)(k * 5 + 21),
                                  (uint8_t)(k * 5 + 26)};
        ASSERT_EQ(memcmp(p.bytes, head, 11), 0) << i;
        EXPECT_EQ(p.bytes[11] | p.bytes[12] | p.bytes[13], 0) << i;
        EXPECT_EQ(crc8(0x93, p.bytes, 14), p.bytes[14]) << i;
        EXPECT_EQ(p.channel, 0u);
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // The packet after the last bind packet is data again, beginning with the first half.
    EXPECT_EQ(byte(200, 5), 0x0F);
}

TEST_F(FrskyV8, Answers) {
    use(P_FRSKY_V8);
    EXPECT_EQ(PROTOCOL_NumChannels(), 8u);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), -1);
}

} // namespace
