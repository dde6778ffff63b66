// WK2801, WK2601 and WK2401 through the radio: ids, bind packets, check
// bytes, hops, the WK2801 beacon, channel scaling and the WK2601 modes.
#include <cstdlib>

#include "platform/emulator.h"
#include "protocol/packet_fixture.h"

namespace {

constexpr unsigned P_WK2801 = 2, P_WK2601 = 3, P_WK2401 = 4;
// From hop channels 4, 8, 12 and the chip model's bytes 4E 1B 9C 37 62 D5.
constexpr uint32_t CHIP_ID = 0x7D7145;

class Wk : public PacketTest {
protected:
    void SetUp() override {
        PacketTest::SetUp();
        Model.num_channels = 8;
    }
    // The check bytes a receiver expects with the seed.
    static bool checked(const Bytes &p, uint8_t seed) {
        uint8_t x = seed, sum = seed;
        for (unsigned i = 0; i < 14; i++) x ^= p[i], sum = (uint8_t)(sum + p[i]);
        return p[14] == x && p[15] == sum;
    }
    // The 16-bit word of bytes 4 (high) and 9 (low).
    uint16_t spread(size_t i) const {
        return (uint16_t)(bus.packets[i].bytes[4] << 8 | bus.packets[i].bytes[9]);
    }
};

TEST_F(Wk, BindPacketsCarryTheHopsAndId) {
    struct Case {
        unsigned protocol;
        Bytes expected;
    } cases[] = {
        {P_WK2801, {0xC5, 0x34, 4, 8, 0x60, 12, 0xFF, 0, 0, 0x32, 0x45, 0x71, 0xD0, 0x00}},
        {P_WK2601, {0xB9, 0x45, 4, 8, 0xB0, 12, 0xFF, 0, 0, 0x32, 0x45, 0x71, 0xD0, 0xF1}},
        {P_WK2401, {0xA5, 0x23, 4, 8, 0xD0, 12, 0xFF, 0, 0, 0x32, 0x14, 0x71, 0xD0, 0xF0}},
    };
    const uint8_t seeds[] = {0x25, 0x3A, 0x00};
    for (const Case &c : cases) {
        bus.clear();
        start(c.protocol);
        EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
        EXPECT_NE(PROTOCOL_Binding(), 0);
        packets(1);
        Bytes b = bytes(0);
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 14), c.expected) << c.protocol;
        EXPECT_TRUE(checked(b, seeds[c.protocol - P_WK2801])) << c.protocol;
        EXPECT_EQ(PROTOCOL_CurrentID(), 0u);
    }
}

TEST_F(Wk, ChecksOverZeroBytesAreTheSeed) {
    // WK2801 data at centre: every channel byte 0, no sign bits.
    start(P_WK2801);
    packets(2);
    Bytes b = bytes(1);
    for (unsigned i = 0; i < 10; i++) EXPECT_EQ(b[i], 0) << i;
    EXPECT_TRUE(checked(b, 0x25));
    Bytes zeros(16, 0);
    zeros[14] = zeros[15] = 0x25;
    EXPECT_TRUE(checked(zeros, 0x25));
}

TEST_F(Wk, AFixedIdIsSpreadAndWk2801StartsBound) {
    Model.fixed_id = 0x12345;
    start(P_WK2801);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    packets(1);
    Bytes b = bytes(0);
    uint32_t id = (uint32_t)(b[10] | b[11] << 8) | (uint32_t)(b[12] & 0xF0) << 12;
    EXPECT_EQ(id, 0x48C45u & 0xFFFFF);
    EXPECT_EQ(b[12] & 0x0F, 0);    // the first packet's number
    EXPECT_TRUE(checked(b, 0x25)); // a data packet, no bind packet first
}

