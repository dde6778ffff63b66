// Skyartec through the radio: data packets with their checks, a bind
// packet every twelve steps, the rhythm.
#include "protocol/cc2500_fixture.h"

namespace {

constexpr unsigned P_SKYARTEC = 17;

class Skyartec : public Cc2500Test {};

TEST_F(Skyartec, DataPacketsCarrySevenChannelsAndTheirChecks) {
    Channels[0] = 10000;
    Channels[1] = -10000;
    Channels[2] = 15000;
    Channels[6] = 2500;
    start(P_SKYARTEC);
    packets(2);
    // Packet 0 is a bind packet, so the data packet is at index 1. Each channel is a high byte
    // then a low byte, from byte 3 on: 640 + value * 640 / 10000, at most 1280. So 2500 gives 640
    // + 160 = 800, and 15000 gives the same 1280 as 10000.
    Bytes b = bytes(1);
    ASSERT_EQ(b.size(), 20u);
    EXPECT_EQ(b[0], 19);
    EXPECT_EQ(b[2], 1);
    const unsigned expected[7] = {1280, 0, 1280, 640, 640, 640, 800};
    uint8_t x16 = 0, x14 = 0, sum = 0;
    for (unsigned ch = 0; ch < 7; ch++)
        EXPECT_EQ(b[3 + 2 * ch] << 8 | b[4 + 2 * ch], (int)expected[ch]) << ch;
    // The checks cover different spans: byte 17 all seven channels, byte 18 the first six, byte 19
    // just the high bytes of those six, here 5 + 0 + 5 + 2 + 2 + 2 = 16.
    for (unsigned i = 3; i <= 16; i++) x16 ^= b[i];
    for (unsigned i = 3; i <= 14; i++) x14 ^= b[i];
    for (unsigned ch = 0; ch < 6; ch++) sum = (uint8_t)(sum + b[3 + 2 * ch]);
    EXPECT_EQ(b[17], x16);
    EXPECT_EQ(b[18], x14);
    EXPECT_EQ(b[19], sum);
}

TEST_F(Skyartec, ABindPacketEveryTwelveSteps) {
    start(P_SKYARTEC);
    packets(13);
    // Twelve steps send six packets, so packets 0, 6 and 12 are bind packets.
    for (size_t i = 0; i < 13; i++) EXPECT_EQ(bus.packets[i].len, i % 6 == 0 ? 12u : 20u) << i;
    Bytes bind = bytes(0);
    EXPECT_EQ(Bytes(bind.begin(), bind.begin() + 4), (Bytes{11, 0x7D, 1, 1}));
    EXPECT_EQ(bind[8] | bind[9], 0);
    EXPECT_EQ(bind[10], bind[5]); // id byte 2
    EXPECT_EQ(bytes(1)[1], bind[5]);
    uint8_t x = 0;
    for (unsigned i = 3; i <= 10; i++) x ^= bind[i];
    EXPECT_EQ(bind[11], x);
    for (unsigned i = 4; i < 8; i++) EXPECT_NE(bind[i], 0) << "a zero id byte takes the seed's";
}

TEST_F(Skyartec, APacketEverySixMilliseconds) {
    start(P_SKYARTEC);
    run_ms(11);
    // Counting from here keeps the start-up delay out of the result: 60 ms / 6 ms = 10.
    size_t n = bus.packets.size();
    run_ms(60);
    EXPECT_EQ(bus.packets.size() - n, 10u);
}

TEST_F(Skyartec, TheFixedIdMakesTheId) {
    Bytes ids[3];
    uint32_t fixed[3] = {5, 5, 6};
    for (unsigned k = 0; k < 3; k++) {
        Model.fixed_id = fixed[k];
        // Without this, packets[0] would still be the bind packet of the previous id.
        bus.clear();
        start(P_SKYARTEC);
        packets(1);
        ids[k] = Bytes(bus.packets[0].bytes + 4, bus.packets[0].bytes + 8);
    }
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_NE(ids[0], ids[2]);
}

TEST_F(Skyartec, Answers) {
    use(P_SKYARTEC);
    EXPECT_EQ(PROTOCOL_NumChannels(), 7u);
    EXPECT_EQ(PROTOCOL_GetOptions(), nullptr);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), -1);
}

} // namespace
