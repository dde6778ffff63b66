/*
 * Follows a telemetry value from the raw number a protocol stores to its reading, its text and the
 * alarms it sets off. TELEMETRY_SetType selects the layout that gives value numbers their meaning,
 * so it comes before values are stored, read or named. An accepted store also marks the value as
 * updated; alarms depend on that mark, because a value that stops arriving goes stale and its
 * alarm is reset. The alarm tests replace the tune hook with a recorder and call the alarm routine
 * once per 100 ms of virtual time, which makes tune times exact.
 */
#include "services/telemetry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "config/tx.h"
#include "mixer/model.h"
#include "platform/clock.h"
#include "support/virtual_target.h"

namespace {

// Temperature and length units are separate flags; IMPERIAL sets both, and 0 means Celsius and
// metres.
constexpr uint8_t METRIC = 0, IMPERIAL = TELEM_UNITS_FAHRENHEIT | TELEM_UNITS_FEET;

// Formats a given value without reading the record, unlike TELEMETRY_GetValueStr, which takes the
// stored one.
std::string value_text(unsigned n, int32_t value) {
    char buf[64];
    return TELEMETRY_GetValueStrByValue(buf, sizeof(buf), n, value);
}

std::string name(unsigned n) {
    char buf[32];
    return TELEMETRY_Name(buf, sizeof(buf), n);
}

std::string short_name(unsigned n) {
    char buf[32];
    return TELEMETRY_ShortName(buf, sizeof(buf), n);
}

// Telemetry, Transmitter and Model are globals shared by the tests, so they are cleared before
// each one; otherwise values, units or alarms would leak from test to test.
class TelemetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        memset(&Telemetry, 0, sizeof(Telemetry));
        memset(&Transmitter, 0, sizeof(Transmitter));
        MIXER_ClearModel();
        TELEMETRY_Restart();
    }
};

struct TextCase {
    int type;
    uint8_t units;
    unsigned n;
    int32_t stored; // as a protocol stores it
    const char *text;
};

