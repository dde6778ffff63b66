/*
 * Drives the trim code and checks three results: the value stored in a slot, the offset it gives a
 * source, and the tone a key makes. Many tests write slots of the global Model and send key events
 * straight to MIXER_UpdateTrim; the last few go through the button layer, where keys must first be
 * registered and then polled. Tones are judged from recorded samples: note the sample count, cause
 * the event, advance the emulated time, then measure what was added. Model and Transmitter outlive
 * a test, so the fixture resets them.
 */
#include "mixer/trim.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>

#include "config/tx.h"
#include "controls/buttons.h"
#include "controls/inputs.h"
#include "mixer/mixer.h"
#include "mixer_fixture.h"
#include "platform/channels.h"
#include "platform/emulator.h"
#include "firmware/main.h"
#include "platform/sound.h"
#include "support/virtual_target.h"

namespace {

constexpr uint32_t key_mask(unsigned key) {
    return INPUT_KeyBit(key);
}

// The pitch heard since sample index from: the number of samples between
// rising zero crossings (one period of the tone table), 0 for silence.
int tone_period(size_t from) {
    // The recording keeps growing over the run, so callers pass the size it had before their
    // event.
    const auto &s = TEST_AudioSamples();
    size_t first = 0, last = 0, crossings = 0;
    for (size_t i = from + 1; i < s.size(); i++) {
        if (s[i - 1] <= 0.0f && s[i] > 0.0f) {
            if (!crossings) first = i;
            last = i;
            crossings++;
        }
    }
    // An average over all whole periods: n crossings enclose n - 1 periods. A lone crossing has no
    // period to measure and counts as silence.
    return crossings < 2 ? 0 : (int)((last - first) / (crossings - 1));
}

float loudest(size_t from) {
    float peak = 0;
    const auto &s = TEST_AudioSamples();
    for (size_t i = from; i < s.size(); i++) peak = std::max(peak, std::fabs(s[i]));
    return peak;
}

int period_of(unsigned hz) {
    // Rounded down like the average in tone_period, so the two can be compared for equality.
    return SOUND_SAMPLE_RATE / (int)hz;
}

// One key event on a trim: its step, its value before and after.
struct KeyCase {
    // Holds either a step size or one of the TRIM_* switch codes, which share this field.
    uint8_t step;
    int8_t start;
    unsigned key;
    uint8_t flags;
    int8_t expected;
};

class TrimTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_mixer_test();
        // Whatever tone an earlier test played, the rate limit is over now.
        Model.trims[0] = {1, BUT_TRIM_RH_POS, BUT_TRIM_RH_NEG, 1, 0, {}};
        // This press moves the value from 0 to 1 and so starts a tone of its own; the second of
        // emulated time after it lets that tone and the spacing it imposes run out.
        MIXER_UpdateTrim(key_mask(BUT_TRIM_RH_POS), BTN_PRESS, nullptr);
        TEST_Advance(1000);
        // Slot 0 still holds the trim of that press, which the tests must not start with.
        MIXER_ClearModel();
    }
    void TearDown() override {
        // Some tests end with a key still held. The controls are reset and polled once while the
        // trims still exist, and the buttons are registered again after the model is cleared, so
        // that the registration matches the empty slots.
        CHAN_ResetControls();
        TEST_ButtonPass();
        MIXER_ClearModel();
        MIXER_RegisterTrimButtons();
        Transmitter = TransmitterRecord{};
    }
    static TrimDef &trim(unsigned i, uint8_t step, int8_t value = 0) {
        TrimDef &t = Model.trims[i];
        // The zero after the step is the switch source: with none chosen, value[0] is the one in
        // use. The values not given here become zero.
        t = {INP_ELEVATOR, BUT_TRIM_LV_POS, BUT_TRIM_LV_NEG, step, 0, {value}};
        return t;
    }
    static void event(unsigned key, uint8_t flags) {
        // Bypasses registration and polling, so a test can send a long press or a release without
        // holding a key for the time it takes.
        MIXER_UpdateTrim(key_mask(key), flags, nullptr);
    }
};

