// AFHDS-2A through the chip model: the bind handshake driven by injected
// receiver replies, the three data packet kinds, and sensor reports.
#include "protocol/a7105_fixture.h"

namespace {

constexpr unsigned TX_LEN = 38, RX_LEN = 51;

class Afhds2a : public A7105Protocol {
protected:
    // A receiver's packet: kind, the transmitter's id, the given bytes from
    // byte 5 on, 0xFF after them.
    Bytes reply(uint8_t kind, std::initializer_list<uint8_t> from5) {
        Bytes b(RX_LEN, 0xFF);
        b[0] = kind;
        for (size_t i = 0; i < 4; i++) b[1 + i] = txid[i];
        size_t i = 5;
        for (uint8_t v : from5) b[i++] = v;
        return b;
    }
    void bound_start() {
        start(P_AFHDS2A);
        packets(1);
        Bytes first = bytes(0);
        txid.assign(first.begin() + 1, first.begin() + 5);
    }
    // Runs until the next packet of that kind went out; its bytes.
    Bytes next_of(uint8_t kind) {
        for (int i = 0; i < 100; i++) {
            packets(1);
            if (last().at(0) == kind) return last();
        }
        ADD_FAILURE() << "no packet of kind " << (int)kind;
        return Bytes(TX_LEN);
    }
    Bytes txid;
};

TEST_F(Afhds2a, TheHandshakeLearnsTheReceiverIdAndEntersTheDataPhase) {
    start(P_AFHDS2A);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    PROTOCOL_Bind();
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    packets(4);
    // States 0, 1, 2, 0: one 0xBB, two 0xBC, alternating channels.
    const uint8_t kinds[4] = {0xBB, 0xBC, 0xBC, 0xBB}, phase[4] = {1, 0, 1, 1};
    for (size_t i = 0; i < 4; i++) {
        Bytes b = bytes(i);
        ASSERT_EQ(b.size(), TX_LEN);
        EXPECT_EQ(b[0], kinds[i]) << i;
        EXPECT_EQ(b[9], phase[i]) << i;
        EXPECT_EQ(bus.packets[i].channel, i % 2 ? 13 : 140) << i;
        EXPECT_EQ(Bytes(b.begin() + 5, b.begin() + 9), Bytes(4, 0xFF));
        EXPECT_EQ(b[27], i % 3 ? 1 : 0xFF) << i;
    }
    Bytes bind = bytes(0);
    txid.assign(bind.begin() + 1, bind.begin() + 5);
    Bytes hops(bind.begin() + 11, bind.begin() + 27);
    std::vector<int> per_band(4);
    for (uint8_t c : hops) {
        EXPECT_GE(c, 1);
        EXPECT_LE(c, 168);
        EXPECT_EQ(std::count(hops.begin(), hops.end(), c), 1);
        per_band[c <= 42 ? 0 : c <= 85 ? 1 : c <= 128 ? 2 : 3]++;
    }
    for (int n : per_band) EXPECT_LE(n, 5);

    queue(reply(0xBC, {0x11, 0x22, 0x33, 0x44, 1}));
    packets(5); // the window after packet 3 takes it, packet 4 reads it
    for (size_t i = 5; i < 9; i++) {
        Bytes b = bytes(i);
        EXPECT_EQ(b[0], 0xBC) << i;
        EXPECT_EQ(b[9], 2) << i;
        EXPECT_EQ(Bytes(b.begin() + 5, b.begin() + 9), (Bytes{0x11, 0x22, 0x33, 0x44}));
        EXPECT_EQ(Bytes(b.begin() + 11, b.begin() + 27), Bytes(16, 0xFF));
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(Model.proto_opts[4], 0x1122);
    EXPECT_EQ(Model.proto_opts[5], 0x3344);
    packets(2);
    EXPECT_EQ(bytes(9).at(0), 0xAA); // packet 0 of the data phase: settings
    EXPECT_EQ(bus.packets[9].channel, hops[1]);
    Bytes sticks = bytes(10);
    EXPECT_EQ(sticks[0], 0x58);
    EXPECT_EQ(bus.packets[10].channel, hops[2]);
    EXPECT_EQ(Bytes(sticks.begin() + 5, sticks.begin() + 9), (Bytes{0x11, 0x22, 0x33, 0x44}));
}

TEST_F(Afhds2a, RepliesOfAnotherKindOrWithoutItsFlagDoNotEndTheSearch) {
    start(P_AFHDS2A);
    PROTOCOL_Bind();
    packets(1);
    Bytes b = bytes(0);
    txid.assign(b.begin() + 1, b.begin() + 5);
    queue(reply(0xBB, {1, 2, 3, 4, 1}));
    queue(reply(0xBC, {5, 6, 7, 8, 0})); // the id is kept, the state stays
    packets(8);
    EXPECT_NE(PROTOCOL_Binding(), 0);
    EXPECT_EQ(Model.proto_opts[4], 0x0506);
    for (size_t i = 0; i < bus.packets.size(); i++)
        EXPECT_NE(bytes(i).at(9), 2) << i; // never state 3
}

TEST_F(Afhds2a, OnTheEchoBusNoReceiverEverAnswers) {
    bus.attach(false);
    start(P_AFHDS2A);
    PROTOCOL_Bind();
    packets(30);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    for (size_t i = 0; i < 30; i++) EXPECT_NE(bytes(i).at(9), 2) << i;
}

TEST_F(Afhds2a, SticksScaleAndClampToTheirLimits) {
    Model.num_channels = 5;
    Model.proto_opts[4] = 0x0102;
    Model.proto_opts[5] = 0x0304;
    Channels[0] = 10000;
    Channels[1] = 13000;  // 650: out of range, high
    Channels[2] = -12600; // -630: low
    Channels[3] = -12500; // -625: still in range
    Channels[5] = 10000;  // not a model channel
    bound_start();
    Bytes b = next_of(0x58);
    EXPECT_EQ(Bytes(b.begin() + 5, b.begin() + 9), (Bytes{1, 2, 3, 4}));
    const uint16_t expected[14] = {2000, 2125, 875,  875,  1500, 1500, 1500,
                                   1500, 1500, 1500, 1500, 1500, 1500, 1500};
    for (size_t i = 0; i < 14; i++) EXPECT_EQ(le16(b, 9 + 2 * i), expected[i]) << i;
    EXPECT_EQ(b[37], 0);
}

TEST_F(Afhds2a, TheLqiChannelCarriesTheLinkQuality) {
    Model.proto_opts[2] = 10; // "Ch14"
    bound_start();
    Telemetry.value[5] = 42;
    EXPECT_EQ(le16(next_of(0x58), 9 + 2 * 13), 1420);
}

TEST_F(Afhds2a, SettingsCarryServoRateAndOutputs) {
    struct Case {
        int outputs;
        uint8_t ppm, last;
    } cases[] = {{0, 0, 0xDE}, {1, 1, 0xDE}, {2, 0, 0xDD}, {3, 1, 0xDD}};
    for (const Case &c : cases) {
        bus.clear();
        Model.proto_opts[0] = (int16_t)c.outputs;
        Model.proto_opts[1] = 333;
        bound_start();
        Bytes b = bytes(0);
        EXPECT_EQ(b[0], 0xAA);
        Bytes expected(TX_LEN, 0xFF);
        expected[0] = 0xAA;
        std::copy(b.begin() + 1, b.begin() + 9, expected.begin() + 1);
        expected[9] = 0xFD;
        expected[11] = 0x4D, expected[12] = 0x01; // 333, low byte first
        expected[13] = c.ppm, expected[14] = 0;
        expected[18] = 0x05, expected[19] = 0xDC, expected[20] = 0x05, expected[21] = c.last;
        expected[37] = 0;
        EXPECT_EQ(b, expected) << c.outputs;
    }
}

TEST_F(Afhds2a, AFailsafePacketGoesOutEvery1569Packets) {
    Model.num_channels = 3;
    Model.limits[0].flags = CH_FAILSAFE_EN;
    Model.limits[0].failsafe = -100;
    Model.limits[2].flags = CH_FAILSAFE_EN;
    Model.limits[2].failsafe = 20;
    Model.limits[3].flags = CH_FAILSAFE_EN; // past the model's channels
    bound_start();
    packets(1570);
    EXPECT_EQ(bytes(1313).at(0), 0xAA);
    EXPECT_EQ(bytes(1568).at(0), 0x58);
    Bytes b = bytes(1569);
    ASSERT_EQ(b[0], 0x56);
    EXPECT_EQ(le16(b, 9), 1000);
    EXPECT_EQ(le16(b, 11), 0xFFFF);
    EXPECT_EQ(le16(b, 13), 1600);
    EXPECT_EQ(le16(b, 15), 0xFFFF);
}

TEST_F(Afhds2a, ASettingsRequestMakesTheNextPacketSettings) {
    bound_start();
    packets(3);
    queue(reply(0xAA, {0, 0, 0, 0, 0xFC}));
    packets(3);
    std::vector<uint8_t> kinds;
    for (size_t i = 4; i < bus.packets.size(); i++) kinds.push_back(bytes(i).at(0));
    EXPECT_EQ(kinds, (std::vector<uint8_t>{0x58, 0xAA, 0x58}));
}

TEST_F(Afhds2a, SensorReportsFillTheFrskyValues) {
    bound_start();
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 1);
    EXPECT_EQ(TELEMETRY_Type(), TELEM_FRSKY);
    // Entries of 4 bytes from byte 9: voltage 0 (5.00 V), RSSI, LQI,
    // temperature 0 (60 C), RPM, current; the fuel entry at 33 lies past
    // the walk's end.
    queue(reply(0xAA, {0,    0,    0,    0,    0x00, 0x00, 0xF4, 0x01, 0xFC, 0x00, 0x50,
                       0x00, 0xFE, 0x00, 20,   0,    0x01, 0x00, 0xE8, 0x03, 0x02, 0x00,
                       0x10, 0x27, 0x05, 0x00, 12,   0,    0x06, 0x00, 50,   0}));
    packets(2);
    EXPECT_EQ(Telemetry.value[2], 500);
    EXPECT_EQ(Telemetry.value[1], 0x50);
    EXPECT_EQ(Telemetry.value[5], 80);
    EXPECT_EQ(Telemetry.value[8], 60);
    EXPECT_EQ(Telemetry.value[10], 10000);
    EXPECT_EQ(Telemetry.value[20], 120);
    EXPECT_EQ(Telemetry.value[19], 0);
    EXPECT_TRUE(updated(2) && updated(1) && updated(5) && updated(8) && updated(10));
    EXPECT_FALSE(updated(19));
}

TEST_F(Afhds2a, VoltagesPastTheThirdAndCellsPastTheSixthHaveNoValue) {
    bound_start();
    // Four voltages: number 0, then the second and third of the packet;
    // the fourth has no value to go to.
    queue(reply(0xAA, {0,    0,    0,    0,    0x00, 0x00, 0x20, 0x00, 0x00, 0x01,
                       0x30, 0x00, 0x00, 0x02, 0x40, 0x00, 0x00, 0x03, 0x50, 0x00}));
    packets(2);
    EXPECT_EQ(Telemetry.value[2], 0x20);
    EXPECT_EQ(Telemetry.value[3], 0x30);
    EXPECT_EQ(Telemetry.value[4], 0x40);
    EXPECT_EQ(Telemetry.value[7], 0);
    // Six cells fill values 13...18, their sum the pack.
    queue(reply(0xAA, {0, 0, 0, 0, 4, 0, 1, 1, 4, 1, 2, 1, 4, 2,
                       3, 1, 4, 3, 4, 1, 4, 4, 5, 1, 4, 5, 6, 1}));
    packets(2);
    for (unsigned i = 0; i < 6; i++) EXPECT_EQ(Telemetry.value[13 + i], 0x101 + (int)i) << i;
    EXPECT_EQ(Telemetry.value[12], 6 * 0x100 + 21);
}

TEST_F(Afhds2a, PressureGivesTemperatureAndAltitudeAboveTheFirstReading) {
    bound_start();
    // p = 650 << 19 | 10000: 25 C, (1513 - 800) m; the entry's 32 bits run
    // into the next 4 bytes, whose sensor type (0x50) is unknown.
    auto pressure = [&](uint32_t low, uint32_t top = 650) {
        uint32_t p = top << 19 | low;
        queue(reply(0xAA, {0, 0, 0, 0, 0x41, 0, (uint8_t)p, (uint8_t)(p >> 8), (uint8_t)(p >> 16),
                           (uint8_t)(p >> 24), 0, 0}));
        packets(2);
    };
    pressure(10000);
    EXPECT_EQ(Telemetry.value[8], 25);
    EXPECT_EQ(Telemetry.value[21], 0);
    pressure(9000);
    EXPECT_EQ(Telemetry.value[21], 8000);
    PROTOCOL_ResetTelemetry();
    pressure(9000);
    EXPECT_EQ(Telemetry.value[21], 0);
    pressure(9000, 4400); // bit 31 set: the top bits are read unsigned
    EXPECT_EQ(Telemetry.value[8], 400);
}

TEST_F(Afhds2a, ExtendedEntriesAreWalkedByTheirLengthAndNeverPastThePacket) {
    bound_start();
    // 0xAC: an unknown entry of 10 bytes, RSSI and LQI with length 1 (4
    // bytes each), then an entry whose length runs past the 51 bytes. (An
    // RSSI entry first would read as a settings request.)
    queue(reply(0xAC, {0,    0, 0, 0,  0x70, 0, 7, 1,  2,    3, 4,   5,    6,   7,
                       0xFC, 0, 1, 33, 0xFE, 0, 1, 30, 0x04, 0, 200, 0x10, 0x01}));
    packets(2);
    EXPECT_EQ(Telemetry.value[1], 1);
    EXPECT_EQ(Telemetry.value[5], 99);
    EXPECT_FALSE(updated(13)); // the cut-off cell entry
    // The GPS entry: latitude, longitude and altitude at its bytes 5, 9, 13.
    queue(reply(0xAC, {0, 0, 0, 0, 0xFD, 0, 14, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));
    packets(2);
    EXPECT_EQ(Telemetry.latitude, 1);
    EXPECT_EQ(Telemetry.longitude, 2);
    EXPECT_EQ(Telemetry.altitude, 3);
}

TEST_F(Afhds2a, AServoRateOutsideItsRangeIsSentAsFifty) {
    Model.proto_opts[1] = 0; // a model whose options were never shown
    bound_start();
    EXPECT_EQ(le16(bytes(0), 11), 50);
}

TEST_F(Afhds2a, AServoRateOutsideItsRangeReadsFifty) {
    Model.proto_opts[1] = 20;
    use(P_AFHDS2A);
    PROTOCOL_GetOptions();
    EXPECT_EQ(Model.proto_opts[1], 50);
    Model.proto_opts[1] = 400;
    PROTOCOL_GetOptions();
    EXPECT_EQ(Model.proto_opts[1], 400);
}

} // namespace