// Every kind of value text, read from the record as the screens read it.
TEST_F(TelemetryTest, ValueTextOfEveryKindInBothUnitSystems) {
    // Some cases worked out: DAVE stores 45 for 45 - 20 = 25 C, which is 25 * 9 / 5 + 32 = 77 F.
    // In tenths, 250 becomes 250 * 9 / 5 + 320 = 770, printed as 77.0F. A length of 12.3 m times
    // 3.28 is 40.3 feet. A DSM value of 0xFFF9 is -7 as a signed 16-bit number, so it prints as
    // -0.7.
    const TextCase cases[] = {
        // Two decimals with a unit: the point while the digits fit, the unit
        // over the fourth digit, the decimals dropped beyond.
        {TELEM_FRSKY, METRIC, 2, 5, "0.05V"},
        {TELEM_FRSKY, METRIC, 2, 123, "1.23V"},
        {TELEM_FRSKY, METRIC, 2, 1234, "12.3V"},
        {TELEM_FRSKY, METRIC, 2, 12345, "123V"},
        {TELEM_FRSKY, METRIC, 2, 0, "0V"},
        // One decimal without a unit (a signed 16-bit value).
        {TELEM_DSM, METRIC, 38, 123, "12.3"},
        {TELEM_DSM, METRIC, 38, 1234, "123"},
        {TELEM_DSM, METRIC, 38, 7, "0.7"},
        {TELEM_DSM, METRIC, 38, 0xFFF9, "-0.7"},
        {TELEM_DSM, METRIC, 41, 0x8002, "-32766"},
        // DAVE: volts in tenths, temperatures offset by 20 (0 and 255 none).
        {TELEM_DAVE, METRIC, 1, 123, "12.3V"},
        {TELEM_DAVE, METRIC, 4, 45, "25C"},
        {TELEM_DAVE, IMPERIAL, 4, 45, "77F"},
        {TELEM_DAVE, METRIC, 5, 0, "0C"},
        {TELEM_DAVE, IMPERIAL, 5, 0, "0F"},
        {TELEM_DAVE, METRIC, 6, 255, "0C"},
        {TELEM_DAVE, METRIC, 7, 10, "-10C"},
        {TELEM_DAVE, METRIC, 9, 30600, "30600"},
        // DSM temperatures, signed 16-bit; one decimal keeps the 32 F offset
        // in tenths.
        {TELEM_DSM, METRIC, 10, 0xFFF6, "-10C"},
        {TELEM_DSM, IMPERIAL, 10, 0xFFF6, "14F"},
        {TELEM_DSM, IMPERIAL, 10, 538, "1000F"},
        {TELEM_DSM, METRIC, 42, 250, "25.0C"},
        {TELEM_DSM, IMPERIAL, 42, 250, "77.0F"},
        // DSM current: scaled in 64 bits, negative with a sign.
        {TELEM_DSM, METRIC, 11, 100, "19.6A"},
        {TELEM_DSM, METRIC, 11, -762, "-149A"},
        {TELEM_DSM, METRIC, 11, 0x7FFE, "6448A"},
        // Lengths: metres, or feet with an apostrophe.
        {TELEM_DSM, METRIC, 21, 123, "12.3m"},
        {TELEM_DSM, IMPERIAL, 21, 123, "40.3'"},
        {TELEM_DSM, IMPERIAL, 21, 0, "0'"},
        {TELEM_FRSKY, METRIC, 21, 150, "1.50m"},
        {TELEM_FRSKY, METRIC, 21, -50000, "-500m"},
        {TELEM_FRSKY, IMPERIAL, 22, -500000, "-16400'"},
        {TELEM_FRSKY, METRIC, 22, INT_MIN + 1, "-21474836m"},
        // Words.
        {TELEM_DSM, METRIC, 16, 0, "Off"},
        {TELEM_DSM, METRIC, 19, 8, "On"},
        {TELEM_DSM, METRIC, 30, 3, "ACCELERATE"},
        {TELEM_DSM, METRIC, 30, 16, "AUTO OFF"},
        {TELEM_DSM, METRIC, 30, 26, "MAX STATE"},
        {TELEM_DSM, METRIC, 30, 27, ""},
        {TELEM_DSM, METRIC, 30, -2, ""},
        {TELEM_DSM, METRIC, 36, 24, "FUEL FAIL"},
        {TELEM_DSM, METRIC, 36, 29, "MAX OFF CONDITION"},
        {TELEM_DSM, METRIC, 36, 30, ""},
        // FrSky units.
        {TELEM_FRSKY, METRIC, 1, 45, "45d"},
        {TELEM_FRSKY, METRIC, 6, -100, "-100d"},
        {TELEM_FRSKY, METRIC, 10, 60000, "60000R"},
        {TELEM_FRSKY, METRIC, 19, 100, "100%"},
        {TELEM_FRSKY, METRIC, 23, 500000, "500000D"},
        // Outside the layout.
        {TELEM_DAVE, METRIC, 10, 5, ""},
        {TELEM_FRSKY, METRIC, 24, 5, ""},
        {TELEM_DSM, METRIC, 0, 5, ""},
    };
    for (const TextCase &c : cases) {
        TELEMETRY_SetType(c.type);
        Transmitter.telem_units = c.units;
        // The guard keeps a case with a number outside the array from writing past its end; such a
        // case would write to slot 0 instead.
        Telemetry.value[c.n < TELEM_NUM_VALUES ? c.n : 0] = c.stored;
        char buf[64];
        EXPECT_EQ(std::string(TELEMETRY_GetValueStr(buf, sizeof(buf), c.n)), c.text)
            << "type " << c.type << " units " << (int)c.units << " value " << c.n << " stored "
            << c.stored;
    }
}

struct GpsCase {
    uint8_t units;
    unsigned n;
    int32_t field;
    const char *text;
};