TEST_F(TrimTest, StepsAndClamps) {
    // Up to 99 the step counts in tenths, at least 1 per press, and a long press moves nine times
    // as far. The product is taken before the division: step 99 gives 9 * 99 / 10 = 89, not 9 * 9
    // = 81. From the rows at 110 and 190 the move is the step less 90, thus 20 and 100, and a long
    // press does not multiply it. A move that would cross centre ends at 0: 3 - 9 gives 0.
    const KeyCase cases[] = {
        {1, 0, BUT_TRIM_LV_POS, BTN_PRESS, 1},
        {1, 0, BUT_TRIM_LV_NEG, BTN_PRESS, -1},
        {1, 0, BUT_TRIM_LV_POS, BTN_LONGPRESS, 9},
        {5, 0, BUT_TRIM_LV_POS, BTN_LONGPRESS, 9},
        {10, 0, BUT_TRIM_LV_POS, BTN_PRESS, 1},
        {11, 0, BUT_TRIM_LV_POS, BTN_PRESS, 1},
        {11, 0, BUT_TRIM_LV_POS, BTN_LONGPRESS, 9},
        {20, 0, BUT_TRIM_LV_POS, BTN_PRESS, 2},
        {20, 0, BUT_TRIM_LV_POS, BTN_LONGPRESS, 18},
        {99, 0, BUT_TRIM_LV_NEG, BTN_LONGPRESS, -89},
        {110, 0, BUT_TRIM_LV_POS, BTN_PRESS, 20},
        {110, 0, BUT_TRIM_LV_POS, BTN_LONGPRESS, 20},
        {190, 0, BUT_TRIM_LV_POS, BTN_PRESS, 100},
        {1, 3, BUT_TRIM_LV_NEG, BTN_LONGPRESS, 0}, // stops at centre
        {1, -3, BUT_TRIM_LV_POS, BTN_LONGPRESS, 0},
        {20, 1, BUT_TRIM_LV_NEG, BTN_PRESS, 0},
        {1, 99, BUT_TRIM_LV_POS, BTN_LONGPRESS, 100}, // stops at the end
        {1, -100, BUT_TRIM_LV_NEG, BTN_PRESS, -100},
        {110, 90, BUT_TRIM_LV_POS, BTN_PRESS, 100},
        {1, 5, BUT_TRIM_LV_POS, BTN_RELEASE, 5},
        {1, 5, BUT_TRIM_LV_POS, BTN_RELEASE | BTN_LONGRELEASE, 5},
    };
    for (const auto &c : cases) {
        // Writes the whole slot anew, so no case sees the value the one before it left.
        trim(0, c.step, c.start);
        event(c.key, c.flags);
        EXPECT_EQ(Model.trims[0].value[0], c.expected)
            << "step " << (int)c.step << " from " << (int)c.start << " flags " << (int)c.flags;
    }
}

TEST_F(TrimTest, ValueOnTheChannelScale) {
    // Below step 10 the value is multiplied by the step and by 10: 20 at step 5 gives 1000. From
    // 10 up it is multiplied by 100 whatever the step: 3 gives 300, and -7 at step 110 gives -700.
    // Full scale is 10000.
    const struct {
        uint8_t step;
        int8_t value;
        int32_t expected;
    } cases[] = {
        {1, 1, 10},        {5, 20, 1000},   {9, -100, -9000},
        {10, 3, 300},      {110, -7, -700}, {TRIM_MOMENTARY, 100, 10000},
        {TRIM_3POS, 0, 0},
    };
    for (const auto &c : cases) {
        trim(0, c.step, c.value);
        EXPECT_EQ(MIXER_GetTrimValue(0), c.expected) << (int)c.step;
    }
}