TEST_F(Wk, PacketsEvery2800UsHopAfterEveryFourth) {
    start(P_WK2601);
    run_ms(3); // the first packet at 2.8 ms
    size_t first = bus.packets.size();
    run_ms(28);
    EXPECT_EQ(bus.packets.size() - first, 10u);
    packets(3);
    const uint8_t hops[13] = {4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 4};
    for (size_t i = 0; i < 13; i++) {
        EXPECT_EQ(bus.packets[i].channel, hops[i]) << i;
        EXPECT_EQ(bus.packets[i].bytes[12] & 0x0F, i % 12) << i;
    }
}

TEST_F(Wk, BindingEndsAfterItsPacketsOrWhenASticksMoves) {
    start(P_WK2401);
    packets(4);
    EXPECT_EQ(bus.packets[2].bytes[0], 0xA5); // three bind packets
    EXPECT_NE(bus.packets[3].bytes[0], 0xA5);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    bus.clear();
    start(P_WK2401);
    EMU_HostKey(true, "e", 'e', false); // 20 % and 20 %: past the threshold
    EMU_HostKey(false, "e", 'e', false);
    EMU_HostKey(true, "r", 'r', false);
    EMU_HostKey(false, "r", 'r', false);
    packets(2);
    EXPECT_EQ(bus.packets[0].bytes[0], 0xA5);
    EXPECT_NE(bus.packets[1].bytes[0], 0xA5);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
}

TEST_F(Wk, Wk2801SendsABeaconAfterSevenDataPackets) {
    Model.limits[2].flags = CH_FAILSAFE_EN; // channel 3, first of the first beacon's order
    Model.limits[2].failsafe = -100;
    Model.limits[3].flags = CH_FAILSAFE_EN; // channel 4, fourth
    Model.limits[3].failsafe = 100;
    Model.limits[4].flags = CH_FAILSAFE_EN; // channel 5, first of the second order
    Model.limits[4].failsafe = 50;
    start(P_WK2801);
    packets(17);
    // Bind, seven data packets, beacon, seven data packets, beacon.
    EXPECT_EQ(bus.packets[0].bytes[0], 0xC5);
    for (size_t beacon : {8u, 16u}) {
        Bytes b = bytes(beacon);
        EXPECT_TRUE(checked(b, 0x1C)) << beacon;
        EXPECT_EQ(Bytes(b.begin() + 6, b.begin() + 10), (Bytes{4, 8, 12, 0x99})) << beacon;
    }
    // The first beacon toggles to the order 5 6 7 8, the second to 3 2 1 4.
    EXPECT_EQ(Bytes(bus.packets[8].bytes, bus.packets[8].bytes + 6),
              (Bytes{0x01, 178, 0, 0, 0x40, 0}));
    EXPECT_EQ(Bytes(bus.packets[16].bytes, bus.packets[16].bytes + 6),
              (Bytes{0x09, 28, 0, 0, 0x00, 228}));
    for (size_t i = 1; i < 8; i++) EXPECT_TRUE(checked(bytes(i), 0x25)) << i;
}

TEST_F(Wk, ABindRequestOfAFixedIdWk2801IsAnnouncedByTheBeacon) {
    Model.fixed_id = 0x12345;
    start(P_WK2801);
    packets(1);
    PROTOCOL_Bind();
    EXPECT_NE(PROTOCOL_Binding(), 0);
    packets(16);
    EXPECT_EQ(bus.packets[7].bytes[9], 0xE4); // the beacon while binding
    EXPECT_EQ(bus.packets[15].bytes[9], 0x1B);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // The others bind only at start.
    use(P_WK2601);
    PROTOCOL_Init(1);
    run_ms(20);
    PROTOCOL_Bind();
    EXPECT_EQ(PROTOCOL_Binding(), 0);
}