TEST_F(TelemetryTest, GpsTextInBothUnitSystems) {
    // Packs a date and time into 32 bits: seconds and minutes take 6 bits each, then hour 5, day
    // 5, month 4, and the years since 2000 the top 6. With all bits set, as in the -1 case, the
    // fields read 31:63:63 2063-15-31: they are printed as they stand, without a range check.
    constexpr uint32_t TIME = 56 | 34 << 6 | 12 << 12 | 17 << 17 | 5 << 22 | 24u << 26;
    // Positions are in thousandths of an arc second, so a degree is 3600000, and the sign picks N
    // or S, E or W. Altitude is in millimetres and speed in millimetres per second: 1000 is 1 m/s,
    // or 3.600 km/h. The INT_MIN and INT_MAX cases would overflow if they were negated or scaled
    // in 32 bits.
    const GpsCase cases[] = {
        {METRIC, TELEM_GPS_LAT, -(3600000 + 2 * 60000 + 3500), "S   1\xc2\xb0 02' 03.500\""},
        {METRIC, TELEM_GPS_LAT, 90 * 3600000, "N  90\xc2\xb0 00' 00.000\""},
        {METRIC, TELEM_GPS_LONG, 0, "E   0\xc2\xb0 00' 00.000\""},
        {METRIC, TELEM_GPS_LONG, INT_MIN, "W 596\xc2\xb0 31' 23.648\""},
        {METRIC, TELEM_GPS_ALT, -1500, "-1.500m"},
        {IMPERIAL, TELEM_GPS_ALT, -1500, "-4.920ft"},
        {METRIC, TELEM_GPS_ALT, 0, " 0.000m"},
        {METRIC, TELEM_GPS_ALT, INT_MAX, " 2147483.647m"},
        {IMPERIAL, TELEM_GPS_ALT, INT_MIN, "-7043746.365ft"},
        {METRIC, TELEM_GPS_SPEED, 1000, "3.600km/h"},
        {IMPERIAL, TELEM_GPS_SPEED, 1000, "2.237mph"},
        {METRIC, TELEM_GPS_SPEED, INT_MAX, "7730941.129km/h"},
        {METRIC, TELEM_GPS_SPEED, -1000, "-3.600km/h"},
        {METRIC, TELEM_GPS_TIME, (int32_t)TIME, "12:34:56 2024-05-17"},
        {METRIC, TELEM_GPS_TIME, -1, "31:63:63 2063-15-31"},
        {METRIC, TELEM_GPS_TIME, 0, " 0:00:00 2000-00-00"},
        {METRIC, TELEM_GPS_HEADING, 123, "12.3"},
        {METRIC, TELEM_GPS_HEADING, 3599, "359"},
        {METRIC, TELEM_GPS_SATCOUNT, 7, "7"},
    };
    // GPS fields lie outside the layouts' own values, so they must behave the same with any of the
    // three types loaded.
    for (int type : {TELEM_DAVE, TELEM_DSM, TELEM_FRSKY}) {
        TELEMETRY_SetType(type);
        for (const GpsCase &c : cases) {
            Transmitter.telem_units = c.units;
            // Time is an unsigned field and refuses negative numbers, so the bits of -1 have to be
            // passed as 4294967295. The other fields keep their sign.
            int64_t stored = c.n == TELEM_GPS_TIME ? (int64_t)(uint32_t)c.field : c.field;
            EXPECT_TRUE(TELEMETRY_StoreValue(c.n, stored));
            EXPECT_TRUE(TELEMETRY_IsUpdated(c.n));
            char buf[64];
            EXPECT_EQ(std::string(TELEMETRY_GetValueStr(buf, sizeof(buf), c.n)), c.text)
                << c.n << " " << c.field;
            // Formatting the number directly must give the same text as formatting the stored
            // field.
            EXPECT_EQ(value_text(c.n, c.field), c.text);
        }
    }
}

// min and max are limits of the reading, not of the stored number: a DAVE temperature runs from
// -20 to 220 because 20 is taken off what is stored.
struct NameCase {
    int type;
    unsigned n;
    const char *name, *short_name;
    int32_t min, max;
};