TEST_F(TrimTest, SwitchBehaviours) {
    // On/off and three-position trims take their side from the key, while toggle and momentary
    // ones treat both keys alike. Toggle goes to -100 from 0 as well as from 100. A release
    // matters to the momentary trim, which falls to -100, and to the three-position one, which
    // returns to 0.
    const KeyCase cases[] = {
        {TRIM_ONOFF, 0, BUT_TRIM_LV_NEG, BTN_PRESS, -100},
        {TRIM_ONOFF, 0, BUT_TRIM_LV_POS, BTN_PRESS, 100},
        {TRIM_ONOFF, 100, BUT_TRIM_LV_POS, BTN_RELEASE, 100},
        {TRIM_TOGGLE, -100, BUT_TRIM_LV_POS, BTN_PRESS, 100},
        {TRIM_TOGGLE, 100, BUT_TRIM_LV_POS, BTN_PRESS, -100},
        {TRIM_TOGGLE, 0, BUT_TRIM_LV_POS, BTN_PRESS, -100},
        {TRIM_TOGGLE, 100, BUT_TRIM_LV_POS, BTN_RELEASE, 100},
        {TRIM_MOMENTARY, -100, BUT_TRIM_LV_POS, BTN_PRESS, 100},
        {TRIM_MOMENTARY, -100, BUT_TRIM_LV_NEG, BTN_PRESS, 100},
        {TRIM_MOMENTARY, 100, BUT_TRIM_LV_POS, BTN_RELEASE, -100},
        // Held past the long press: the release carries both flags.
        {TRIM_MOMENTARY, 100, BUT_TRIM_LV_POS, BTN_RELEASE | BTN_LONGRELEASE, -100},
        {TRIM_MOMENTARY, 100, BUT_TRIM_LV_POS, BTN_LONGPRESS, 100},
        {TRIM_3POS, 0, BUT_TRIM_LV_NEG, BTN_PRESS, -100},
        {TRIM_3POS, 0, BUT_TRIM_LV_POS, BTN_PRESS, 100},
        {TRIM_3POS, 100, BUT_TRIM_LV_POS, BTN_RELEASE | BTN_LONGRELEASE, 0},
        {TRIM_3POS, -100, BUT_TRIM_LV_NEG, BTN_LONGPRESS, -100},
    };
    for (const auto &c : cases) {
        trim(0, c.step, c.start);
        // Taken before the event, and the time is advanced before measuring; otherwise there would
        // be no new samples and the silence would prove nothing.
        size_t from = TEST_AudioSamples().size();
        event(c.key, c.flags);
        TEST_Advance(100);
        EXPECT_EQ(Model.trims[0].value[0], c.expected)
            << "step " << (int)c.step << " from " << (int)c.start << " flags " << (int)c.flags;
        EXPECT_EQ(tone_period(from), 0) << "a switch makes no tone";
    }
}

TEST_F(TrimTest, SwitchPositionChoosesTheValue) {
    TrimDef &t = trim(0, 1);
    t.sw = INP_FMOD0;
    int32_t *raw = MIXER_GetInputs();
    // All three positions are set low first, so that exactly one of them is high and the choice
    // does not depend on leftover inputs.
    for (unsigned i = INP_FMOD0; i < INP_FMOD0 + 3; i++) raw[i] = -10000;
    raw[INP_FMOD0 + 2] = 10000;
    event(BUT_TRIM_LV_POS, BTN_PRESS);
    // The third position is high, so the press must land in value[2] and leave the other two
    // alone.
    EXPECT_EQ(t.value[2], 1);
    EXPECT_EQ(t.value[0], 0);
    EXPECT_EQ(t.value[1], 0);
    EXPECT_EQ(MIXER_GetTrimValue(0), 10);
    // The invert bit is not part of the switch's source number.
    t.sw = 0x80 | INP_FMOD0;
    EXPECT_EQ(&MIXER_GetTrim(0), &t.value[2]);
}

TEST_F(TrimTest, SwitchLookupStaysInsideTheSources) {
    TrimDef &t = trim(0, 1);
    // A switch takes three consecutive sources. From NUM_SOURCES - 1 the third would be
    // NUM_SOURCES + 1, past the last one, so the lookup falls back to value[0] without reading the
    // inputs there.
    for (uint8_t sw : {uint8_t(NUM_SOURCES - 1), uint8_t(NUM_SOURCES), uint8_t(0xFF)}) {
        t.sw = sw;
        EXPECT_EQ(&MIXER_GetTrim(0), &t.value[0]) << (int)sw;
    }
    // Source numbers run up to and including NUM_SOURCES, so a switch at NUM_SOURCES - 2 just fits
    // and its third position is the last source.
    MIXER_GetInputs()[NUM_SOURCES] = 10000;
    t.sw = NUM_SOURCES - 2;
    EXPECT_EQ(&MIXER_GetTrim(0), &t.value[2]);
}

