// Option tables: which options are ranges and which lists, and the model
// file's [protocol_opts] keys read and written through them.
#include <string>

#include "protocol/options.h"
#include "protocol/protocol_fixture.h"

namespace {

// Each row looks up one option by its index and compares what PROTOOPT_Get makes of its texts. A
// range's first two texts are its ends and count is the number of texts after the name:
// frsky2way's "Freq-Fine" has just -127 and 127, so count is 2 and both steps fall back to 1.
TEST(OptionTables, RangesAndListsAreToldApartByTheirTexts) {
    struct Case {
        const char *const *table;
        unsigned index;
        const char *name;
        bool numeric;
        // Compared for ranges only; the list rows leave these and the steps at 0.
        int min, max;
        unsigned small, large, count;
    } cases[] = {
        {ppm_opts, 0, "Center PW", true, 1000, 1800, 10, 50, 3},
        {ppm_opts, 3, "Frame Size", true, 10000, 30000, 100, 500, 3},
        {afhds2a_opts, 1, "Servo Hz", true, 50, 400, 5, 5, 3},
        {afhds2a_opts, 2, "LQI output", false, 0, 0, 0, 0, 11},
        {afhds2a_opts, 4, "RX ID", true, -32768, 32767, 1, 1, 3},
        {wfly_opts, 0, "Freq-Fine", true, -300, 300, 1, 10, 3},
        {frsky2way_opts, 1, "Freq-Fine", true, -127, 127, 1, 1, 2},
        {wk2601_opts, 0, "Chan mode", false, 0, 0, 0, 0, 3},
        {dsm_opts, 3, "F.Log filter", false, 0, 0, 0, 0, 2},
        {loli_opts, 7, "Chan 8", false, 0, 0, 0, 0, 2},
    };
    for (const Case &c : cases) {
        ProtoOption o;
        ASSERT_TRUE(PROTOOPT_Get(c.table, c.index, &o)) << c.name;
        EXPECT_STREQ(o.name, c.name);
        EXPECT_EQ(o.numeric, c.numeric) << c.name;
        EXPECT_EQ(o.count, c.count) << c.name;
        if (!c.numeric) continue;
        EXPECT_EQ(o.min, c.min) << c.name;
        EXPECT_EQ(o.max, c.max) << c.name;
        EXPECT_EQ(o.small_step, c.small) << c.name;
        EXPECT_EQ(o.large_step, c.large) << c.name;
    }
    // A null table stands for a protocol without options and counts as 0, so callers may pass a
    // row's table unchecked.
    struct Count {
        const char *const *table;
        unsigned options;
    } counts[] = {{dave_opts, 1}, {afhds2a_opts, 6}, {loli_opts, 8}, {ppm_opts, 4}, {nullptr, 0}};
    for (const Count &c : counts) EXPECT_EQ(PROTOOPT_Count(c.table), c.options);
}

TEST(OptionTables, AStepOfZeroCountsAsOne) {
    // One nullptr ends an option's texts and a second one directly after it ends the table, so
    // index 1 is found by passing over the whole of "A".
    static const char *const table[] = {"A",     "1", "9", "0", nullptr, "B",     "0",    "0",
                                        nullptr, "C", "1", "9", "x",     nullptr, nullptr};
    ProtoOption o;
    ASSERT_TRUE(PROTOOPT_Get(table, 0, &o));
    EXPECT_FALSE(o.numeric); // a third text must not be 0
    ASSERT_TRUE(PROTOOPT_Get(table, 1, &o));
    EXPECT_FALSE(o.numeric); // both ends 0: a list
    ASSERT_TRUE(PROTOOPT_Get(table, 2, &o));
    EXPECT_FALSE(o.numeric);
}

class ModelOptions : public ProtocolTest {};

TEST_F(ModelOptions, KeysAndValuesMatchLeniently) {
    Model.protocol = P_DSMX;
    // The return value tells whether the key was known, not whether the value was: 1 here and for
    // "maybe" below, 0 for "Bogus". Letter case is ignored, and an underscore matches the blank in
    // "F.Log filter".
    EXPECT_EQ(PROTOCOL_ReadOption("telemetry", "on"), 1);
    EXPECT_EQ(PROTOCOL_ReadOption("F.Log_filter", "ON"), 1);
    EXPECT_EQ(Model.proto_opts[0], 1);
    EXPECT_EQ(Model.proto_opts[3], 1);
    EXPECT_EQ(PROTOCOL_ReadOption("OrangeRx", "maybe"), 1); // unknown value: unchanged
    EXPECT_EQ(Model.proto_opts[1], 0);
    EXPECT_EQ(PROTOCOL_ReadOption("Bogus", "1"), 0);
}

TEST_F(ModelOptions, NumbersAreStoredWithinSixteenBits) {
    // "Center PW" runs from 1000 to 1800, yet reading clamps only to the limits of int16_t: -7 is
    // stored as it is and 99999 becomes 32767. Text that is no number is stored as 0, replacing
    // the -32768 of the row before.
    Model.protocol = P_PPM;
    struct Case {
        const char *text;
        int16_t stored;
    } cases[] = {{"1500", 1500}, {"-7", -7}, {"99999", 32767}, {"-99999", -32768}, {"x", 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(PROTOCOL_ReadOption("Center PW", c.text), 1);
        EXPECT_EQ(Model.proto_opts[0], c.stored) << c.text;
    }
}

TEST_F(ModelOptions, AProtocolWithoutOptionsTakesAnyKeyAndWritesNone) {
    Model.protocol = 7; // J6Pro
    EXPECT_EQ(PROTOCOL_ReadOption("Anything", "1"), 1);
    const char *key;
    char value[16];
    EXPECT_FALSE(PROTOCOL_OptionText(0, &key, value, sizeof(value)));
}

TEST_F(ModelOptions, EveryOptionIsWrittenInListOrder) {
    Model.protocol = P_PPM;
    Model.proto_opts[0] = 1100;
    Model.proto_opts[3] = 22500;
    std::string text;
    const char *key;
    char value[16];
    // The index runs up until PROTOCOL_OptionText returns false, which is how a writer finds the
    // end of the list. Options still at 0 are written too, as "Delta PW=0" shows.
    for (unsigned i = 0; PROTOCOL_OptionText(i, &key, value, sizeof(value)); i++)
        text += std::string(key) + "=" + value + "\n";
    EXPECT_EQ(text, "Center PW=1100\nDelta PW=0\nNotch PW=0\nFrame Size=22500\n");
    Model.protocol = P_DAVE;
    Model.proto_opts[0] = 1;
    ASSERT_TRUE(PROTOCOL_OptionText(0, &key, value, sizeof(value)));
    // A list option is written as the text its stored index selects, not as the number 1.
    EXPECT_STREQ(value, "X350");
}

} // namespace
