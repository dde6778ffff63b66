// WFLY through the radio: hop announcements and channel packets, their
// schedule and hops, the frequency trim, and the bind handshake.
#include <algorithm>
#include <cstring>

#include "protocol/packet_fixture.h"

namespace {

constexpr unsigned P_WFLY = 8;

class Wfly : public PacketTest {
protected:
    void SetUp() override {
        PacketTest::SetUp();
        Model.num_channels = 9;
    }
    // The last byte is the sum of the others.
    static bool summed(const Bytes &p) {
        if (p.empty()) return false;
        uint8_t s = 0;
        for (size_t i = 0; i + 1 < p.size(); i++) s = (uint8_t)(s + p[i]);
        return p[p.size() - 1] == s;
    }
    // Channel i of a channel packet, as a receiver unpacks it.
    static unsigned channel(const uint8_t *p, unsigned i) {
        unsigned v = 0, bit = 30 + 10 * i;
        for (unsigned k = 0; k < 10; k++, bit++) v |= (unsigned)(p[bit / 8] >> (bit % 8) & 1) << k;
        return v;
    }
};

TEST_F(Wfly, AHopAnnouncementEveryFourthPacketChannelsBetween) {
    start(P_WFLY);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    packets(9);
    Bytes a = bytes(0);
    ASSERT_EQ(a.size(), 11u);
    uint8_t c = a[6];
    EXPECT_TRUE(c >= 10 && c <= 24 && c % 3 != 0) << +c;
    EXPECT_EQ(Bytes(a.begin() + 2, a.end() - 1),
              (Bytes{0x70, 0x04, 0x00, 0x04, c, c, (uint8_t)(c + 30), (uint8_t)(c + 45)}));
    const uint8_t slots[] = {c, c, (uint8_t)(c + 30), (uint8_t)(c + 45)};
    for (size_t i = 0; i < 9; i++) {
        Bytes p = bytes(i);
        EXPECT_TRUE(summed(p)) << i;
        EXPECT_EQ(p[0], a[0]) << i; // the address
        EXPECT_EQ(p[1], a[1]) << i;
        EXPECT_EQ(bus.packets[i].channel, slots[i % 4]) << i;
        if (i % 4 == 0) continue;
        ASSERT_EQ(p.size(), 16u) << i; // nine channels
        EXPECT_EQ(p[2], 9 - 3);
        EXPECT_EQ(p[3] & 0x3F, i / 4);
    }
}

TEST_F(Wfly, ChannelsPackTenBitsFromBitSixOfByteThree) {
    struct Case {
        uint8_t channels;
        size_t len;
    } counts[] = {{2, 10}, {4, 10}, {6, 13}, {9, 16}};
    const struct {
        int32_t value;
        unsigned sent;
    } values[] = {{-15000, 0}, {-10000, 151}, {0, 499}, {10000, 847}, {15000, 1021}, {30000, 1023}};
    for (const Case &c : counts) {
        Model.num_channels = c.channels;
        for (const auto &v : values) {
            for (unsigned i = 0; i < 9; i++) Channels[i] = i % 2 ? -v.value : v.value;
            bus.clear();
            start(P_WFLY);
            packets(2);
            Bytes p = bytes(1);
            ASSERT_EQ(p.size(), c.len) << +c.channels;
            unsigned n = c.channels < 4 ? 4 : c.channels;
            EXPECT_EQ(p[2], n - 3);
            EXPECT_EQ(channel(bus.packets[1].bytes, 0), v.sent) << v.value;
            unsigned mirrored = channel(bus.packets[1].bytes, 1);
            int32_t expected = std::clamp(-v.value * 348 / 10000 + 499, 0, 1023);
            EXPECT_EQ(mirrored, (unsigned)expected);
            EXPECT_EQ(channel(bus.packets[1].bytes, n - 1), n % 2 ? v.sent : mirrored)
                << +c.channels;
        }
    }
}

TEST_F(Wfly, TheAddressIsHashedFromTheSerialNumberAndFixedId) {
    struct Case {
        uint32_t fixed_id;
        uint8_t a2, a3, bind_channel; // the bind channel: (address byte 1 AND 3) x 3 + 12
    } cases[] = {{0, 0x0E, 0xB3, 15}, {0x12345678, 0x2D, 0x75, 18}};
    for (const Case &c : cases) {
        Model.fixed_id = c.fixed_id;
        bus.clear();
        start(P_WFLY);
        PROTOCOL_Bind();
        packets(1);
        const uint8_t *p = bus.packets[0].bytes;
        EXPECT_EQ(p[5], c.a2) << c.fixed_id;
        EXPECT_EQ(p[6], c.a3) << c.fixed_id;
        EXPECT_EQ(p[7], c.bind_channel) << c.fixed_id;
    }
}

TEST_F(Wfly, FourPacketsIn5371Us) {
    start(P_WFLY);
    run_ms(51); // the first at 50 ms
    EXPECT_EQ(bus.packets.size(), 1u);
    run_ms(53); // 10 × 5.371 ms: 40 more by 103.7 ms
    EXPECT_EQ(bus.packets.size(), 41u);
}

TEST_F(Wfly, FreqFineTrimsTheBaseValue) {
    for (int16_t fine : {int16_t(0), int16_t(-300), int16_t(300)}) {
        Model.proto_opts[0] = fine;
        bus.clear();
        start(P_WFLY);
        unsigned v = (unsigned)(1365 + fine);
        EXPECT_EQ(writes(0x1B), (Bytes{(uint8_t)v})) << fine;
        EXPECT_EQ(writes(0x1C), (Bytes{(uint8_t)(v >> 8)})) << fine;
    }
}

TEST_F(Wfly, BindingTradesPacketsUntilTheReceiverIsBound) {
    start(P_WFLY);
    packets(1);
    uint8_t a2 = bus.packets[0].bytes[0], a3 = bus.packets[0].bytes[1];
    PROTOCOL_Bind();
    EXPECT_NE(PROTOCOL_Binding(), 0);
    bus.clear();
    packets(1);
    Bytes bind = bytes(0);
    ASSERT_EQ(bind.size(), 16u);
    EXPECT_EQ(bus.packets[0].channel, 9);
    EXPECT_EQ(Bytes(bind.begin(), bind.begin() + 5), (Bytes{0x1C, 0xA7, 0x60, 0x04, 0x04}));
    EXPECT_EQ(bind[5], a2);
    EXPECT_EQ(bind[6], a3);
    EXPECT_EQ(Bytes(bind.begin() + 8, bind.end() - 1),
              (Bytes{0xC5, 0x40, 0x8A, 0x37, 0xE0, 0xE8, 0x03}));
    EXPECT_TRUE(summed(bind));
    // No answer: ten extensions of the window, a receiver reset, again.
    packets(1);
    EXPECT_EQ(bytes(1), bind);
    // A good answer that is not yet "bound" is sent back; one with byte 2
    // = 100 ends binding. A long one and a bad sum are ignored.
    uint8_t step[16], done[16], bad_sum[16], longer[17] = {};
    memcpy(step, bus.packets[0].bytes, 16);
    step[13] ^= 0x55, step[14] ^= 0x0F; // two bytes differ: still ten equal
    step[15] = 0;
    for (size_t i = 0; i < 15; i++) step[15] = (uint8_t)(step[15] + step[i]);
    memcpy(done, step, 16);
    done[2] = 100;
    done[15] = (uint8_t)(step[15] - step[2] + 100);
    memcpy(bad_sum, step, 16);
    bad_sum[15] ^= 1;
    memcpy(longer, step, 16);
    ASSERT_TRUE(RADIOSIM_Queue(SIM_CYRF6936, bad_sum, 16));
    ASSERT_TRUE(RADIOSIM_Queue(SIM_CYRF6936, longer, 17));
    ASSERT_TRUE(RADIOSIM_Queue(SIM_CYRF6936, step, 16));
    ASSERT_TRUE(RADIOSIM_Queue(SIM_CYRF6936, done, 16));
    bus.clear();
    packets(4);
    EXPECT_EQ(bytes(0), bind);                   // after the bad sum
    EXPECT_EQ(bytes(1), bind);                   // after the long one
    EXPECT_EQ(bytes(2), Bytes(step, step + 16)); // the answer sent back
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(bus.packets[3].channel, bus.packets[3].bytes[6]); // data: the announcement's hop
}

TEST_F(Wfly, BindingEndsAfter1500Packets) {
    start(P_WFLY);
    PROTOCOL_Bind();
    bus.clear();
    for (int ms = 0; ms < 20000 && PROTOCOL_Binding(); ms++) run_ms(1);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(bus.packets.size(), 1500u);
}

} // namespace
