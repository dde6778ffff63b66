// DAVE through the radio: hop channels, bind, data and failsafe packets as
// the chip receives them, and telemetry decoded from injected replies.
#include <cstdlib>
#include <cstring>

#include "protocol/packet_fixture.h"

namespace {

// The chip model's manufacturer id, which scrambles every data packet.
constexpr uint8_t MFG[4] = {0x4E, 0x1B, 0x9C, 0x37};
constexpr uint32_t FIXED_ID = 0x123456;
// Derived from channels 4, 8, 12 and the whole manufacturer id, mod 1000000.
constexpr uint32_t DERIVED_ID = 220997;

Bytes unscrambled(const SimPacket &p) {
    Bytes b(p.bytes, p.bytes + p.len);
    for (size_t k = 1; k < b.size(); k++) b[k] ^= MFG[(k - 1) % 4];
    return b;
}

class Dave : public PacketTest {
protected:
    void SetUp() override {
        PacketTest::SetUp(); // 2.4 ms a packet
        Model.num_channels = 8;
    }
    std::vector<uint8_t> kinds(size_t from = 0) {
        std::vector<uint8_t> k;
        for (size_t i = from; i < bus.packets.size(); i++) k.push_back(bus.packets[i].bytes[0]);
        return k;
    }
    // A reply as the receiver sends it: scrambled, with the id in 13...15.
    void reply(std::initializer_list<uint8_t> head, uint32_t id, unsigned len = 16) {
        uint8_t p[32] = {};
        size_t i = 0;
        for (uint8_t b : head) p[i++] = b;
        p[13] = (uint8_t)id, p[14] = (uint8_t)(id >> 8), p[15] = (uint8_t)(id >> 16);
        for (unsigned k = 1; k < 16; k++) p[k] ^= MFG[(k - 1) % 4];
        ASSERT_TRUE(RADIOSIM_Queue(SIM_CYRF6936, p, len));
    }
};

TEST_F(Dave, HopsOverThreeQuietChannelsEveryFourthPacket) {
    Model.fixed_id = FIXED_ID;
    start(P_DAVE);
    packets(13);
    const uint8_t expected[13] = {4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 4};
    for (size_t i = 0; i < 13; i++) {
        const SimPacket &p = bus.packets[i];
        EXPECT_EQ(p.channel, expected[i]) << i;
        Bytes b = unscrambled(p);
        // The two channels after the current one.
        EXPECT_EQ(b[11], expected[i] == 12 ? 4 : expected[i] + 4) << i;
        EXPECT_EQ(b[12], expected[i] == 4 ? 12 : expected[i] == 8 ? 4 : 8) << i;
        EXPECT_EQ(b[10] & 0x03, 3 - i % 4) << i;
    }
    EXPECT_EQ(PROTOCOL_CurrentID(), FIXED_ID);
}

TEST_F(Dave, DataPacketsCarryFourChannelsScaledAndSigned) {
    Model.fixed_id = FIXED_ID;
    Channels[0] = -10000;
    Channels[1] = 15000;
    start(P_DAVE);
    packets(1);
    const SimPacket &p = bus.packets[0];
    EXPECT_EQ(Bytes(p.bytes, p.bytes + p.len),
              (Bytes{0x8B, 0x0E, 0x1D, 0xFC, 0x3E, 0x4E, 0x1B, 0x9C, 0x37, 0xC5, 0x98, 0x94, 0x3B,
                     0x18, 0x2F, 0x8E}));
}

TEST_F(Dave, ChannelCountsRoundUpToGroupsOfFour) {
    struct Case {
        uint8_t channels;
        std::vector<uint8_t> cycle; // the bound cycle twice over, from state 3
    } cases[] = {
        {5, {0x8B, 0x8C, 0x8B, 0x8C, 0x8B, 0x8C, 0x8B, 0x8C, 0x8B, 0x87,
             0x8C, 0x8B, 0x8C, 0x8B, 0x8C, 0x8B, 0x8C, 0x8B, 0x8C, 0x87}},
        {10, {0xCB, 0xCC, 0xCD, 0xCB, 0xCC, 0xCD, 0xCB, 0xCC, 0xCD, 0xC7,
              0xCB, 0xCC, 0xCD, 0xCB, 0xCC, 0xCD, 0xCB, 0xCC, 0xCD, 0xC8}},
        {200, {0xCB, 0xCC, 0xCD, 0xCB, 0xCC, 0xCD, 0xCB, 0xCC, 0xCD, 0xC7,
               0xCB, 0xCC, 0xCD, 0xCB, 0xCC, 0xCD, 0xCB, 0xCC, 0xCD, 0xC8}},
    };
    Model.fixed_id = FIXED_ID;
    for (const Case &c : cases) {
        Model.num_channels = c.channels;
        bus.clear();
        start(P_DAVE);
        packets(20);
        EXPECT_EQ(kinds(), c.cycle) << (int)c.channels;
    }
}

TEST_F(Dave, FailsafePacketsCarryTheEnabledValues) {
    Model.fixed_id = FIXED_ID;
    Model.num_channels = 3;
    Model.limits[0].flags = CH_FAILSAFE_EN;
    Model.limits[0].failsafe = -100;
    Model.limits[2].flags = CH_FAILSAFE_EN;
    Model.limits[2].failsafe = 25;
    Model.limits[5].flags = CH_FAILSAFE_EN; // not a channel of this model
    Model.limits[5].failsafe = 50;
    start(P_DAVE);
    packets(10);
    Bytes b = unscrambled(bus.packets[9]);
    EXPECT_EQ(b[0], 0x47);
    EXPECT_EQ(Bytes(b.begin() + 1, b.begin() + 10), (Bytes{0x9C, 0, 25, 0, 0, 0, 0, 0, 0xA0}));
}

TEST_F(Dave, AnUnboundStartSendsBindAndDataPairsThenBinds) {
    start(P_DAVE);
    EXPECT_NE(PROTOCOL_Binding(), 0);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
    packets(6);
    EXPECT_EQ(kinds(), (std::vector<uint8_t>{0x8A, 0x8B, 0x8A, 0x8C, 0x8B, 0x8C}));
    const SimPacket &bind = bus.packets[0]; // sent as it is, without scrambling
    EXPECT_EQ(Bytes(bind.bytes, bind.bytes + bind.len),
              (Bytes{0x8A, 3, 0, 4, 8, 12, 0x4E, 0x1B, 0x9C, 0x37, 0x03, 8, 12, 0x45 ^ 0x4E,
                     0x5F ^ 0x1B, 0x03 ^ 0x9C}));
    EXPECT_EQ(PROTOCOL_Binding(), 0); // four packets, then the dialog may close
    EXPECT_EQ(PROTOCOL_CurrentID(), DERIVED_ID);
    EXPECT_EQ(unscrambled(bus.packets[5])[10] & 0xC0, 0); // a derived id is not marked bound
}

TEST_F(Dave, ABindRequestMarksTheNextFourDataPackets) {
    Model.fixed_id = FIXED_ID;
    start(P_DAVE);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    packets(2);
    PROTOCOL_Bind();
    EXPECT_NE(PROTOCOL_Binding(), 0);
    packets(6);
    std::vector<uint8_t> marks;
    for (size_t i = 2; i < 8; i++) marks.push_back(unscrambled(bus.packets[i])[10] & 0xC0);
    EXPECT_EQ(marks, (std::vector<uint8_t>{0xC0, 0xC0, 0xC0, 0xC0, 0x80, 0x80}));
    EXPECT_EQ(PROTOCOL_Binding(), 0);
}

TEST_F(Dave, DelaysCountAsMillisecondsByDefault) {
    CLOCK_SetProtocolMicroseconds(false);
    Model.fixed_id = FIXED_ID;
    start(P_DAVE);
    run_ms(2400 * 3 + 10);
    EXPECT_EQ(bus.packets.size(), 3u);
}

TEST_F(Dave, TelemetryRepliesAreStoredAndMarked) {
    Model.fixed_id = FIXED_ID;
    start(P_DAVE);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 1);
    EXPECT_EQ(TELEMETRY_Type(), TELEM_DAVE);
    reply({'0', 50, 0, 60, 0, 0, 0, 10, 0, 20}, FIXED_ID);
    packets(3); // the window after the second packet takes it
    EXPECT_EQ(Telemetry.value[1], 50);
    EXPECT_EQ(Telemetry.value[2], 60);
    EXPECT_EQ(Telemetry.value[3], 0);
    EXPECT_EQ(Telemetry.value[8], 1200);
    EXPECT_EQ(Telemetry.value[9], 2400);
    EXPECT_TRUE(updated(1) && updated(2) && updated(8) && updated(9));
    EXPECT_FALSE(updated(3)); // its byte was 0
}