TEST_F(TrimTest, KeysOutsideTheKeyRangeMoveNothing) {
    TrimDef &t = trim(0, 1);
    for (uint8_t key : {uint8_t(19), uint8_t(32), uint8_t(33), uint8_t(200)}) {
        t.pos = key;
        t.neg = key;
        // With every bit of the mask set, a key number that still yielded a bit would move the
        // trim. 32 and above have no bit in a 32-bit mask; 19 has one and must be ignored all the
        // same.
        MIXER_UpdateTrim(0xFFFFFFFFu, BTN_PRESS, nullptr);
        EXPECT_EQ(t.value[0], 0) << (int)key;
    }
}

TEST_F(TrimTest, OneKeyMovesEveryTrimThatNamesIt) {
    trim(0, 1);
    // Slots 1 and 2 stay empty, which shows that the search does not end at the first unused slot.
    trim(3, 20);
    event(BUT_TRIM_LV_POS, BTN_PRESS);
    EXPECT_EQ(Model.trims[0].value[0], 1);
    EXPECT_EQ(Model.trims[3].value[0], 2);
}

TEST_F(TrimTest, StickTrimFollowsTheStickMode) {
    TrimDef &t = trim(0, 10, 7);
    // A stick rather than an input: which input it trims depends on the mode, elevator in mode 1
    // and throttle in mode 2.
    t.src = 2; // LEFT_V
    Transmitter.mode = 1;
    EXPECT_EQ(MIXER_GetSourceTrim(INP_ELEVATOR), 700);
    EXPECT_EQ(MIXER_GetSourceTrim(INP_THROTTLE), 0);
    EXPECT_TRUE(MIXER_SourceHasTrim(INP_ELEVATOR));
    Transmitter.mode = 2;
    EXPECT_EQ(MIXER_GetSourceTrim(INP_THROTTLE), 700);
    EXPECT_EQ(MIXER_GetSourceTrim(INP_ELEVATOR), 0);
    EXPECT_FALSE(MIXER_SourceHasTrim(INP_ELEVATOR));
    EXPECT_FALSE(MIXER_SourceHasTrim(0)) << "unused slots trim nothing";
    EXPECT_EQ(MIXER_GetSourceTrim(0), 0);
    // A channel can be trimmed too; the first slot that names it counts.
    trim(1, 10, 4).src = SRC_CH1 + 2;
    trim(2, 10, 9).src = SRC_CH1 + 2;
    // 4 * 100 from slot 1, neither slot 2's 900 nor the sum of both.
    EXPECT_EQ(MIXER_GetSourceTrim(SRC_CH1 + 2), 400);
}

TEST_F(TrimTest, CycleTableFollowsEveryChangeOfTheSlots) {
    // The table a mixer cycle uses against the lookup of one source at a
    // time, after each change of the slots, the stick mode or a switch.
    auto disagreement = [] {
        SourceTrims table;
        MIXER_GetSourceTrims(&table);
        for (unsigned s = 0; s <= NUM_SOURCES; s++)
            if (table.of(s) != MIXER_GetSourceTrim(s))
                return "source " + std::to_string(s) + ": " + std::to_string(table.of(s)) +
                       " instead of " + std::to_string(MIXER_GetSourceTrim(s));
        return std::string();
    };
    int32_t *raw = MIXER_GetInputs();
    // The changes build on each other, so their order matters. Once slot 1 has moved away, the
    // channel is trimmed by slot 2: 9 * 5 * 10 = 450, then -1500 for the value -30, then -3000 at
    // step 100, and 5500 when the switch picks 55.
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"no trims", [] {}},
        {"LEFT_V trimmed in mode 1", [] { trim(0, 10, 7).src = 2; }},
        {"mode 2", [] { Transmitter.mode = 2; }},
        {"mode 4", [] { Transmitter.mode = 4; }},
        {"no such mode", [] { Transmitter.mode = 9; }},
        {"a channel trimmed twice",
         [] {
             trim(1, 10, 4).src = SRC_CH1 + 2;
             trim(2, 5, 9).src = SRC_CH1 + 2;
         }},
        {"the first of them moved to Virt1", [] { Model.trims[1].src = SRC_VIRT1; }},
        {"a value changed", [] { Model.trims[2].value[0] = -30; }},
        {"a step changed", [] { Model.trims[2].step = 100; }},
        {"a switch chooses the value",
         [&raw] {
             Model.trims[2].sw = INP_GEAR0;
             Model.trims[2].value[1] = 55;
             raw[INP_GEAR0] = -10000;
             raw[INP_GEAR0 + 1] = 10000;
         }},
        {"a source past the last", [] { trim(3, 10, 1).src = NUM_SOURCES + 1; }},
        {"all cleared", [] { memset(Model.trims, 0, sizeof(Model.trims)); }},
    };
    for (const auto &[what, change] : changes) {
        change();
        EXPECT_EQ(disagreement(), "") << what;
    }
}