TEST_F(TelemetryTest, NamesAndRangesOfEveryLayout) {
    // GPS numbers such as 59 have a short name but an empty long one, and the range 0 to 0. FrSky
    // numbers past its 23 values still have names, such as FrST24, though nothing can be stored in
    // them.
    const NameCase cases[] = {
        {TELEM_DAVE, 0, "None", "None", 0, 0},
        {TELEM_DAVE, 1, "TelemV1", "Volt1", 2, 999},
        {TELEM_DAVE, 7, "TelemT4", "Temp4", -20, 220},
        {TELEM_DAVE, 9, "TelemRPM2", "RPM2", 120, 30600},
        {TELEM_DAVE, 10, "", "", 0, 0},
        {TELEM_DAVE, 59, "", "Latitude", 0, 0},
        {TELEM_DAVE, 66, "", "", 0, 0},
        {TELEM_DSM, 1, "FadesA", "FadesA", 0, 999},
        {TELEM_DSM, 4, "FadesR", "FadesR", 0, 999},
        {TELEM_DSM, 7, "Volt1", "RxV", 0, 800},
        {TELEM_DSM, 8, "Volt2", "Bat", 0, 6000},
        {TELEM_DSM, 23, "g -> X", "g -> X", -4000, 4000},
        {TELEM_DSM, 29, "g min Z", "g min Z", -4000, 4000},
        {TELEM_DSM, 30, "Jc.Stat", "Jc.Stat", 0, 0},
        {TELEM_DSM, 44, "Var.CR1", "Var.CR1", 0, 25},
        {TELEM_DSM, 45, "Var.CR2", "Var.CR2", 0, 50},
        {TELEM_DSM, 49, "Var.CR6", "Var.CR6", 0, 250},
        {TELEM_DSM, 51, "ESC.A2", "ESC.A2", 0, 254},
        {TELEM_DSM, 56, "ESC.RPM", "ESC.RPM", 0, 655340},
        {TELEM_DSM, 58, "ESC.PWR", "ESC.PWR", 0, 1270},
        {TELEM_DSM, 60, "", "Longitude", 0, 0},
        {TELEM_FRSKY, 1, "TelemRSSI", "RSSI", 0, 60000},
        {TELEM_FRSKY, 3, "TelemV2", "Volt2", 0, 8538},
        {TELEM_FRSKY, 6, "LRSSI", "LRSSI", -200, -10},
        {TELEM_FRSKY, 7, "TelemVAmp", "VoltA", 0, 4800},
        {TELEM_FRSKY, 10, "TelemRPM", "RPM", 60, 60000},
        {TELEM_FRSKY, 18, "C6", "C6", 0, 500},
        {TELEM_FRSKY, 22, "VSI", "VSI", -500000, 500000},
        {TELEM_FRSKY, 24, "FrST24", "FrST24", 0, 0},
        {TELEM_FRSKY, 58, "FrST58", "FrST58", 0, 0},
        {TELEM_FRSKY, 65, "", "SatCount", 0, 0},
    };
    for (const NameCase &c : cases) {
        TELEMETRY_SetType(c.type);
        EXPECT_EQ(name(c.n), c.name) << c.type << " " << c.n;
        EXPECT_EQ(short_name(c.n), c.short_name) << c.type << " " << c.n;
        EXPECT_EQ(TELEMETRY_GetMinValue(c.n), c.min) << c.type << " " << c.n;
        EXPECT_EQ(TELEMETRY_GetMaxValue(c.n), c.max) << c.type << " " << c.n;
        // The lookup returns 0 when it finds nothing, so value 0 and empty names can't be checked
        // by the way back.
        if (c.n && c.short_name[0]) {
            EXPECT_EQ(TELEMETRY_FindShortName(c.type, c.short_name), c.n);
        }
    }
    // Case is ignored and an underscore stands for a space, so this matches "g -> X". A name from
    // another layout or an empty name gives 0.
    EXPECT_EQ(TELEMETRY_FindShortName(TELEM_DSM, "G_->_x"), 23u);
    EXPECT_EQ(TELEMETRY_FindShortName(TELEM_DAVE, "RxV"), 0u);
    EXPECT_EQ(TELEMETRY_FindShortName(TELEM_DAVE, ""), 0u);
}