TEST_F(Dave, EachReplyKindFillsItsValues) {
    Model.fixed_id = FIXED_ID;
    start(P_DAVE);
    reply({'1', 25, 0xFF, 30, 40}, FIXED_ID);
    reply({'2', '1', '2', '3', '4', '5', '.', '6', '7', '8', '9', 'W'}, FIXED_ID);
    reply({'3', '4', '7', '1', '1', '.', '0', '5', '0', '0', 'S'}, FIXED_ID);
    reply({'4', '1', '2', '.', '5'}, FIXED_ID);
    reply({'5', 0, 0, 0, 0, 0, 0, '3', '.', '2', '5'}, FIXED_ID);
    reply({'6', '1', '2', '3', '4', '5', '6', '0', '7', '0', '8', '2', '6'}, FIXED_ID);
    packets(12);
    EXPECT_EQ(Telemetry.value[4], 25);
    EXPECT_EQ(Telemetry.value[5], 255);
    EXPECT_TRUE(updated(4));
    EXPECT_FALSE(updated(5)); // 0xFF: no reading
    EXPECT_EQ(Telemetry.longitude, -(123 * 3600000 + 45 * 60000 + 6789 * 6));
    EXPECT_EQ(Telemetry.latitude, -(47 * 3600000 + 11 * 60000 + 500 * 6));
    EXPECT_EQ(Telemetry.altitude, 12500);
    EXPECT_EQ(Telemetry.velocity, 3250);
    EXPECT_EQ(Telemetry.time, 56u | 34u << 6 | 12u << 12 | 7u << 17 | 8u << 22 | 26u << 26);
    EXPECT_TRUE(updated(TELEM_GPS_LONG) && updated(TELEM_GPS_TIME));
}

