// SymaX through the chip model: the set-up packet, five bind packets on the
// bind list, then data packets on the channels the address picks.
#include "platform/crc.h"
#include "protocol/packet_fixture.h"

namespace {

constexpr unsigned P_SYMAX = 26;

class Symax : public PacketTest {
protected:
    void SetUp() override {
        PacketTest::SetUp();
        Model.num_channels = 8;
    }
    // The first address byte the fixed id gives.
    static uint8_t address0(uint32_t fixed_id) {
        uint32_t s = PROTOCOL_ID_SEED;
        for (unsigned i = 0; i < 4; i++) rand32_r(&s, (uint8_t)(fixed_id >> (8 * i)));
        for (unsigned i = 0; i < 4; i++) rand32_r(&s, 0);
        return (uint8_t)s;
    }
    // A fixed id whose first address byte has the low five bits a.
    static uint32_t id_for(uint8_t a) {
        for (uint32_t id = 1;; id++)
            if ((address0(id) & 0x1F) == a) return id;
    }
};

TEST_F(Symax, BindPacketsThenDataOnTheAddressChannels) {
    Model.fixed_id = id_for(22);
    uint8_t a0 = address0(Model.fixed_id);
    start(P_SYMAX);
    EXPECT_NE(PROTOCOL_Binding(), 0);
    packets(1 + 5 + 8);
    EXPECT_EQ(bus.packets[0].len, 15u);
    EXPECT_EQ(bus.packets[0].channel, 8);
    const uint8_t bind_channels[5] = {0x4B, 0x4B, 0x30, 0x30, 0x40};
    for (unsigned i = 0; i < 5; i++) {
        Bytes b = bytes(1 + i);
        ASSERT_EQ(b.size(), 10u);
        EXPECT_EQ(bus.packets[1 + i].channel, bind_channels[i]) << i;
        EXPECT_EQ(b[0], 0xA2);
        EXPECT_EQ(b[4], a0);
        EXPECT_EQ(Bytes(b.begin() + 5, b.begin() + 9), (Bytes{0xAA, 0xAA, 0xAA, 0x00}));
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // a = 22, r = 6: 42 + 6 + 1, 10 + 6 + 1, 66 + 6, 34 + 6, two packets each.
    const uint8_t data_channels[8] = {49, 49, 17, 17, 72, 72, 40, 40};
    for (unsigned i = 0; i < 8; i++) EXPECT_EQ(bus.packets[6 + i].channel, data_channels[i]) << i;
}

TEST_F(Symax, DataBytesCarrySticksSwitchesAndCheck) {
    Model.fixed_id = 1;
    Channels[0] = 10000;  // aileron: 127
    Channels[1] = -10000; // elevator: 0xFF
    Channels[2] = -10000; // throttle: 0
    Channels[4] = Channels[7] = 5000;
    start(P_SYMAX);
    packets(1 + 5 + 1);
    Bytes b = bytes(6);
    ASSERT_EQ(b.size(), 10u);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 9),
              (Bytes{0x00, 0xFF, 0x00, 0x7F, 0x00, 0xFF, 0x40, 0x1F | 0x80, 0x00}));
    uint8_t x = 0;
    for (unsigned i = 0; i < 9; i++) x ^= b[i];
    EXPECT_EQ(b[9], (uint8_t)(x + 0x55));
}

TEST_F(Symax, X5cBindsOnItsOwnListWithFixedPackets) {
    Model.proto_opts[0] = 1;
    Channels[2] = 10000; // throttle: 0xFF
    start(P_SYMAX);
    packets(1 + 5 + 2);
    Bytes bind = bytes(1);
    ASSERT_EQ(bind.size(), 16u);
    EXPECT_EQ(bus.packets[1].channel, 0x27);
    EXPECT_EQ(bind, (Bytes{0, 0, 0, 0, 0, 0, 0, 0xAE, 0xA9, 0, 0, 0, 0, 0, 0xC0, 0x17}));
    EXPECT_EQ(bus.packets[6].channel, 0x1D);
    Bytes d = bytes(6);
    EXPECT_EQ(d[0], 0xFF);
    EXPECT_EQ(d[2], 0x80); // elevator 0 with bit 7 flipped
    EXPECT_EQ(d[14], 0x04);
    uint8_t sum = 0;
    for (unsigned i = 0; i < 15; i++) sum = (uint8_t)(sum + d[i]);
    EXPECT_EQ(d[15], sum);
}

} // namespace
