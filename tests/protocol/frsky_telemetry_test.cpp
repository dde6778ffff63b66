// The FrSky hub stream into the FrSky layout: framing and escapes, every
// hub id, cells, the barometric fraction rule and the discharge count.
#include "protocol/frsky_telemetry.h"

#include <gtest/gtest.h>

#include <ios>
#include <vector>

#include "mixer/model.h"
#include "platform/clock.h"
#include "services/telemetry.h"
#include "support/virtual_target.h"

namespace {

class FrskyHub : public ::testing::Test {
protected:
    void SetUp() override {
        TEST_InstallVirtualTarget(0x10000);
        CLOCK_Init();
        Telemetry = {};
        TELEMETRY_SetType(TELEM_FRSKY);
        Model.ground_level = 0;
        FRSKY_TelemetryStart();
    }
    // One hub frame, escaping 0x5E and 0x5D, and its closing 0x5E.
    static void frame(uint8_t id, uint16_t data) {
        std::vector<uint8_t> body = {id, (uint8_t)data, (uint8_t)(data >> 8)};
        FRSKY_HubByte(0x5E);
        for (uint8_t b : body) {
            if (b == 0x5E || b == 0x5D) {
                FRSKY_HubByte(0x5D);
                b ^= 0x60;
            }
            FRSKY_HubByte(b);
        }
        FRSKY_HubByte(0x5E);
    }
    static void bytes(std::initializer_list<uint8_t> list) {
        for (uint8_t b : list) FRSKY_HubByte(b);
    }
    static bool updated(unsigned n) { return Telemetry.updated[n / 32] >> (n % 32) & 1; }
};

TEST_F(FrskyHub, PlainValues) {
    struct Case {
        uint8_t id;
        uint16_t data;
        unsigned value;
        int32_t expected;
    } cases[] = {
        {0x02, (uint16_t)-15, 8, -15},  {0x05, 300, 9, 300},
        {0x03, 4500, 10, 4500},         {0x04, 75, 19, 75},
        {0x30, (uint16_t)-42, 22, -42}, {0x39, 1500, 4, 15000},
        {0x39, 2500, 4, 500},           {0x28, 0x5E5D, 20, 0x5E5D}, // escaped data bytes
    };
    for (const Case &c : cases) {
        Telemetry = {};
        frame(c.id, c.data);
        EXPECT_EQ(Telemetry.value[c.value], c.expected) << std::hex << (int)c.id;
        EXPECT_TRUE(updated(c.value)) << std::hex << (int)c.id;
    }
}

TEST_F(FrskyHub, FramingNeedsTheClosingByteAndAnIdBelow0x40) {
    bytes({0x5E, 0x03, 0x10, 0x00}); // not closed yet
    EXPECT_EQ(Telemetry.value[10], 0);
    FRSKY_HubByte(0x5E); // closes it and opens the next
    EXPECT_EQ(Telemetry.value[10], 16);
    bytes({0x40, 0x20, 0x00, 0x5E});             // id 0x40: ignored
    bytes({0x5E, 0x03, 0x01, 0x00, 0x07, 0x5E}); // a byte too many
    EXPECT_EQ(Telemetry.value[10], 16);
    FRSKY_HubRestart();
    bytes({0x03, 0x02, 0x00, 0x5E}); // no opening byte
    EXPECT_EQ(Telemetry.value[10], 16);
}

TEST_F(FrskyHub, CellsStoreSumAndMinimum) {
    auto cell = [](unsigned index, unsigned volt_2mv) {
        return (uint16_t)((volt_2mv >> 8) | index << 4 | (volt_2mv & 0xFF) << 8);
    };
    frame(0x06, cell(0, 2050)); // 4.10 V
    frame(0x06, cell(1, 2000)); // 4.00 V
    EXPECT_EQ(Telemetry.value[13], 410);
    EXPECT_EQ(Telemetry.value[14], 400);
    EXPECT_EQ(Telemetry.value[12], 810);
    EXPECT_EQ(Telemetry.value[11], 400);
    frame(0x06, cell(15, 1000)); // past the sixth cell: not kept
    EXPECT_EQ(Telemetry.value[19], 0);
    EXPECT_EQ(Telemetry.value[20], 0);
    EXPECT_EQ(Telemetry.value[11], 0); // six counted, four unknown
    EXPECT_EQ(Telemetry.value[12], 810);
}

TEST_F(FrskyHub, GpsValues) {
    frame(0x01, 123); // altitude 123.45 m
    frame(0x09, 45);
    EXPECT_EQ(Telemetry.altitude, 123450);
    frame(0x11, 10); // 10.50 knots
    frame(0x19, 50);
    EXPECT_EQ(Telemetry.velocity, 1050 * 5556 / 1080);
    frame(0x12, 12345); // 123 degrees 45.6789 minutes west
    frame(0x1A, 6789);
    frame(0x22, 'W');
    EXPECT_EQ(Telemetry.longitude, -(123 * 3600000 + 45 * 60000 + 6789 * 6));
    frame(0x13, 4711); // 47 degrees 11.0500 minutes north
    frame(0x1B, 500);
    frame(0x23, 'N');
    EXPECT_EQ(Telemetry.latitude, 47 * 3600000 + 11 * 60000 + 500 * 6);
    frame(0x15, 8 << 8 | 7); // 7 August
    frame(0x16, 26);
    frame(0x17, 34 << 8 | 12); // 12:34
    frame(0x18, 56);
    EXPECT_EQ(Telemetry.time, 56u | 34u << 6 | 12u << 12 | 7u << 17 | 8u << 22 | 26u << 26);
    for (unsigned n :
         {TELEM_GPS_ALT, TELEM_GPS_SPEED, TELEM_GPS_LONG, TELEM_GPS_LAT, TELEM_GPS_TIME})
        EXPECT_TRUE(updated(n)) << n;
}

TEST_F(FrskyHub, BarometricFractionsAfterTheirIntegerPart) {
    frame(0x21, 50); // no integer part yet: ignored
    EXPECT_FALSE(updated(21));
    frame(0x10, 100);
    frame(0x21, 5); // below 10 before any of 10 or more: 0
    EXPECT_EQ(Model.ground_level, 10000);
    EXPECT_EQ(Telemetry.value[21], 0);
    frame(0x10, 102);
    frame(0x21, 25);
    EXPECT_EQ(Telemetry.value[21], 225);
    frame(0x21, 5); // centimetres from now on
    EXPECT_EQ(Telemetry.value[21], 205);
    frame(0x10, (uint16_t)-3);
    frame(0x21, 40); // a negative integer part negates the fraction
    EXPECT_EQ(Telemetry.value[21], -340 - 10000);
}

TEST_F(FrskyHub, VoltageFractionOnlyAfterItsIntegerPart) {
    frame(0x3B, 5);
    EXPECT_FALSE(updated(7));
    frame(0x3A, 12);
    frame(0x3B, 5);
    EXPECT_EQ(Telemetry.value[7], (12 * 21000 + 5 * 2100) / 110);
}

TEST_F(FrskyHub, DischargeStartsAtTheFirstReport) {
    TEST_Advance(100000); // long after the start: none of it counts
    frame(0x28, 200);     // 20 A
    EXPECT_EQ(Telemetry.value[23], 0);
    TEST_Advance(18000);
    frame(0x28, 200);
    EXPECT_EQ(Telemetry.value[23], 100); // 20 A for 18 s is 100 mAh
    FRSKY_TelemetryReset();
    frame(0x28, 200);
    EXPECT_EQ(Telemetry.value[23], 0);
}

TEST_F(FrskyHub, DischargeKeepsCountingPastThirtyTwoBits) {
    frame(0x28, 65535);
    TEST_Advance(70000);
    frame(0x28, 65535);
    // 6553.5 A for 70 s: more deciampere milliseconds than 32 bits hold.
    EXPECT_EQ(Telemetry.value[23], (int32_t)(65535ull * 70000 / 36000));
}

} // namespace
