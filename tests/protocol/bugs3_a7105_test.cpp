// Bugs3 through the chip model: data packets and their channel steps, the
// bind exchange that only a checked reply ends, and the receiver's report.
#include "protocol/a7105_fixture.h"

namespace {

constexpr uint32_t FIXED_ID = 0x2C2C2C2C;

class Bugs3 : public A7105Protocol {
protected:
    // A receiver's 22-byte packet with its check byte.
    static Bytes checked(Bytes b) {
        b.resize(22);
        uint8_t x = 0x6D;
        for (size_t i = 1; i < 22; i++) x ^= b[i];
        b[0] = x;
        return b;
    }
};

TEST_F(Bugs3, DataPacketsCarryControlsSwitchesAndTheirCheck) {
    Model.fixed_id = FIXED_ID;
    Model.num_channels = 10;
    Channels[0] = 10000;  // 800
    Channels[2] = -10000; // 0
    Channels[3] = 2525;   // 501: 125 and 1 in the low bits
    Channels[4] = 1;      // armed
    Channels[6] = Channels[8] = 10000;
    start(P_BUGS3);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    packets(1);
    Bytes b = bytes(0);
    ASSERT_EQ(b.size(), 22u);
    EXPECT_EQ(Bytes(b.begin() + 1, b.begin() + 4), (Bytes{0x76, 0x71, 0x94}));
    EXPECT_EQ(b[4], 0x40);
    EXPECT_EQ(b[5], 0x02 | 0x08);
    EXPECT_EQ(Bytes(b.begin() + 6, b.begin() + 10), (Bytes{200, 100, 0, 125}));
    EXPECT_EQ(b[14], 1 << 6);
    uint8_t x = 0x6D;
    for (size_t i = 1; i < 22; i++) x ^= b[i];
    EXPECT_EQ(b[0], x);
}

TEST_F(Bugs3, TheChannelStepsAfterEverySecondPacket) {
    Model.fixed_id = FIXED_ID;
    start(P_BUGS3);
    packets(34);
    for (size_t i = 0; i < 34; i += 2) {
        EXPECT_EQ(bus.packets[i].channel, bus.packets[i + 1].channel) << i;
        if (i + 2 < 34) {
            EXPECT_NE(bus.packets[i].channel, bus.packets[i + 2].channel) << i;
        }
    }
    EXPECT_EQ(bus.packets[32].channel, bus.packets[0].channel); // 16 channels, then again
}

TEST_F(Bugs3, DelaysAreReturnedInThousands) {
    CLOCK_SetProtocolMicroseconds(false); // each unit a millisecond on this target
    Model.fixed_id = FIXED_ID;
    start(P_BUGS3);
    run_ms(100 + 4 * 10 - 1); // first 100, then 1 + 1 + 2 a packet
    EXPECT_EQ(bus.packets.size(), 10u);
}

TEST_F(Bugs3, OnlyACheckedReplyEndsBindingAndSetsTheId) {
    Model.fixed_id = FIXED_ID;
    start(P_BUGS3);
    PROTOCOL_Bind();
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    packets(3);
    EXPECT_EQ(bytes(0).at(4) & 0x80, 0x80);
    EXPECT_EQ(Model.fixed_id, FIXED_ID); // no answer: nothing adopted
    Bytes bad = checked({0, 0x12, 0x34});
    bad[0] ^= 1;
    queue(bad);
    packets(2);
    EXPECT_EQ(Model.fixed_id, FIXED_ID);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    size_t from = bus.frames[SIM_A7105].size();
    queue(checked({0, 0x12, 0x34}));
    packets(3);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // Each nibble of 0x1234 picks its byte of the radio id.
    EXPECT_EQ(Model.fixed_id, 0x354B535Au);
    std::vector<Bytes> ids = ids_written(from);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids[0], (Bytes{0x06, 0x35, 0x4B, 0x53, 0x5A}));
    EXPECT_EQ(last().at(4) & 0x80, 0);
}

TEST_F(Bugs3, OnTheEchoBusBindingNeverEnds) {
    bus.attach(false);
    Model.fixed_id = FIXED_ID;
    start(P_BUGS3);
    PROTOCOL_Bind();
    packets(20);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    EXPECT_EQ(Model.fixed_id, FIXED_ID);
}

TEST_F(Bugs3, TheReceiversReportGivesSignalAndBattery) {
    Model.fixed_id = FIXED_ID;
    start(P_BUGS3);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 1);
    EXPECT_EQ(TELEMETRY_Type(), TELEM_FRSKY);
    packets(1);
    queue(checked({0, 0, 0, 77, 0, 0, 0, 0, 0, 0, 0xFF}));
    packets(2);
    EXPECT_EQ(Telemetry.value[1], 77);
    EXPECT_EQ(Telemetry.value[2], 840);
    queue(checked({0, 0, 0, 60}));
    packets(2);
    EXPECT_EQ(Telemetry.value[2], 600);
    Bytes bad = checked({0, 0, 0, 10});
    bad[3] = 11;
    queue(bad);
    packets(2);
    EXPECT_EQ(Telemetry.value[1], 60);
}

} // namespace
