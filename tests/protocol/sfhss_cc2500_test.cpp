// S-FHSS through the radio: the id, the packet's bit layout, the hop
// sequence and rhythm, and the failsafe packets at the counter's end.
#include "protocol/cc2500_fixture.h"

namespace {

constexpr unsigned P_SFHSS = 18;

class Sfhss : public Cc2500Test {
protected:
    // The four 12-bit values, the hop channel, hop code and flags.
    struct Fields {
        unsigned x[4], hop, code, flags;
    };
    Fields fields(size_t i) const {
        const uint8_t *b = bus.packets.at(i).bytes;
        return {{(unsigned)((b[5] & 7) << 9 | b[6] << 1 | b[7] >> 7),
                 (unsigned)((b[7] & 0x7F) << 5 | b[8] >> 3),
                 (unsigned)((b[8] & 7) << 9 | b[9] << 1 | b[10] >> 7),
                 (unsigned)((b[10] & 0x7F) << 5 | b[11] >> 3)},
                (unsigned)(b[5] >> 3),
                (unsigned)((b[11] & 7) << 2 | b[12] >> 6),
                (unsigned)(b[12] & 0x3F)};
    }
};

TEST_F(Sfhss, TheIdNeverHasEightEqualBitsInARow) {
    for (uint32_t fixed : {0u, 1u, 2u, 0xFFFFFFFFu, 0x12345678u}) {
        Model.fixed_id = fixed;
        bus.clear();
        start(P_SFHSS);
        packets(1);
        unsigned id = (unsigned)(byte(0, 1) << 8 | byte(0, 2)), run = 1;
        for (unsigned bit = 1; bit < 16; bit++) {
            run = ((id >> bit) & 1) == ((id >> (bit - 1)) & 1) ? run + 1 : 1;
            EXPECT_LT(run, 8u) << std::hex << id;
        }
    }
}

TEST_F(Sfhss, ValuesScaleAndAlternateGroups) {
    Channels[0] = 10000;
    Channels[1] = -10000;
    Channels[2] = 20000;
    Channels[3] = -20000;
    Channels[4] = 5000;
    start(P_SFHSS);
    packets(4);
    Fields a = fields(0), b = fields(1), c = fields(2);
    EXPECT_EQ(a.x[0], 1110u);
    EXPECT_EQ(a.x[1], 1930u);
    EXPECT_EQ(a.x[2], 905u);  // limited
    EXPECT_EQ(a.x[3], 2135u); // limited
    EXPECT_EQ(a.flags, 2u);   // first of the hop, ordinary values, channels 1-4
    EXPECT_EQ(b.x[0], 1520u - 205);
    EXPECT_EQ(b.flags, 1u | 2u | 8u); // second, channels 5-8
    EXPECT_EQ(c.flags, 2u | 8u);      // the counter is odd now: channels 5-8 first
    EXPECT_EQ(byte(0, 0), 0x81);
    EXPECT_EQ(byte(0, 3) | byte(0, 4), 0);
    EXPECT_EQ(a.code, b.code);
    EXPECT_LT(a.code, 28u);
}

TEST_F(Sfhss, HopsFollowTheCodeTwoPacketsEach) {
    start(P_SFHSS);
    packets(40);
    unsigned code = fields(0).code, hop = 0;
    for (size_t i = 0; i < 40; i += 2) {
        EXPECT_EQ(fields(i).hop, hop) << i;
        EXPECT_EQ(fields(i + 1).hop, hop) << i;
        EXPECT_EQ(bus.packets[i].channel, hop * 6 + 16) << i;
        unsigned next = hop + code + 2;
        hop = next >= 31 ? next - 31 : next == 30 ? code + 1 : next;
    }
}

TEST_F(Sfhss, CalibratesThirtyChannelsThenHopsEvery6800Microseconds) {
    start(P_SFHSS);
    run_ms(2 + 30 * 2 - 1);
    EXPECT_EQ(frames({0x33}), 30u);
    EXPECT_TRUE(bus.packets.empty());
    run_ms(2);
    size_t n = bus.packets.size();
    EXPECT_GT(n, 0u);
    run_ms(68);
    EXPECT_EQ(bus.packets.size() - n, 20u);
}

TEST_F(Sfhss, FailsafeValuesNearTheCountersEnd) {
    Model.num_channels = 8;
    Model.limits[0].flags = CH_FAILSAFE_EN;
    Model.limits[0].failsafe = 50;
    Model.limits[5].flags = CH_FAILSAFE_EN;
    Model.limits[5].failsafe = -100;
    start(P_SFHSS);
    packets(2 * 1024 + 2);
    std::vector<size_t> failsafe;
    for (size_t i = 0; i < bus.packets.size(); i++)
        if (fields(i).flags & 4) failsafe.push_back(i);
    // Counters 1020...1023, the packets whose first bit matches the counter's.
    ASSERT_EQ(failsafe.size(), 4u);
    for (size_t i : failsafe) {
        Fields f = fields(i);
        EXPECT_EQ(f.flags & 2, 0u);
        if (f.flags & 8) {
            EXPECT_EQ(f.x[1], 3072u + 409); // channel 6 at -100 %
            EXPECT_EQ(f.x[0], 1024u);       // channel 5: no failsafe set
        } else {
            EXPECT_EQ(f.x[0], 3072u - 204);   // channel 1 at 50 %
            EXPECT_EQ(f.x[2], 1024u | 0x800); // marks values of channels 1-4
        }
    }
    // Counter 1020 on a second packet: neither ordinary nor failsafe values.
    EXPECT_EQ(fields(failsafe[0] - 1).flags & 6, 0u);
    EXPECT_EQ(fields(failsafe[0] - 2).flags & 6, 2u);
}

TEST_F(Sfhss, FrequencyOptionsAreWrittenWhenTheyChange) {
    start(P_SFHSS);
    packets(2);
    bus.clear();
    Model.proto_opts[0] = -4;
    Model.proto_opts[1] = 3;
    packets(4);
    EXPECT_EQ(frames({0x0C, 0xFC}), 1u);
    EXPECT_EQ(frames({0x0F, 0xC7}), 1u);
}

TEST_F(Sfhss, Answers) {
    use(P_SFHSS);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
    EXPECT_EQ(PROTOCOL_NumChannels(), 8u);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), -1);
}

} // namespace