TEST_F(TrimTest, TonesTellTheDistanceFromCentre) {
    const struct {
        uint8_t step;
        int8_t start;
        unsigned key;
        uint8_t flags;
        unsigned hz;
    } cases[] = {
        {1, 1, BUT_TRIM_LV_NEG, BTN_PRESS, 3951}, // at centre
        {1, 0, BUT_TRIM_LV_POS, BTN_PRESS, 1300}, // away from centre
        {1, 0, BUT_TRIM_LV_NEG, BTN_PRESS, 1300},
        {1, 5, BUT_TRIM_LV_NEG, BTN_PRESS, 1000}, // toward centre
        {1, -5, BUT_TRIM_LV_POS, BTN_PRESS, 1000},
        {1, 0, BUT_TRIM_LV_POS, BTN_LONGPRESS, 1090}, // 9 counts: pitch by distance
        {110, -50, BUT_TRIM_LV_NEG, BTN_PRESS, 1700},
        {110, 0, BUT_TRIM_LV_POS, BTN_PRESS, 1200},
    };
    for (const auto &c : cases) {
        trim(0, c.step, c.start);
        size_t from = TEST_AudioSamples().size();
        event(c.key, c.flags);
        // Also long enough that the next case's tone is not held back by the spacing.
        TEST_Advance(200);
        EXPECT_EQ(tone_period(from), period_of(c.hz)) << (int)c.start << " " << c.hz;
    }
}

TEST_F(TrimTest, DistanceTonesAreSpacedButTheCentreToneIsNot) {
    trim(0, 1, 5);
    size_t from = TEST_AudioSamples().size();
    event(BUT_TRIM_LV_POS, BTN_PRESS);
    TEST_Advance(120);
    EXPECT_EQ(tone_period(from), period_of(1300));
    from = TEST_AudioSamples().size();
    event(BUT_TRIM_LV_POS, BTN_PRESS); // 120 ms after the last tone: too soon
    TEST_Advance(20);
    EXPECT_EQ(tone_period(from), 0);
    // One count from centre, so the next press down lands on 0.
    Model.trims[0].value[0] = 1;
    from = TEST_AudioSamples().size();
    event(BUT_TRIM_LV_NEG, BTN_PRESS); // to centre: always heard
    TEST_Advance(120);
    EXPECT_EQ(tone_period(from), period_of(3951));
    from = TEST_AudioSamples().size();
    // Only 120 ms after the centre tone, so that tone cannot have restarted the spacing.
    event(BUT_TRIM_LV_POS, BTN_PRESS); // 260 ms after the last distance tone
    TEST_Advance(120);
    EXPECT_EQ(tone_period(from), period_of(1300));
}

TEST_F(TrimTest, ToneLoudnessFollowsTheVolume) {
    Transmitter.volume = 5;
    trim(0, 1);
    size_t from = TEST_AudioSamples().size();
    event(BUT_TRIM_LV_POS, BTN_PRESS);
    TEST_Advance(100);
    // Volume 5 gives half of full amplitude.
    EXPECT_NEAR(loudest(from), 0.5f, 0.01f);
}