TEST_F(Wk, ChannelScaling) {
    struct Case {
        int32_t value;
        int32_t wk2801;              // signed magnitude on the 400 scale
        unsigned wk2401_h, wk2401_l; // H and L of channel 1
    } cases[] = {
        {-15000, -600, 1, 1},        {-10000, -400, 1, 512},   {0, 0, 512, 512},
        {10000, 400, 1024 - 1, 512}, {12500, 500, 1023, 1023}, {15000, 600, 1023, 1023},
    };
    Model.fixed_id = 0x12345;
    for (const Case &c : cases) {
        for (unsigned i = 0; i < 8; i++) Channels[i] = c.value;
        bus.clear();
        start(P_WK2801);
        packets(1);
        const uint8_t *p = bus.packets[0].bytes;
        unsigned top = spread(0);
        for (unsigned i = 0; i < 8; i++) {
            int32_t a = (int32_t)(p[i < 4 ? i : i + 1] | ((top >> (14 - 2 * i)) & 3) << 8);
            EXPECT_EQ((p[13] >> i & 1) ? -a : a, c.wk2801) << c.value << " ch " << i + 1;
        }
    }
    for (const Case &c : cases) {
        Channels[0] = c.value;
        bus.clear();
        start(P_WK2401);
        packets(4);
        const uint8_t *p = bus.packets[3].bytes;
        unsigned high = spread(3);
        unsigned H = p[0] | ((high >> 14) & 3) << 8, L = p[1] | ((high >> 12) & 3) << 8;
        EXPECT_EQ(H, c.wk2401_h) << c.value;
        EXPECT_EQ(L, c.wk2401_l) << c.value;
    }
}

TEST_F(Wk, Wk2601ModesCarryTheirExtraChannels) {
    struct Case {
        int16_t mode;
        int32_t ch3, ch6, ch7;
        uint8_t byte2, byte5, byte6, byte7, byte8, byte9; // of the packet with pkt_num 1
    } cases[] = {
        // "5+1": A centre, B 0 in the second packet of three.
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x25},
        // "Heli": channel 6 at -50 % gives A = 512 and no sign bit; B from
        // the collective limit (0: 1024, limited to 1023).
        {1, 0, -5000, 0, 0, 0xFF, 0x00, 0x00, 0x00, 0xE5},
        // "6+1": channel 3 at +100 %: T = 511, channel 6 at +50 %: B shrinks.
        {2, 10000, 5000, 0, 0xFF, (uint8_t)(512 - 16 * 512 * 293 / 29300), 0, 0, 0, 0x45},
    };
    for (const Case &c : cases) {
        Model.proto_opts[0] = c.mode;
        Channels[2] = c.ch3;
        Channels[5] = c.ch6;
        Channels[6] = c.ch7;
        bus.clear();
        start(P_WK2601);
        packets(5);
        // Three bind packets, then pkt_num 3 (r 0) and 4 (r 1).
        const uint8_t *p = bus.packets[4].bytes;
        EXPECT_EQ(p[12] & 0x0F, 4);
        EXPECT_EQ(p[2], c.byte2) << c.mode;
        EXPECT_EQ(p[5], c.byte5) << c.mode;
        EXPECT_EQ(p[6], c.byte6) << c.mode;
        EXPECT_EQ(p[7], c.byte7) << c.mode;
        EXPECT_EQ(p[8], c.byte8) << c.mode;
        EXPECT_EQ(p[9], c.byte9) << c.mode;
        EXPECT_EQ(p[13], 0xFF);
        EXPECT_TRUE(checked(bytes(4), 0x3A));
    }
}

TEST_F(Wk, Wk2601SixPlusOneThrottleAtFullIsTheTopOfItsScale) {
    Model.proto_opts[0] = 2; // "6+1"
    Channels[2] = 10000;
    start(P_WK2601);
    packets(6);
    const uint8_t *p = bus.packets[5].bytes; // pkt_num 5: r 2, A = X = 0
    EXPECT_EQ(p[2], 0xFF);
    EXPECT_EQ(p[4] & 0x0C, 0x04); // bit 8 of T = 511
    EXPECT_EQ(p[6], 0);
    EXPECT_EQ(p[9] & 0x33, 0x02);
}

} // namespace