TEST_F(TelemetryTest, TypeFlagsKeepTheirOtherBits) {
    // The high bit stands for flags that share the field with the type; changing the type must
    // leave it set.
    Telemetry.type = 0x8000;
    // Indexed by the type number, so the order of the entries must follow the numbering of the
    // types.
    const int counts[] = {TELEM_NUM_FRSKY, TELEM_NUM_DAVE, TELEM_NUM_DSM};
    for (int type : {TELEM_FRSKY, TELEM_DAVE, TELEM_DSM}) {
        TELEMETRY_SetType(type);
        EXPECT_EQ(TELEMETRY_Type(), type);
        EXPECT_EQ(TELEMETRY_GetNumTelemSrc(), (unsigned)counts[type]);
        EXPECT_TRUE(Telemetry.type & 0x8000);
    }
}

// Value numbers come from protocols and pages: numbers outside the layout
// read as nothing and are never stored or marked.
TEST_F(TelemetryTest, ValuesAndFlagsOutsideTheLayoutAreBounded) {
    TELEMETRY_SetType(TELEM_DAVE);
    // Filling the whole array shows that the zeros below come from the bounds check and not from
    // empty slots: DAVE ends at value 9, so 10 reads as 0 although its slot holds 100.
    for (unsigned n = 0; n < TELEM_NUM_VALUES; n++) Telemetry.value[n] = 100;
    EXPECT_EQ(TELEMETRY_GetValue(0), 0);
    EXPECT_EQ(TELEMETRY_GetValue(9), 100);
    EXPECT_EQ(TELEMETRY_GetValue(10), 0);
    EXPECT_EQ(TELEMETRY_GetValue(66), 0);
    EXPECT_EQ(TELEMETRY_GetValue(UINT_MAX), 0);
    EXPECT_FALSE(TELEMETRY_StoreValue(10, 5));
    EXPECT_FALSE(TELEMETRY_StoreValue(66, 5));
    // The argument is 64 bits wide, so INT_MAX + 1 arrives intact and can be refused instead of
    // wrapping to a negative number.
    EXPECT_FALSE(TELEMETRY_StoreValue(1, (int64_t)INT_MAX + 1));
    EXPECT_FALSE(TELEMETRY_StoreValue(TELEM_GPS_SATCOUNT, 256));
    EXPECT_FALSE(TELEMETRY_StoreValue(TELEM_GPS_HEADING, -1));
    // A refused store must not mark its value. TELEM_ANY asks whether any flag at all is set.
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_ANY));

    TELEMETRY_SetUpdated(66);
    TELEMETRY_SetUpdated(1000);
    TELEMETRY_SetUpdated(UINT_MAX);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_ANY));
    EXPECT_FALSE(TELEMETRY_IsUpdated(1000));
    TELEMETRY_SetUpdated(TELEM_LAST);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_LAST));
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_ANY));
    // The flags are packed 32 to a word, so word 2 starts at value 64. Comparing the whole word
    // also shows that no neighbouring flag was set.
    EXPECT_EQ(Telemetry.updated[2], 1u << (TELEM_LAST - 64));
}

TEST_F(TelemetryTest, NoValuePatternAndSignedValues) {
    TELEMETRY_SetType(TELEM_DSM);
    Telemetry.value[10] = 0xFFF6; // -10 as received
    // Low 15 bits that are all ones mean that there is no reading, so this gives 0 and not the -1
    // that a signed 16-bit view would show.
    Telemetry.value[7] = 0xFFFF;  // no reading
    Telemetry.value[9] = 0x17FFF; // low 15 bits all ones
    // 999999 is 0xF423F; its low 15 bits are not all ones, and this value is not cut to 16 bits,
    // so it reads back whole.
    Telemetry.value[34] = 999999;
    EXPECT_EQ(TELEMETRY_GetValue(10), -10);
    EXPECT_EQ(TELEMETRY_GetValue(7), 0);
    EXPECT_EQ(TELEMETRY_GetValue(9), 0);
    EXPECT_EQ(TELEMETRY_GetValue(34), 999999);
    // GPS fields are whole numbers of their own: no pattern means "none".
    Telemetry.latitude = 32767;
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_GPS_LAT), 32767);
}