// A held key, polled at the main loop's pace through the button layer.
TEST_F(TrimTest, LongPressStopsAtCentreUntilPressedAgain) {
    trim(0, 1, 3);
    MIXER_RegisterTrimButtons();
    EMU_SetKey(BUT_TRIM_LV_NEG, true);
    for (int t = 0; t < 1000; t += 5) {
        TEST_ButtonPass();
        TEST_Advance(5);
    }
    EXPECT_EQ(Model.trims[0].value[0], 0) << "2 on the press, 0 on the first repeat, then no more";
    EMU_SetKey(BUT_TRIM_LV_NEG, false);
    // The button layer must see the key up in a pass of its own, or the next press would look like
    // the same hold.
    TEST_ButtonPass();
    EMU_SetKey(BUT_TRIM_LV_NEG, true);
    TEST_ButtonPass();
    EXPECT_EQ(Model.trims[0].value[0], -1);
}

TEST_F(TrimTest, MomentaryTrimDropsAfterALongHold) {
    trim(0, TRIM_MOMENTARY, -100);
    MIXER_RegisterTrimButtons();
    EMU_SetKey(BUT_TRIM_LV_POS, true);
    // Long enough for long-press events, which must leave the trim at 100.
    for (int t = 0; t < 800; t += 5) {
        TEST_ButtonPass();
        TEST_Advance(5);
    }
    EXPECT_EQ(Model.trims[0].value[0], 100);
    EMU_SetKey(BUT_TRIM_LV_POS, false);
    TEST_ButtonPass();
    EXPECT_EQ(Model.trims[0].value[0], -100);
}

TEST_F(TrimTest, RegistrationFollowsTheTrims) {
    trim(0, 1);
    MIXER_RegisterTrimButtons();
    Model.trims[0].pos = BUT_TRIM_R_POS;
    Model.trims[0].neg = BUT_TRIM_R_NEG;
    EMU_SetKey(BUT_TRIM_R_POS, true);
    TEST_ButtonPass();
    EXPECT_EQ(Model.trims[0].value[0], 0) << "not registered for TRIM_R+ yet";
    // Released before registering again, so that the second press is a new one for the new
    // registration.
    EMU_SetKey(BUT_TRIM_R_POS, false);
    TEST_ButtonPass();
    MIXER_RegisterTrimButtons();
    EMU_SetKey(BUT_TRIM_R_POS, true);
    TEST_ButtonPass();
    EXPECT_EQ(Model.trims[0].value[0], 1);
}

// The host key of the window (Shift+Q raises the left vertical trim)
// through the main loop's passes, heard in the tone output.
TEST_F(TrimTest, HostTrimKeyThroughTheMainLoop) {
    trim(0, 1);
    MIXER_RegisterTrimButtons();
    size_t from = TEST_AudioSamples().size();
    EMU_HostKey(true, "Q", 'q', true);
    for (int t = 0; t < 700; t += 5) {
        EventLoop();
        TEST_Advance(5);
    }
    EMU_HostKey(false, "Q", 'q', true);
    EventLoop();
    // The press, then repeats at 505 and 605 ms of 9 counts each.
    EXPECT_EQ(Model.trims[0].value[0], 19);
    // 19 counts at step 1, each worth 10.
    EXPECT_EQ(MIXER_GetSourceTrim(INP_ELEVATOR), 190);
    const auto &s = TEST_AudioSamples();
    size_t first_tone = from;
    while (first_tone < s.size() && s[first_tone] == 0.0f) first_tone++;
    // Ends the test here when all is silent, since the copy below needs samples after this point.
    ASSERT_LT(first_tone, s.size()) << "no tone heard";
    // The first 100 ms: the 1300 Hz press tone.
    std::vector<float> head(s.begin() + (long)first_tone, s.begin() + (long)first_tone + 4000);
    int crossings = 0;
    for (size_t i = 1; i < head.size(); i++) crossings += head[i - 1] <= 0 && head[i] > 0;
    // Counted over the head alone because the first repeat, reaching 10, sounds at another pitch
    // and would spoil an average over the whole hold. The tolerance covers the partial periods at
    // both ends.
    EXPECT_NEAR(crossings, 4000 / period_of(1300), 2);
}

} // namespace