// The X350 sends its positions in degrees with six decimals: the first
// two where others send minutes, the other four as the minute fraction.
TEST_F(Dave, X350PositionsAreDecimalDegrees) {
    Model.fixed_id = FIXED_ID;
    Model.proto_opts[0] = 1; // X350
    start(P_DAVE);
    reply({'2', '1', '2', '3', '4', '5', '.', '6', '7', '8', '9', 'W'}, FIXED_ID);
    reply({'3', '4', '7', '1', '1', '.', '0', '5', '0', '0', 'N'}, FIXED_ID);
    packets(6);
    EXPECT_EQ(Telemetry.longitude, -(123 * 3600000 + 45 * 36000 + 6789 * 36 / 10));
    EXPECT_EQ(Telemetry.latitude, 47 * 3600000 + 11 * 36000 + 500 * 36 / 10);
    EXPECT_TRUE(updated(TELEM_GPS_LONG) && updated(TELEM_GPS_LAT));
}

// The CRC seed of every send, followed through the chip's registers.
struct SeedWatch {
    uint16_t seed;
    std::vector<std::pair<uint8_t, uint16_t>> sent; // packet kind, seed
};
SeedWatch watch;

void watch_frame(unsigned chip, const uint8_t *bytes, unsigned len) {
    if (chip != SIM_CYRF6936 || len != 2) return;
    if (bytes[0] == (0x15 | 0x80)) watch.seed = (uint16_t)((watch.seed & 0xFF00) | bytes[1]);
    if (bytes[0] == (0x16 | 0x80)) watch.seed = (uint16_t)((watch.seed & 0x00FF) | bytes[1] << 8);
}
void watch_packet(const SimPacket &p) {
    if (p.chip == SIM_CYRF6936) watch.sent.push_back({p.bytes[0], watch.seed});
}
const SimObserver seed_observer = {watch_frame, watch_packet};

// Bound frames go out under a seed made of the manufacturer id:
// (0x9C + (0x1B >> 6) + 0x4E) AND 0xFF = 0xEA, in both bytes; the bind
// phase under seed 0.
constexpr uint16_t BOUND_SEED = 0xEAEA;