// What each field holds as a protocol stores it; the telemetry command
// refuses the rest, and a DAVE temperature reads its byte only (the text of
// a wild one used to overflow).
TEST_F(TelemetryTest, EachFieldHoldsWhatItsProtocolStores) {
    struct Case {
        int type;
        unsigned n;
        int64_t min, max;
    } cases[] = {
        {TELEM_DAVE, 4, 0, 255},                          // Temp1, a byte
        {TELEM_DAVE, 1, INT32_MIN, INT32_MAX},            // Volt1
        {TELEM_DSM, 10, INT16_MIN, INT16_MAX},            // Temp, signed 16 bits
        {TELEM_DAVE, TELEM_GPS_SATCOUNT, 0, UINT8_MAX},   //
        {TELEM_DAVE, TELEM_GPS_HEADING, 0, UINT16_MAX},   //
        {TELEM_DAVE, TELEM_GPS_TIME, 0, UINT32_MAX},      //
        {TELEM_DAVE, TELEM_GPS_LAT, INT32_MIN, INT32_MAX} //
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        TELEMETRY_SetType(c.type);
        // Starts as an empty range that matches none of the cases, so outputs left unwritten are
        // noticed.
        int64_t min = 1, max = 0;
        ASSERT_TRUE(TELEMETRY_FieldRange(c.n, &min, &max));
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
        // Both ends of the range must be accepted and the numbers one step outside refused. The
        // 64-bit limits leave room for that step even at INT32_MIN and UINT32_MAX.
        EXPECT_TRUE(TELEMETRY_StoreValue(c.n, c.min));
        EXPECT_TRUE(TELEMETRY_StoreValue(c.n, c.max));
        EXPECT_FALSE(TELEMETRY_StoreValue(c.n, c.min - 1));
        EXPECT_FALSE(TELEMETRY_StoreValue(c.n, c.max + 1));
    }
    int64_t min, max;
    TELEMETRY_SetType(TELEM_FRSKY);
    // FrSky's own values end at 23. GPS numbers lie higher but are still stored, as the last check
    // of this group shows.
    EXPECT_FALSE(TELEMETRY_FieldRange(24, &min, &max));
    EXPECT_TRUE(TELEMETRY_Stores(TELEM_FRSKY, 23));
    EXPECT_FALSE(TELEMETRY_Stores(TELEM_FRSKY, 24));
    EXPECT_TRUE(TELEMETRY_Stores(TELEM_FRSKY, TELEM_GPS_LAT));

    TELEMETRY_SetType(TELEM_DAVE);
    Telemetry.value[4] = INT32_MIN; // low byte 0: no reading
    EXPECT_EQ(TELEMETRY_GetValue(4), 0);
    // Only the low byte counts: it is 21, and 21 - 20 = 1. Taking 20 off the full number near
    // INT32_MIN could leave the 32-bit range.
    Telemetry.value[4] = INT32_MIN + 21;
    EXPECT_EQ(TELEMETRY_GetValue(4), 1);
    EXPECT_EQ(value_text(4, TELEMETRY_GetValue(4)), "1C");
}

// Alarms, driven at the main loop's 100 ms rhythm under the virtual clock.
struct Tune {
    uint32_t at_ms;
    int alarm; // 0...5
    bool operator==(const Tune &) const = default;
};
// Filled by record_tune. The fixture empties it before a test, and tests that loop over cases
// empty it again for each case.
std::vector<Tune> tunes;
uint32_t start_ms;

// Stands in for MUSIC_Play. The unsigned subtraction stays right when the clock wraps past 2^32 ms
// between start and tune. The alarm tunes are numbered in a row, so the distance from the first
// one is the alarm index.
void record_tune(Music music) {
    tunes.push_back({CLOCK_getms() - start_ms, music - MUSIC_TELEMALARM1});
}

// Writes one "time:alarm " pair per tune, with a space after the last one too, so expected strings
// must end in a space.
std::string describe(const std::vector<Tune> &list) {
    std::string text;
    for (const Tune &t : list)
        text += std::to_string(t.at_ms) + ":" + std::to_string(t.alarm) + " ";
    return text;
}

