/*
 * Checks how input sources are named, found by name, grouped into switches, stepped through in a
 * selection and recognised when the user moves a control. A source is a number, 0 for none, with
 * bit 0x80 as the inverter. Most tests run a table of cases against the globals Transmitter and
 * Model, which the fixture resets first. The change detection tests also move emulated sticks and
 * switches by host keys, and need a settled starting position before each movement.
 */
#include "controls/inputs.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "config/tx.h"
#include "mixer/model.h"
#include "platform/channels.h"
#include "platform/emulator.h"

namespace {

class InputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Transmitter = TransmitterRecord{};
        Transmitter.mode = 1;
        MIXER_ClearModel();
        CHAN_ResetControls();
    }
    // Transmitter is shared with other tests of the same program, so mode and absent_inputs must
    // not stay set.
    void TearDown() override { Transmitter = TransmitterRecord{}; }
};

enum class Form { Display, Real, Abbrev, AbbrevReal };

// The buffer starts full of '#', so a name without its terminator would bring trailing characters
// into the result. A smaller len pretends that the buffer is shorter; it must not exceed 32.
std::string name_of(unsigned src, Form form, size_t len = 32) {
    char buf[32];
    memset(buf, '#', sizeof(buf));
    switch (form) {
    case Form::Display: INPUT_SourceName(buf, len, src); break;
    case Form::Real: INPUT_SourceNameReal(buf, len, src); break;
    case Form::Abbrev: INPUT_SourceNameAbbrevSwitch(buf, len, src); break;
    case Form::AbbrevReal: INPUT_SourceNameAbbrevSwitchReal(buf, len, src); break;
    }
    return buf;
}