TEST_F(Dave, BoundFramesCarryTheCrcSeedOfTheManufacturerId) {
    constexpr uint16_t B = BOUND_SEED;
    const struct {
        const char *what;
        uint32_t id;
        std::vector<uint16_t> seeds; // of the first 12 packets
    } cases[] = {
        {"fixed id", FIXED_ID, {B, B, B, B, B, B, B, B, B, B, B, B}},
        {"bound at the start", 0, {0, 0, 0, 0, B, B, B, B, B, B, B, B}}, // bind/data pairs first
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        watch = {};
        RADIOSIM_Attach(true, &seed_observer);
        Model.fixed_id = c.id;
        start(P_DAVE);
        for (int ms = 0; ms < 1000 && watch.sent.size() < 12; ms++) run_ms(1);
        ASSERT_GE(watch.sent.size(), 12u);
        std::vector<uint16_t> seeds;
        for (size_t i = 0; i < 12; i++) seeds.push_back(watch.sent[i].second);
        EXPECT_EQ(seeds, c.seeds);
    }
}

TEST_F(Dave, RepliesOfAnotherIdKindOrLengthAreIgnored) {
    Model.fixed_id = FIXED_ID;
    start(P_DAVE);
    reply({'0', 50}, FIXED_ID + 1);
    reply({'@', 50}, FIXED_ID);
    reply({'0', 50}, FIXED_ID, 15);
    reply({'0', 50}, FIXED_ID, 17);
    packets(8);
    EXPECT_EQ(Telemetry.value[1], 0);
    EXPECT_EQ(RADIOSIM_Queued(SIM_CYRF6936), 0u);
}

TEST_F(Dave, DigitsOutsideTheirRangeStayWithinTheValues) {
    Model.fixed_id = FIXED_ID;
    Model.proto_opts[0] = 1; // X350
    start(P_DAVE);
    reply({'2', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, FIXED_ID);
    reply({'4', '9', '9', '9', '9', '9', '.', '9', '9', '9', '9'}, FIXED_ID);
    reply({'6', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, FIXED_ID);
    packets(8);
    EXPECT_EQ(Telemetry.altitude, 99999999); // seven characters: "99999.9"
}

TEST_F(Dave, WithNoReceiverTheTelemetryIsMadeUp) {
    bus.attach(false); // the echo bus of this target
    Model.fixed_id = FIXED_ID;
    start(P_DAVE);
    packets(3);
    EXPECT_EQ(Telemetry.updated[0], 0xFFu);
}

// Made-up values stay where real ones can be: on the earth, below 3000 m
// and 200 km/h, at a valid time; and every kind comes in a while.
TEST_F(Dave, MadeUpTelemetryStaysInsideRealRanges) {
    bus.attach(false);
    Model.fixed_id = FIXED_ID;
    start(P_DAVE);
    constexpr int32_t DEGREE = 3600000;
    bool lat = false, lon = false, alt = false, speed = false, time = false;
    for (int i = 0; i < 400; i++) {
        packets(1);
        const uint32_t t = Telemetry.time;
        ASSERT_LE(std::abs(Telemetry.latitude), 90 * DEGREE) << i;
        ASSERT_LE(std::abs(Telemetry.longitude), 180 * DEGREE) << i;
        ASSERT_TRUE(Telemetry.altitude >= 0 && Telemetry.altitude < 3000000) << i;
        ASSERT_TRUE(Telemetry.velocity >= 0 && Telemetry.velocity < 200000) << i;
        ASSERT_TRUE(t == 0 ||
                    ((t & 0x3F) < 60 && (t >> 6 & 0x3F) < 60 && (t >> 12 & 0x1F) < 24 &&
                     (t >> 17 & 0x1F) >= 1 && (t >> 22 & 0x0F) >= 1 && (t >> 22 & 0x0F) <= 12))
            << i << ": " << t;
        lat |= Telemetry.latitude != 0, lon |= Telemetry.longitude != 0;
        alt |= Telemetry.altitude != 0, speed |= Telemetry.velocity != 0, time |= t != 0;
    }
    EXPECT_TRUE(lat && lon && alt && speed && time);
}

TEST_F(Dave, TelemetryOffUsesThePlainCallback) {
    Model.fixed_id = FIXED_ID;
    Model.proto_opts[0] = 2;
    start(P_DAVE);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 0);
    reply({'0', 50}, FIXED_ID);
    packets(8);
    EXPECT_EQ(RADIOSIM_Queued(SIM_CYRF6936), 1u); // never listened
    EXPECT_EQ(bus.packets[4].channel, 8);
}

} // namespace