class TelemetryAlarmTest : public TelemetryTest {
protected:
    void SetUp() override {
        TelemetryTest::SetUp();
        // The clock starts 30 s before its 32-bit limit, so tests that run longer than that pass
        // through the wrap.
        TEST_InstallVirtualTarget(0u - 30000u); // crosses the clock's wrap
        TELEMETRY_SetType(TELEM_DAVE);
        tunes.clear();
        TELEMETRY_PlayTune = record_tune;
        // Read after the virtual target is installed, since that sets the clock that tune times
        // are measured against.
        start_ms = CLOCK_getms();
    }
    // The hook is a global that outlives the fixture; left in place, it would send tunes of later
    // tests to the recorder.
    void TearDown() override { TELEMETRY_PlayTune = MUSIC_Play; }

    // Sets the direction bit but never clears it, so a test that reuses an alarm number with the
    // other direction has to reset Model first.
    static void alarm(unsigned i, unsigned src, int32_t threshold, bool at_or_below) {
        Model.telem_alarm_src[i] = (uint8_t)src;
        Model.telem_alarm_value[i] = threshold;
        if (at_or_below) Model.telem_alarm_above |= (uint8_t)(1 << i);
    }
    // The protocol delivers the value every 100 ms while feeding.
    static void run(uint32_t ms, unsigned n = 0, int32_t value = 0) {
        for (uint32_t t = 0; t < ms; t += 100) {
            if (n) TELEMETRY_StoreValue(n, value);
            TEST_Advance(100);
            TELEMETRY_Alarm();
        }
    }
};

struct CrossingCase {
    bool at_or_below;
    int32_t threshold, reading;
    bool sounds;
};

TEST_F(TelemetryAlarmTest, EachDirectionAtItsThreshold) {
    // An alarm for readings above the threshold stays quiet when they are equal, while an
    // at-or-below one sounds. The pair INT_MIN and INT_MAX is further apart than 32 bits can hold,
    // so a comparison by 32-bit subtraction would get the wrong sign.
    const CrossingCase cases[] = {
        {false, 100, 101, true},          {false, 100, 100, false},        {false, -5, -4, true},
        {true, 350, 350, true},           {true, 350, 351, false},         {true, 0, INT_MIN, true},
        {false, INT_MAX, INT_MAX, false}, {false, INT_MIN, INT_MAX, true},
    };
    for (const CrossingCase &c : cases) {
        TELEMETRY_SetType(TELEM_FRSKY);
        Model = {};
        alarm(0, 22, c.threshold, c.at_or_below); // VSI takes any 32-bit value
        tunes.clear();
        // 1200 ms gives the alarm two turns, one per 600 ms.
        run(1200, 22, c.reading);
        EXPECT_EQ(!tunes.empty(), c.sounds)
            << c.at_or_below << " " << c.threshold << " " << c.reading;
        EXPECT_EQ((bool)TELEMETRY_HasAlarm(22), c.sounds);
        // Longer than the ten seconds a value can stay fresh, so the alarm is off before the next
        // case begins.
        run(10500); // the value stops arriving: quiet again
        EXPECT_FALSE(TELEMETRY_HasAlarm(22));
    }
}

TEST_F(TelemetryAlarmTest, TuneRepeatsEveryTwoSecondsWhileSounding) {
    alarm(2, 1, 50, true); // Volt1 at or below 5.0 V
    run(5000, 1, 30);
    // Alarm 3 is looked at every 600 ms; its tune plays at most every 2 s.
    EXPECT_EQ(describe(tunes), "200:2 2600:2 5000:2 ");
    // 60 is above the threshold of 50, so the condition ends although fresh values keep coming.
    run(3000, 1, 60);
    EXPECT_EQ(tunes.size(), 3u);
    EXPECT_FALSE(TELEMETRY_HasAlarm(1));
}

TEST_F(TelemetryAlarmTest, MutedAlarmStaysSilentUntilTheReadingMovesOn) {
    alarm(0, 8, 1000, false); // RPM2 above 1000
    // Index 0 has its turn at 600 ms, so 700 ms allows exactly one tune.
    run(700, 8, 1500);
    ASSERT_EQ(tunes.size(), 1u);
    ASSERT_TRUE(TELEMETRY_HasAlarm(8));
    TELEMETRY_MuteAlarm();
    EXPECT_FALSE(TELEMETRY_HasAlarm(8));
    // The value keeps arriving, so the silence comes from the mute and not from a stale value. 6 s
    // would otherwise allow further repeats.
    run(6000, 8, 1500);
    EXPECT_EQ(tunes.size(), 1u);
    // The mute offset moves the threshold with the reading at mute time.
    run(1200, 8, 2501);
    EXPECT_EQ(tunes.size(), 2u);
    EXPECT_TRUE(TELEMETRY_HasAlarm(8));
    TELEMETRY_ResetAlarm(0);
    // An index past the last alarm, 5, must be ignored.
    TELEMETRY_ResetAlarm(6); // no such alarm
    EXPECT_FALSE(TELEMETRY_HasAlarm(8));
}