TEST_F(InputsTest, SourceNames) {
    // The name given in the model appears for source 48 in the Display and Abbrev forms, while the
    // two Real forms keep Virt1. The abbreviated forms drop the position digit of a switch, so RUD
    // DR0 becomes RUD DR. An inverted source 0 is plain None, without the mark.
    strcpy(Model.virtname[0], "Pitch");
    const struct {
        unsigned src;
        Form form;
        const char *expected;
    } cases[] = {
        {0, Form::Display, "None"},
        {0x80, Form::Display, "None"},
        {1, Form::Display, "AIL"},
        {0x80 | 3, Form::Display, "!THR"},
        {10, Form::Real, "AUX7"},
        {11, Form::Display, "RUD DR0"},
        {11, Form::Abbrev, "RUD DR"},
        {0x80 | 21, Form::Real, "!GEAR1"},
        {0x80 | 21, Form::AbbrevReal, "!GEAR"},
        {31, Form::Display, "TRN1"},
        {32, Form::Display, "Ch1"},
        {47, Form::Display, "Ch16"},
        {48, Form::Display, "Pitch"},
        {0x80 | 48, Form::Abbrev, "!Pitch"},
        {48, Form::Real, "Virt1"},
        {48, Form::AbbrevReal, "Virt1"},
        {57, Form::Display, "Virt10"},
        {0x80 | 58, Form::Display, "!PPM1"},
        {65, Form::Real, "PPM8"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(name_of(c.src, c.form), c.expected) << c.src << " form " << (int)c.form;
}

TEST_F(InputsTest, NamesStayInsideTheBuffer) {
    // The size includes the terminator: 5 leaves room for four characters, with the inverter mark
    // counted among them.
    EXPECT_EQ(name_of(0x80 | 11, Form::Display, 5), "!RUD");
    EXPECT_EQ(name_of(47, Form::Display, 3), "Ch");
    // A full-length virtual channel name has no terminator inside its field.
    memcpy(Model.virtname[9], "ABCDEFGHIJ", VIRT_NAME_LEN);
    // The copy has to stop at the field's length by itself, or it would run on into whatever
    // follows the name in the model.
    EXPECT_EQ(name_of(0x80 | 57, Form::Display), "!ABCDEFGHIJ");
    EXPECT_EQ(name_of(0x80 | 57, Form::Display, 8), "!ABCDEF");
}

TEST_F(InputsTest, ButtonNames) {
    const char *expected[] = {"None",    "TRIMLV-", "TRIMLV+", "TRIMRV-", "TRIMRV+",
                              "TRIMLH-", "TRIMLH+", "TRIMRH-", "TRIMRH+", "TRIM_L-",
                              "TRIM_L+", "TRIM_R-", "TRIM_R+", "Left",    "Right",
                              "Down",    "Up",      "Enter",   "Exit"};
    // The table is indexed by key number, so it needs one entry for each key up to BUT_LAST.
    for (unsigned key = 0; key <= BUT_LAST; key++)
        EXPECT_STREQ(INPUT_ButtonName(key), expected[key]) << key;
    // Numbers past the last key give an empty string, not a null pointer.
    EXPECT_STREQ(INPUT_ButtonName(19), "");
    EXPECT_STREQ(INPUT_ButtonName(1000), "");
}

// For source 13 the group is 11 to 13, so it has position 2 of 3 and first switch 11. An input
// that is no switch gets position -1, a count of 0 and itself as the first.
TEST_F(InputsTest, SwitchGroups) {
    const struct {
        unsigned input;
        int pos, positions;
        unsigned first;
    } cases[] = {
        {11, 0, 3, 11}, {13, 2, 3, 11},  {16, 2, 3, 14},    {20, 0, 2, 20}, {21, 1, 2, 20},
        {27, 2, 3, 25}, {29, 1, 2, 28},  {31, 1, 2, 30},    {5, -1, 0, 5},  {1, -1, 0, 1},
        {0, -1, 0, 0},  {32, -1, 0, 32}, {200, -1, 0, 200},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(INPUT_SwitchPos(c.input), c.pos) << c.input;
        EXPECT_EQ(INPUT_NumSwitchPos(c.input), c.positions) << c.input;
        EXPECT_EQ(INPUT_GetFirstSwitch(c.input), c.first) << c.input;
    }
}

TEST_F(InputsTest, IgnoredPositionsDoNotCount) {
    // Bit n of absent_inputs stands for source n. The RUD DR group drops to two positions, while
    // the next group keeps its three.
    Transmitter.absent_inputs = 1u << 13; // RUD DR2
    EXPECT_EQ(INPUT_NumSwitchPos(11), 2);
    EXPECT_EQ(INPUT_NumSwitchPos(14), 3);
}

// Upper and lower case are equal, an underscore matches a space, and a leading '!' adds 0x80. The
// whole name has to match, so AI and AILX find nothing. An unknown or empty name gives 0, and the
// inverter is dropped with it. Short names stand for one fixed position: RUD DR gives 12, the
// second of its group.
TEST_F(InputsTest, SourcesByName) {
    const struct {
        const char *name;
        unsigned src;
    } cases[] = {
        {"AIL", 1},
        {"ail", 1},
        {"!THR", 0x83},
        {"RIGHT_H", 1},
        {"left_v", 2},
        {"RIGHT_V", 3},
        {"LEFT_H", 4},
        {"RUD DR0", 11},
        {"rud_dr0", 11},
        {"!FMODE2", 0x80 | 27},
        {"DR", 18},
        {"AIL DR", 18},
        {"RUD DR", 12},
        {"ELE_DR", 15},
        {"GEAR", 21},
        {"DR0", 17},
        {"DR1", 18},
        {"Ch1", 32},
        {"CH16", 47},
        {"Virt1", 48},
        {"VIRT10", 57},
        {"PPM1", 58},
        {"!PPM8", 0x80 | 65},
        {"None", 0},
        {"!None", 0},
        {"", 0},
        {"!", 0},
        {"Pitch", 0},
        {"Ch17", 0},
        {"AILX", 0},
        {"AI", 0},
    };
    strcpy(Model.virtname[0], "Pitch"); // display names are not file names
    for (const auto &c : cases) EXPECT_EQ(INPUT_SourceByName(c.name), c.src) << c.name;
}

// The list has seven entries, 0 to 6; the false return at 7 is what ends a loop over it.
TEST_F(InputsTest, AliasListEnds) {
    const char *name;
    unsigned src;
    ASSERT_TRUE(INPUT_MapSourceName(0, &name, &src));
    EXPECT_STREQ(name, "DR");
    EXPECT_EQ(src, 18u);
    ASSERT_TRUE(INPUT_MapSourceName(6, &name, &src));
    EXPECT_STREQ(name, "DR1");
    EXPECT_FALSE(INPUT_MapSourceName(7, &name, &src));
}

// Stepping stops at both ends and keeps the inverter. Ignored sources are passed over: from 4
// upwards with 5 and 6 absent, the next is 7. The last case uses the highest bit of the mask, for
// source 31, and lands on 32.
TEST_F(InputsTest, SelectingSources) {
    const struct {
        unsigned current;
        int direction;
        uint32_t absent;
        unsigned expected;
        bool changed;
    } cases[] = {
        {31, +1, 0, 32, true},
        {0, -1, 0, 0, false},
        {65, +1, 0, 65, false},
        {0x80 | 5, +1, 0, 0x80 | 6, true},
        {0x80 | 65, +2, 0, 0x80 | 65, false},
        {7, 0, 0, 7, false},
        {4, +1, (1u << 5) | (1u << 6), 7, true},
        {7, -1, (1u << 5) | (1u << 6), 4, true},
        {2, -1, 1u << 1, 0, true},
        {30, +1, (1u << 31), 32, true},
    };
    for (const auto &c : cases) {
        Transmitter.absent_inputs = c.absent;
        // Starts with the opposite of the expected answer, so the call has to write the flag both
        // when the source changes and when it does not.
        bool changed = !c.changed;
        EXPECT_EQ(INPUT_SelectSource(c.current, c.direction, &changed), c.expected) << c.current;
        EXPECT_EQ(changed, c.changed) << c.current;
    }
}

TEST_F(InputsTest, SelectInputKeepsTheInverter) {
    bool changed = false;
    // The new number replaces the low bits only: 0x83 with input 5 becomes 0x85.
    EXPECT_EQ(INPUT_SelectInput(0x83, 5, &changed), 0x85);
    EXPECT_TRUE(changed);
    EXPECT_EQ(INPUT_SelectInput(0x83, 3, &changed), 0x83);
    EXPECT_FALSE(changed);
    // The changed pointer is optional.
    EXPECT_EQ(INPUT_SelectInput(3, 40, nullptr), 40);
}

TEST_F(InputsTest, AbbreviatedSteppingCountsASwitchOnce) {
    // Each stop is the first position of a switch, so from 11 the next is 14 and not 12. Beyond
    // the switches it goes on to channel 32.
    const unsigned up[] = {11, 14, 17, 20, 22, 25, 28, 30, 32};
    unsigned src = 10;
    for (unsigned expected : up) {
        src = INPUT_SelectAbbrevSource(src, +1);
        EXPECT_EQ(src, expected);
    }
    // The walk continues from 32, where the upward one ended. Going down also stops at the first
    // position of a group, not at its last.
    const unsigned down[] = {30, 28, 25, 22, 20, 17, 14, 11, 10};
    for (unsigned expected : down) {
        src = INPUT_SelectAbbrevSource(src, -1);
        EXPECT_EQ(src, expected);
    }
    EXPECT_EQ(INPUT_SelectAbbrevSource(0x80 | 10, +1), 11) << "no inverter";
}

TEST_F(InputsTest, AbbreviatedSteppingSkipsIgnoredInputs) {
    Transmitter.absent_inputs = (1u << 11) | (1u << 12) | (1u << 13); // no RUD DR
    // A group with all its positions ignored is left out in both directions.
    EXPECT_EQ(INPUT_SelectAbbrevSource(10, +1), 14);
    EXPECT_EQ(INPUT_SelectAbbrevSource(14, -1), 10);
    // Direction 0 steps down instead of standing on the ignored input.
    EXPECT_EQ(INPUT_GetAbbrevSource(5, 11, 0), 10u);
    EXPECT_EQ(INPUT_GetAbbrevSource(5, 13, 0), 10u);
    // When both numbers are the same, the source is returned as it is, although 11 is ignored.
    EXPECT_EQ(INPUT_GetAbbrevSource(11, 11, 0), 11u);
    // Source 0 stays 0 whatever the direction.
    EXPECT_EQ(INPUT_GetAbbrevSource(5, 0, +1), 0u);
}

// Change detection drives the emulated controls through their host keys.
class ChangeDetectionTest : public InputsTest {
protected:
    // The base fixture sets the mode that CHAN_SetStickMode needs, so it runs first. Taking the
    // stick positions and settling then keeps the first check of a test from reporting the
    // starting state as a movement.
    void SetUp() override {
        InputsTest::SetUp();
        CHAN_SetStickMode(Transmitter.mode);
        set_stick_positions();
        settle();
    }
    // Each check reports at most one change and takes note of it, so repeating until source is 0
    // uses up what is pending. The limit of 64 keeps a control that never comes to rest from
    // hanging the test.
    static void settle() {
        for (int i = 0; i < 64 && INPUT_CheckChanges().source; i++) {
        }
    }
    // Each round is a full press and release of the host key, so times is the number of steps a
    // stick moves.
    static void key(char c, int times = 1) {
        const char text[2] = {c, 0};
        for (int i = 0; i < times; i++) {
            EMU_HostKey(true, text, c, false);
            EMU_HostKey(false, text, c, false);
        }
    }
};

TEST_F(ChangeDetectionTest, StickMustMoveMoreThanThirtyFiveUnits) {
    // Two steps are 4000 raw units, 31 after the shift and below the limit; three are 6000 or 46
    // and get reported.
    const struct {
        char up, down;
        int steps;
        unsigned reported;
    } cases[] = {
        // One step is 2000 raw units, 15 or 16 after the shift by 7.
        {'r', 'f', 2, 0}, {'r', 'f', 3, 1}, {'f', 'r', 2, 0},  {'f', 'r', 3, 1},
        {'w', 's', 3, 4}, {'o', 'l', 3, 5}, {'k', 'i', 3, 10}, {'q', 'a', 2, 0},
    };
    for (const auto &c : cases) {
        key(c.up, c.steps);
        EXPECT_EQ(INPUT_CheckChanges().source, c.reported) << c.up << " " << c.steps;
        // A reported position becomes the new reference, so the same movement is not reported
        // twice.
        EXPECT_EQ(INPUT_CheckChanges().source, 0u);
        key(c.down, c.steps);
        // Moving back may count as a change as well; it is used up here so that the next case
        // starts clean.
        settle();
    }
}

TEST_F(ChangeDetectionTest, StickModeNamesTheStickFunction) {
    // SetUp ran with mode 1, and only this field changes, so the reported function follows the
    // mode at the time of the check.
    Transmitter.mode = 2;
    key('q', 3); // LEFT_V: throttle in mode 2
    EXPECT_EQ(INPUT_CheckChanges().source, INP_THROTTLE);
    key('e', 3); // RIGHT_V: elevator in mode 2
    EXPECT_EQ(INPUT_CheckChanges().source, INP_ELEVATOR);
}

TEST_F(ChangeDetectionTest, SticksComeBeforeSwitchesOneAtATime) {
    key('z');    // GEAR to position 1
    key('r', 3); // AIL
    key('w', 3); // RUD
    // Both sticks have already moved, but one call reports one of them; the rudder waits for the
    // next call.
    EXPECT_EQ(INPUT_CheckChanges().source, INP_AILERON);
    EXPECT_EQ(INPUT_CheckChanges().source, INP_RUDDER);
    // GEAR1 turned positive two scans ago: the switch scan has already
    // taken note of it, so it is not reported late.
    EXPECT_EQ(INPUT_CheckChanges().source, 0u);
}

TEST_F(ChangeDetectionTest, FlippingASwitchReportsItsNewPosition) {
    key('z');
    InputChange gear = INPUT_CheckChanges();
    EXPECT_EQ(gear.source, INP_GEAR1);
    EXPECT_EQ(gear.value, 10000); // a switch reads full on
    EXPECT_EQ(INPUT_CheckChanges().source, 0u);
    // The switch has two positions, so a second key press takes it back to position 0.
    key('z');
    EXPECT_EQ(INPUT_CheckChanges().source, INP_GEAR0);
    key('x'); // RUD DR 0 -> 1
    key('n'); // FMODE 0 -> 1
    // Both switches moved before this scan. The one with the lower source number is reported, and
    // the scan takes the other's new position as known.
    EXPECT_EQ(INPUT_CheckChanges().source, INP_RUD_DR0 + 1);
    EXPECT_EQ(INPUT_CheckChanges().source, 0u) << "FMODE1 was seen in the same scan";
}

} // namespace