TEST_F(TelemetryAlarmTest, MutingAnAtOrBelowAlarmLeavesMargin) {
    alarm(1, 1, 50, true);
    run(1200, 1, 40);
    ASSERT_TRUE(TELEMETRY_HasAlarm(1));
    TELEMETRY_MuteAlarm(); // offset 40 - 256: the reading must fall by 246 more
    // The count is taken after muting, so a tune played during the first 1200 ms doesn't matter.
    size_t heard = tunes.size();
    run(3000, 1, 40);
    EXPECT_EQ(tunes.size(), heard);
    EXPECT_FALSE(TELEMETRY_HasAlarm(1));
}

TEST_F(TelemetryAlarmTest, StaleValueResetsTheAlarmWithinTenSeconds) {
    alarm(0, 2, 100, false);
    // The first tune comes at 600 ms, on the alarm's first turn; after this call nothing more is
    // delivered.
    run(1000, 2, 500);
    ASSERT_TRUE(TELEMETRY_HasAlarm(2));
    run(10000);
    EXPECT_FALSE(TELEMETRY_IsUpdated(2));
    EXPECT_FALSE(TELEMETRY_HasAlarm(2));
    // The tune went on only while the value still counted as fresh.
    run(5000);
    // Repeats come 2400 ms apart, the first multiple of 600 ms that reaches 2 s. The next would be
    // due at 10200, but by then the value is stale.
    EXPECT_EQ(describe(tunes), "600:0 3000:0 5400:0 7800:0 ");
}

TEST_F(TelemetryAlarmTest, FreshnessLastsFiveToTenSeconds) {
    run(2300); // the flags last aged at the first call
    TELEMETRY_SetUpdated(3);
    uint32_t marked = CLOCK_getms() - start_ms, fresh_until = 0;
    // The loop leaves the time at which the flag was first found cleared. The limit of 120 steps,
    // or 12 s, ends the loop if the flag never ages, and the upper bound below then fails.
    for (int i = 0; i < 120 && TELEMETRY_IsUpdated(3); i++) {
        run(100);
        fresh_until = CLOCK_getms() - start_ms;
    }
    EXPECT_GE(fresh_until - marked, 5000u);
    EXPECT_LE(fresh_until - marked, 10000u);
}

TEST_F(TelemetryAlarmTest, UnusedAlarmsAndOtherValuesStayQuiet) {
    // An unused value 0 would read as 0, which is above -100, so this alarm would sound if source
    // 0 were treated as a value.
    alarm(4, 0, -100, false); // no source
    // Volt3 never arrives; the 500 delivered for Volt2 must not set off an alarm on another
    // source.
    alarm(5, 3, 10, false);
    run(3000, 2, 500); // only Volt2 arrives
    EXPECT_TRUE(tunes.empty());
}

TEST_F(TelemetryAlarmTest, EveryAlarmPlaysItsOwnTune) {
    for (unsigned i = 0; i < NUM_TELEM_ALARMS; i++) {
        Model = {};
        alarm(i, 1 + i, -100, false); // DAVE temperatures read 20 below what is stored
        tunes.clear();
        // 2500 ms covers at least four rounds of the alarms, so any of them gets its turn. A
        // stored 10 reads as -10 for a temperature, still above -100.
        run(2500, 1 + i, 10);
        ASSERT_FALSE(tunes.empty()) << i;
        EXPECT_EQ(tunes.front().alarm, (int)i);
        // Lets the value go stale so that this alarm is quiet before the next one is set up.
        run(10500);
    }
}

} // namespace
