/*
 * Checks how the mixer turns inputs into channel values, first one stage at a time and then in
 * whole cycles. The stage tests write values straight into the array from MIXER_GetInputs, or into
 * a local one of the same layout, and call a single step: a mixer, the limits, a swash output,
 * reading a source. The cycle tests move emulated sticks and switches with host keys, run
 * MIXER_CalcChannels and read Channels. They share the globals Model, Transmitter and the PPM
 * state, which the fixture resets before each test. Values are in units of 10000 for 100 %.
 */
#include "mixer/mixer.h"

#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "mixer/curves.h"
#include "mixer/trim.h"
#include "mixer_fixture.h"
#include "platform/clock.h"

namespace {

constexpr unsigned CH(unsigned n) {
    return n - 1;
} // channel index of Ch n
constexpr unsigned VIRT(unsigned n) {
    return 15 + n;
} // channel index of Virt n
// Both the number a mixer names as its source and the place of the channel in the value array, so
// raw()[SRC_OF(CH(1))] is what a mixer on Ch1 writes and what others read.
constexpr unsigned SRC_OF(unsigned index) {
    return SRC_CH1 + index;
}

// The mixer's live array, not a copy: a value written here is what the next call works on.
int32_t *raw() {
    return MIXER_GetInputs();
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override { reset_mixer_test(); }
    // The model goes first, so that MIXER_Init starts from an empty one. The transmitter is put
    // back because some tests change the stick mode.
    void TearDown() override {
        MIXER_ClearModel();
        MIXER_Init();
        CHAN_ResetControls();
        Transmitter = TransmitterRecord{};
    }
    // One tap of a stick key moves the stick by 20 %, or 2000 units, up to full travel. A tap of z
    // switches GEAR between its two positions.
    static void key(char c, int times = 1) { tap_host_key(c, times); }
    static void cycles(int n) {
        for (int i = 0; i < n; i++) MIXER_CalcChannels();
    }
};

// One mixer on Ch1 from input 1 set to v, over a channel value d.
struct CombineCase {
    uint8_t mux;
    int32_t d, v;
    int scalar, offset;
    bool with_previous;
    int32_t previous, expected;
};

TEST_F(MixerTest, CombineModes) {
    // A delay moves from previous towards d, and the mixer's own value sets how slowly: 100 %
    // gives 10 units, 50 % gives 20, and the sign of v does not matter, so 100 goes to 80 on the
    // way to -10000. Multiplying takes 10000 as one: 5000 times 5000 gives 2500. With scalar 127
    // and offset 100, an input of 10000 becomes 12700 + 10000 = 22700.
    const CombineCase cases[] = {
        {MUX_REPLACE, 123, 5000, 100, 0, true, 0, 5000},
        {MUX_MULTIPLY, 5000, 5000, 100, 0, true, 0, 2500},
        {MUX_MULTIPLY, -5000, 5000, 100, 0, true, 0, -2500},
        // An unclamped cyclic output times a large value needs 64 bits.
        {MUX_MULTIPLY, 200000, 30000, 100, 0, true, 0, 32767},
        {MUX_ADD, 3000, 0, 100, 10, true, 0, 4000},
        {MUX_ADD, 30000, 10000, 100, 0, true, 0, 32767},
        {MUX_ADD, -30000, -10000, 100, 0, true, 0, -32768},
        {MUX_MAX, -2000, 1000, 100, 0, true, 0, 1000},
        {MUX_MAX, 2000, 1000, 100, 0, true, 0, 2000},
        {MUX_MIN, -2000, 1000, 100, 0, true, 0, -2000},
        {MUX_MIN, 2000, 1000, 100, 0, true, 0, 1000},
        {MUX_DELAY, 10000, 10000, 100, 0, true, 0, 10},  // 100 %: 10 units a cycle
        {MUX_DELAY, -10000, 5000, 100, 0, true, 0, -20}, // 50 %: 20 units
        {MUX_DELAY, -10000, -5000, 100, 0, true, 100, 80},
        {MUX_DELAY, 10000, 0, 100, 0, true, 0, 10000},  // 0 %: jumps
        {MUX_DELAY, 10000, 99, 100, 0, true, 0, 10000}, // below 1 %: jumps
        {MUX_DELAY, 10000, 10000, 100, 0, false, 0, 10000},
        {MUX_BEEP, 1234, 5000, 100, 0, true, 0, 1234},
        {9, 1234, 5000, 100, 0, true, 0, 5000}, // unknown modes replace
        // The mixer result is not clamped to full travel, only to 16 bits.
        {MUX_REPLACE, 0, 10000, 127, 100, true, 0, 22700},
        {MUX_REPLACE, 0, 10000, -128, -100, true, 0, -22800},
        {MUX_REPLACE, 0, -333, 50, 0, true, 0, -166}, // truncated toward zero
    };
    for (const auto &c : cases) {
        MixerEntry m = make_mixer(INP_AILERON, CH(1), c.mux, c.scalar, c.offset);
        raw()[INP_AILERON] = c.v;
        raw()[SRC_OF(CH(1))] = c.d;
        MIXER_ApplyMixer(&m, raw(), c.with_previous ? &c.previous : nullptr);
        EXPECT_EQ(raw()[SRC_OF(CH(1))], c.expected) << "mux " << (int)c.mux << " d " << c.d;
    }
}

TEST_F(MixerTest, SourceSwitchAndTrimOfOneMixer) {
    Model.trims[0] = {INP_AILERON, BUT_TRIM_RH_POS, BUT_TRIM_RH_NEG, 10, 0, {5}}; // +500
    // 777 marks a channel that was not written. A mixer's switch is on when its value, after any
    // inversion, is above zero, so a centred stick is off both ways.
    const struct {
        unsigned src, sw;
        bool usetrim;
        int32_t expected;
    } cases[] = {
        {INP_AILERON, 0, false, 3000},
        {0x80 | INP_AILERON, 0, false, -3000},
        {INP_AILERON, 0, true, 3500},
        {0x80 | INP_AILERON, 0, true, -3500}, // the trim follows the inversion
        {INP_AILERON, INP_GEAR1, false, 777}, // switch off: unchanged
        {INP_AILERON, 0x80 | INP_GEAR1, false, 3000},
        {INP_AILERON, INP_GEAR0, false, 3000},
        {INP_AILERON, INP_ELEVATOR, false, 777}, // centred: not above zero
        {INP_AILERON, 0x80 | INP_ELEVATOR, false, 777},
        {0, 0, false, 777},               // unused
        {NUM_SOURCES + 1, 0, false, 777}, // no such source
        {INP_AILERON, NUM_SOURCES + 5, false, 777},
    };
    raw()[INP_GEAR0] = 10000;
    raw()[INP_GEAR1] = -10000;
    raw()[INP_ELEVATOR] = 0;
    for (const auto &c : cases) {
        MixerEntry m = make_mixer(c.src, CH(2));
        m.usetrim = c.usetrim;
        m.sw = (uint8_t)c.sw;
        // Written anew for each case, because the channel keeps the result of the one before.
        raw()[INP_AILERON] = 3000;
        raw()[SRC_OF(CH(2))] = 777;
        MIXER_ApplyMixer(&m, raw(), nullptr);
        EXPECT_EQ(raw()[SRC_OF(CH(2))], c.expected) << c.src << " sw " << c.sw;
    }
}

TEST_F(MixerTest, DestinationsPastTheChannelsAreNotWritten) {
    // One more than NUM_SOURCES, since source numbers start at 1 and 0 stands for none.
    int32_t values[NUM_SOURCES + 1] = {};
    values[INP_AILERON] = 5000;
    // 26 is the first index past the last channel; its place in the array would fall right behind
    // the channels' values, so the check below runs to the end of the array.
    for (unsigned dest : {26u, 40u, 255u}) {
        MixerEntry m = make_mixer(INP_AILERON, dest);
        MIXER_ApplyMixer(&m, values, nullptr);
    }
    for (unsigned i = SRC_CH1; i <= NUM_SOURCES; i++) EXPECT_EQ(values[i], 0) << i;
}

TEST_F(MixerTest, LimitStages) {
    ChannelLimit def{};
    MIXER_SetDefaultLimit(&def);
    // Gives the default limit with one thing changed, so that a case shows the effect of that
    // setting alone.
    auto with = [&](auto change) {
        ChannelLimit l = def;
        change(l);
        return l;
    };
    // stages chooses which steps run. APPLY_LIMITS alone leaves out both the reverse and the
    // safety value, so 3000 on a reversed channel stays 3000. The speed limit counts from
    // previous: at speed 60, going from 200 towards -10000 ends at 200 - 500 = -300. Without a
    // previous value the channel jumps.
    const struct {
        ChannelLimit limit;
        int32_t v;
        unsigned stages;
        bool with_previous;
        int32_t previous, expected;
    } cases[] = {
        {def, 20000, APPLY_ALL, true, 20000, 15000},
        {def, -20000, APPLY_ALL, true, -20000, -15000},
        {def, 40000, APPLY_SAFETY, true, 0, 32767}, // without travel: 16 bits
        {def, -40000, 0, true, 0, -32768},
        {with([](ChannelLimit &l) { l.max = 100, l.min = 50; }), 12000, APPLY_ALL, true, 0, 10000},
        {with([](ChannelLimit &l) { l.max = 100, l.min = 50; }), -7000, APPLY_ALL, true, 0, -5000},
        {with([](ChannelLimit &l) { l.scale = 50; }), 10000, APPLY_ALL, true, 0, 5000},
        {with([](ChannelLimit &l) { l.scale_neg = 200; }), -5000, APPLY_ALL, false, 0, -10000},
        {with([](ChannelLimit &l) { l.scale_neg = 200; }), 5000, APPLY_ALL, false, 0, 5000},
        {with([](ChannelLimit &l) { l.flags = CH_REVERSE; }), 3000, APPLY_ALL, false, 0, -3000},
        {with([](ChannelLimit &l) { l.flags = CH_REVERSE; }), 3000, APPLY_LIMITS, false, 0, 3000},
        {with([](ChannelLimit &l) { l.subtrim = 15; }), 0, APPLY_ALL, false, 0, 150},
        {with([](ChannelLimit &l) { l.subtrim = -15; }), 0, APPLY_ALL, false, 0, -150},
        // Subtrim after reverse.
        {with([](ChannelLimit &l) { l.flags = CH_REVERSE, l.subtrim = 10; }), 1000, APPLY_ALL,
         false, 0, -900},
        // Speed 60: 500 units a cycle.
        {with([](ChannelLimit &l) { l.speed = 60; }), 10000, APPLY_ALL, true, 0, 500},
        {with([](ChannelLimit &l) { l.speed = 60; }), -10000, APPLY_ALL, true, 200, -300},
        {with([](ChannelLimit &l) { l.speed = 60; }), 10000, APPLY_ALL, false, 0, 10000},
        // The step truncates: 8.3, 16.65 and 2116.65 units.
        {with([](ChannelLimit &l) { l.speed = 1; }), 10000, APPLY_ALL, true, 0, 8},
        {with([](ChannelLimit &l) { l.speed = 2; }), 10000, APPLY_ALL, true, 0, 16},
        {with([](ChannelLimit &l) { l.speed = 2; }), -10000, APPLY_ALL, true, 0, -16},
        {with([](ChannelLimit &l) { l.speed = 254; }), 10000, APPLY_ALL, true, 0, 2116},
        // Safety on (GEAR0 reads positive): forced value, then scale,
        // reverse and travel, but no speed limit.
        {with([](ChannelLimit &l) {
             // The forced -100 % is -10000 and the reverse makes it 10000; the channel's own 5000
             // plays no part.
             l.safetysw = INP_GEAR0, l.safetyval = -100, l.flags = CH_REVERSE;
         }),
         5000, APPLY_ALL, true, 0, 10000},
        {with([](ChannelLimit &l) { l.safetysw = INP_GEAR0, l.safetyval = 50, l.scale = 50; }), 0,
         APPLY_ALL, true, 0, 2500},
        {with([](ChannelLimit &l) { l.safetysw = INP_GEAR0, l.safetyval = 100, l.speed = 1; }), 0,
         APPLY_ALL, true, 0, 10000},
        {with([](ChannelLimit &l) { l.safetysw = INP_GEAR0, l.safetyval = 100; }), 0, APPLY_LIMITS,
         true, 0, 0},
        {with([](ChannelLimit &l) { l.safetysw = INP_GEAR1, l.safetyval = 100; }), 7, APPLY_ALL,
         true, 7, 7},
        {with([](ChannelLimit &l) { l.safetysw = 0x80 | INP_GEAR1, l.safetyval = 100; }), 7,
         APPLY_ALL, true, 7, 10000},
    };
    // GEAR0 reads as on and GEAR1 as off, so a safety switch on GEAR1 acts only when inverted.
    raw()[INP_GEAR0] = 10000;
    raw()[INP_GEAR1] = -10000;
    for (const auto &c : cases) {
        int32_t values[NUM_SOURCES + 1] = {};
        values[SRC_OF(CH(4))] = c.v;
        // Indexed by channel, unlike values, which is indexed by source; it covers the outputs
        // only, as virtual channels have no speed limit.
        int32_t previous[NUM_OUT_CHANNELS] = {};
        previous[CH(4)] = c.previous;
        EXPECT_EQ(MIXER_ApplyLimits(CH(4), &c.limit, values, c.with_previous ? previous : nullptr,
                                    c.stages),
                  c.expected)
            << "v " << c.v << " stages " << c.stages;
    }
}

TEST_F(MixerTest, ChannelTrimComesBeforeTheLimits) {
    Model.trims[2] = {SRC_OF(CH(4)), BUT_TRIM_L_POS, BUT_TRIM_L_NEG, 10, 0, {10}};
    ChannelLimit l{};
    MIXER_SetDefaultLimit(&l);
    l.flags = CH_REVERSE;
    int32_t values[NUM_SOURCES + 1] = {};
    values[SRC_OF(CH(4))] = 500;
    // 500 plus a trim of 1000, then reversed, is -1500. A trim added after the reverse would give
    // 500.
    EXPECT_EQ(MIXER_ApplyLimits(CH(4), &l, values, nullptr, APPLY_ALL), -1500);
    // A virtual channel gets its trim and nothing else; it has no limit.
    Model.trims[2].src = SRC_OF(VIRT(3));
    values[SRC_OF(VIRT(3))] = 40000;
    // 40000 + 1000 = 41000 shows that a virtual channel is not even cut to 16 bits, and that its
    // limit may be null.
    EXPECT_EQ(MIXER_ApplyLimits(VIRT(3), nullptr, values, nullptr, APPLY_ALL), 41000);
    // An index past the channels gives 0.
    EXPECT_EQ(MIXER_ApplyLimits(26, &l, values, nullptr, APPLY_ALL), 0);
}

TEST_F(MixerTest, SwashOutputs) {
    // Each axis its own mix, so that a mix applied to the wrong axis shows.
    constexpr std::array<uint8_t, 3> same60 = {60, 60, 60}, full = {100, 100, 100},
                                     own = {50, 60, 70}, double_mix = {200, 200, 200};
    // After mix and inversion, with A, E and C for the three axes: type 120 gives C - E, C + E/2 +
    // A and C + E/2 - A. 120X swaps the parts of A and E. 140 uses the whole E instead of half. 90
    // gives C - E, C + A and C - A. For 1000, 2000 and 3000, type 120 yields 1000, 5000 and 3000.
    // No swash ignores mix and inversion alike, while an unknown type inverts but does not mix.
    const struct {
        SwashType type;
        uint8_t invert;
        std::array<uint8_t, 3> mix;
        int32_t ail, ele, col;
        int32_t out[3];
    } cases[] = {
        {SWASH_TYPE_120, 0, same60, 0, 0, 10000, {6000, 6000, 6000}},
        {SWASH_TYPE_120, 0, full, 1000, 2000, 3000, {1000, 5000, 3000}},
        {SWASH_TYPE_120X, 0, full, 1000, 2000, 3000, {2000, 5500, 1500}},
        {SWASH_TYPE_140, 0, full, 1000, 2000, 3000, {1000, 6000, 4000}},
        {SWASH_TYPE_90, 0, full, 1000, 2000, 3000, {1000, 4000, 2000}},
        // Mixed to 500, 1200 and 2100.
        {SWASH_TYPE_120, 0, own, 1000, 2000, 3000, {900, 3200, 2200}},
        {SWASH_TYPE_120X, 0, own, 1000, 2000, 3000, {1600, 3550, 1150}},
        {SWASH_TYPE_140, 0, own, 1000, 2000, 3000, {900, 3800, 2800}},
        {SWASH_TYPE_90, 0, own, 1000, 2000, 3000, {900, 2600, 1600}},
        {SWASH_TYPE_NONE, 7, own, 1000, 2000, 3000, {1000, 2000, 3000}}, // Virt1...3 as they are
        {SWASH_TYPE_120, 7, full, 1000, 2000, 3000, {-1000, -5000, -3000}},
        {SWASH_TYPE_120, SWASH_INV_ELEVATOR, full, 1000, 2000, 3000, {5000, 3000, 1000}},
        {SWASH_TYPE_120, SWASH_INV_AILERON, full, 1000, 2000, 3000, {1000, 3000, 5000}},
        {SWASH_TYPE_120, SWASH_INV_COLLECTIVE, full, 1000, 2000, 3000, {-5000, -1000, -3000}},
        // Halves truncate toward zero.
        {SWASH_TYPE_120, 0, full, 0, -3, 0, {3, -1, -1}},
        {SWASH_TYPE_120X, 0, full, -3, 0, 0, {3, -1, -1}},
        {SWASH_TYPE_120, 0, same60, 1000, 0, 0, {0, 600, -600}},
        {(SwashType)7, SWASH_INV_AILERON, own, 1000, 2000, 3000, {-1000, 2000, 3000}},
        // Unclamped: the limits come later.
        {SWASH_TYPE_140, 0, double_mix, 32767, 32767, 32767, {0, 196602, 65534}},
    };
    for (const auto &c : cases) {
        Model.swash_type = c.type;
        Model.swash_invert = c.invert;
        std::copy(c.mix.begin(), c.mix.end(), Model.swashmix);
        int32_t values[NUM_SOURCES + 1] = {};
        // Aileron, elevator and collective come from Virt1, Virt2 and Virt3 in this order.
        values[SRC_VIRT1] = c.ail;
        values[SRC_VIRT1 + 1] = c.ele;
        values[SRC_VIRT1 + 2] = c.col;
        for (unsigned n = 1; n <= 3; n++)
            EXPECT_EQ(MIXER_CreateCyclicOutput(values, n), c.out[n - 1])
                << "type " << c.type << " invert " << (int)c.invert << " mix " << (int)c.mix[0]
                << " " << (int)c.mix[1] << " " << (int)c.mix[2] << " output " << n;
    }
}

TEST_F(MixerTest, SourceAsBoolean) {
    // As a boolean a source is on above -90 %: -8999 counts, -9000 does not, and a centred stick
    // is on. This differs from a mixer's switch, which has to be above zero.
    raw()[INP_GEAR0] = -10000;
    raw()[INP_AILERON] = -8999;
    raw()[INP_ELEVATOR] = -9000;
    raw()[SRC_OF(CH(1))] = -20000;
    // Ch2 itself holds -10000, but its safety switch is on, so the safety value of 100 % decides.
    Model.limits[CH(2)].safetysw = INP_GEAR1;
    Model.limits[CH(2)].safetyval = 100;
    raw()[INP_GEAR1] = 10000;
    raw()[SRC_OF(CH(2))] = -10000;
    const struct {
        unsigned src;
        bool expected;
    } cases[] = {
        {0, false},
        {0x80, false},
        {INP_GEAR0, false},
        {0x80 | INP_GEAR0, true},
        {INP_AILERON, true},
        {INP_ELEVATOR, false},
        {SRC_OF(CH(1)), false},
        {0x80 | SRC_OF(CH(1)), true},
        {SRC_OF(CH(2)), true}, // safety forces +100 %
    };
    for (const auto &c : cases) EXPECT_EQ(MIXER_SourceAsBoolean(c.src), c.expected) << c.src;
}

TEST_F(MixerTest, CachedInputsRefreshOnlyRealMovement) {
    int32_t cache[NUM_SOURCES + 1] = {};
    raw()[INP_AILERON] = 100;
    raw()[INP_AUX2] = -101;
    raw()[INP_TRN0 + 1] = 10000;
    raw()[SRC_CH1] = 5000; // not an input
    // 100 is the change that is still ignored: AIL moved by exactly 100 and keeps its cached 0,
    // while AUX2 at -101 is copied.
    EXPECT_TRUE(MIXER_GetCachedInputs(cache, 100));
    EXPECT_EQ(cache[INP_AILERON], 0);
    EXPECT_EQ(cache[INP_AUX2], -101);
    EXPECT_EQ(cache[INP_TRN0 + 1], 10000);
    EXPECT_EQ(cache[SRC_CH1], 0);
    // The cache now agrees apart from AIL's 100 units, which do not count as movement, so there is
    // nothing to report.
    EXPECT_FALSE(MIXER_GetCachedInputs(cache, 100));
}

TEST_F(MixerTest, Names) {
    const char *templates[] = {"None",    "Simple",  "Expo&DR", "Complex",
                               "Cyclic1", "Cyclic2", "Cyclic3", "Unknown"};
    for (unsigned k = 0; k < 8; k++) EXPECT_STREQ(MIXER_TemplateName(k), templates[k]);
    EXPECT_STREQ(MIXER_TemplateName(200), "Unknown");
    // Past the last type the name is empty, whereas an unknown template has the name Unknown.
    const char *swash[] = {"None", "120", "120X", "140", "90", ""};
    for (unsigned t = 0; t < 6; t++) EXPECT_STREQ(MIXER_SwashType(t), swash[t]);
}

TEST_F(MixerTest, InitClearsInputsAndOutputs) {
    raw()[SRC_OF(VIRT(1))] = 5;
    Channels[3] = 7;
    // Clears the values the mixers read as well as the outputs, so no channel starts from an old
    // value.
    MIXER_Init();
    EXPECT_EQ(raw()[SRC_OF(VIRT(1))], 0);
    EXPECT_EQ(Channels[3], 0);
}

// Whole cycles with the emulated sticks.

TEST_F(MixerTest, OneStickMixerScaledByTheLimits) {
    set_model_mixers({make_mixer(INP_AILERON, CH(1))});
    key('r', 3); // AIL to +60 %
    cycles(1);
    EXPECT_EQ(Channels[CH(1)], 6000);
    // Limits are read from the model in each cycle, so a change needs no announcement: 6000
    // becomes 3000, and reversed -3000.
    Model.limits[CH(1)].scale = 50;
    cycles(1);
    EXPECT_EQ(Channels[CH(1)], 3000);
    Model.limits[CH(1)].flags = CH_REVERSE;
    cycles(1);
    EXPECT_EQ(Channels[CH(1)], -3000);
    for (unsigned i = 1; i < NUM_OUT_CHANNELS; i++) EXPECT_EQ(Channels[i], 0) << i;
}

TEST_F(MixerTest, SticksFollowTheStickMode) {
    set_model_mixers({make_mixer(INP_ELEVATOR, CH(2)), make_mixer(INP_THROTTLE, CH(3))});
    key('q', 2); // LEFT_V up two steps
    cycles(1);
    EXPECT_EQ(Channels[CH(2)], 4000) << "mode 1: LEFT_V is the elevator";
    EXPECT_EQ(Channels[CH(3)], -10000);
    // The new mode changes which input a stick feeds, not where the stick stands. LEFT_V stays at
    // 40 %, and the stick that rested at -100 % as the throttle is now the elevator.
    Transmitter.mode = 2;
    cycles(1);
    EXPECT_EQ(Channels[CH(2)], -10000);
    EXPECT_EQ(Channels[CH(3)], 4000) << "mode 2: LEFT_V is the throttle";
}

TEST_F(MixerTest, SlotsEditedInPlaceReachTheNextCycle) {
    // Ch1 from AIL at 40 % through a smooth 5-point curve: the segment from
    // 0 to 50 % and the slopes at both its ends.
    MixerEntry m = make_mixer(INP_AILERON, CH(1));
    m.curve.type = CURVE_5POINT;
    m.curve.smooth = 1;
    // Points -100, -50, 0, 50, 100: a straight line before the edits.
    for (int i = 0; i < 5; i++) m.curve.points[i] = (int8_t)(-100 + 50 * i);
    Model.templates[CH(1)] = MIXERTEMPLATE_COMPLEX;
    ASSERT_EQ(MIXER_SetMixers(&m, 1), 1);
    Model.trims[0] = {INP_AILERON, BUT_TRIM_RH_POS, BUT_TRIM_RH_NEG, 10, 0, {5}};
    key('r', 2);
    cycles(1);
    MixerEntry &slot = Model.mixers[0];
    // What the slot as it stands makes of the inputs, which stay put, and of
    // the channel's value before the cycle.
    auto expect_the_slot_as_it_is = [&](const char *after) {
        // Taken before the cycle, since the cycle overwrites the channel value that an adding
        // mixer builds on.
        int32_t values[NUM_SOURCES + 1];
        memcpy(values, raw(), sizeof(values));
        cycles(1);
        // A copy outside the model's slots, so the value it gives comes from the mixer's fields as
        // they are now and can serve as the reference for the cycle.
        MixerEntry copy = slot;
        MIXER_ApplyMixer(&copy, values, nullptr);
        EXPECT_EQ(Channels[CH(1)], values[SRC_OF(CH(1))]) << after;
    };
    expect_the_slot_as_it_is("publishing");
    int32_t published = Channels[CH(1)];
    slot.curve.points[3] = 90;
    MIXER_MixerChanged(&slot);
    expect_the_slot_as_it_is("an announced edit");
    // Makes sure the edited point affects the result at this stick position; otherwise the
    // comparison would prove nothing.
    EXPECT_NE(Channels[CH(1)], published);
    // The edits pile up, each one made on top of those before it, and none is announced with
    // MIXER_MixerChanged: a cycle has to notice them by itself.
    const std::pair<const char *, std::function<void()>> unannounced[] = {
        {"a point", [&] { slot.curve.points[2] = -20; }},
        {"smoothing off", [&] { slot.curve.smooth = 0; }},
        {"another type", [&] { slot.curve.type = CURVE_EXPO; }},
        {"no curve", [&] { slot.curve.type = CURVE_NONE; }},
        {"a scale", [&] { slot.scalar = 50; }},
        {"an offset", [&] { slot.offset = -7; }},
        {"the source inverted", [&] { slot.src = 0x80 | INP_AILERON; }},
        {"the trim used", [&] { slot.usetrim = 1; }},
        {"a switch that is on", [&] { slot.sw = INP_GEAR0; }},
        {"added to the channel", [&] { slot.mux = MUX_ADD; }},
        {"a smooth curve again",
         [&] {
             slot.mux = MUX_REPLACE;
             slot.curve.type = CURVE_13POINT;
             slot.curve.smooth = 1;
         }},
    };
    for (const auto &[what, edit] : unannounced) {
        edit();
        expect_the_slot_as_it_is(what);
    }
    // Pointers to anything but a slot of the model change nothing.
    MixerEntry copy = slot;
    MIXER_MixerChanged(&copy);
    // The address just past the last slot.
    MIXER_MixerChanged(Model.mixers + NUM_MIXERS);
    expect_the_slot_as_it_is("announced for no slot");
    MIXER_MixerChanged(&slot);
    expect_the_slot_as_it_is("announced at last");
    // Switched off: the channel keeps what it had.
    int32_t before = Channels[CH(1)];
    // GEAR stands at position 0, so GEAR1 is off. The stick moves on, but no mixer writes the
    // channel any more.
    slot.sw = INP_GEAR1;
    key('r', 2);
    cycles(1);
    EXPECT_EQ(Channels[CH(1)], before);
}

TEST_F(MixerTest, StickModeMapsBothWays) {
    // Mode 2 swaps inputs 2 and 3, mode 3 swaps 1 and 4, and mode 4 does both; other numbers act
    // as mode 1. As these are plain swaps, the same call maps a stick to its input and back.
    // Inputs from 5 up are never moved.
    const struct {
        int mode;
        unsigned to[5]; // of inputs 0...4
    } cases[] = {
        {1, {0, 1, 2, 3, 4}}, {2, {0, 1, 3, 2, 4}}, {3, {0, 4, 2, 3, 1}},
        {4, {0, 4, 3, 2, 1}}, {0, {0, 1, 2, 3, 4}}, {5, {0, 1, 2, 3, 4}},
    };
    for (const auto &c : cases) {
        Transmitter.mode = c.mode;
        for (unsigned input = 0; input < 5; input++)
            EXPECT_EQ(MIXER_MapChannel(input), c.to[input]) << "mode " << c.mode << " " << input;
        for (unsigned input : {5u, INP_GEAR0, NUM_SOURCES, 200u})
            EXPECT_EQ(MIXER_MapChannel(input), input) << "mode " << c.mode;
    }
}

TEST_F(MixerTest, SwitchedOffChannelKeepsItsValue) {
    set_model_mixers({make_mixer(INP_AILERON, CH(1), MUX_REPLACE, 100, 0, INP_GEAR0)});
    key('r', 2);
    cycles(1);
    EXPECT_EQ(Channels[CH(1)], 4000);
    key('z'); // GEAR to position 1
    key('r', 2);
    // The stick is at 80 % by now, but with the only mixer switched off the channel stays at 4000
    // and does not fall back to 0.
    cycles(2);
    EXPECT_EQ(Channels[CH(1)], 4000);
}

TEST_F(MixerTest, ReplaceThenAddOnOneChannel) {
    // The second mixer has scalar 0 and offset 10, so it adds a constant 1000 to what the first
    // one put there. In the other order the replace would wipe it out.
    set_model_mixers(
        {make_mixer(INP_THROTTLE, CH(3)), make_mixer(INP_THROTTLE, CH(3), MUX_ADD, 0, 10)});
    key('e', 4); // THR from -100 % to -20 %
    cycles(1);
    EXPECT_EQ(Channels[CH(3)], -2000 + 1000);
}

TEST_F(MixerTest, DelayFollowsOverManyCycles) {
    MixerEntry slow = make_mixer(INP_AILERON, CH(1), MUX_DELAY);
    // The fixed curve keeps the delay the same wherever the stick is; without it the stick would
    // also set the speed.
    slow.curve.type = CURVE_FIXED; // 100 %: 10 units a cycle
    // The first mixer sets the target, the second holds the channel back on the way to it, so the
    // delay has to come second.
    set_model_mixers({make_mixer(INP_AILERON, CH(1)), slow});
    key('r', 5); // AIL to full travel
    cycles(1);
    EXPECT_EQ(Channels[CH(1)], 10);
    cycles(99);
    EXPECT_EQ(Channels[CH(1)], 1000);
    // The way back starts from the 1000 reached so far, not from the old target: 1000 - 50 * 10 =
    // 500.
    key('f', 10); // to the other end: back down 10 a cycle
    cycles(50);
    EXPECT_EQ(Channels[CH(1)], 500);
}

TEST_F(MixerTest, SpeedLimitOverCycles) {
    set_model_mixers({make_mixer(INP_AILERON, CH(1))});
    Model.limits[CH(1)].speed = 60;
    key('r', 5);
    const int32_t expected[] = {500, 1000, 1500, 2000};
    for (int32_t e : expected) {
        cycles(1);
        EXPECT_EQ(Channels[CH(1)], e);
    }
    // 2000 + 16 * 500 = 10000, exactly the target; the further cycle shows that the channel stops
    // there.
    cycles(16);
    EXPECT_EQ(Channels[CH(1)], 10000);
    cycles(1);
    EXPECT_EQ(Channels[CH(1)], 10000);
}

TEST_F(MixerTest, BeepIsHeardFromTheMainLoopNotTheTick) {
    // Ch1 follows AIL; a beep mixer at 50 % (a fixed curve scaled by half).
    MixerEntry level = make_mixer(INP_AILERON, CH(1), MUX_BEEP, 50);
    level.curve.type = CURVE_FIXED;
    set_model_mixers({make_mixer(INP_AILERON, CH(1)), level});
    // Runs once with the stick at centre, so that the later move is seen as crossing the level
    // from below.
    cycles(1);
    uint8_t armed_before = Model.mixers[1].beep_armed;
    key('r', 3); // 0 -> 60 %: crosses 50 %
    cycles(1);
    // Lets time pass so that a sound, had one been started, would be in the samples.
    TEST_Advance(200);
    size_t heard = TEST_AudioSamples().size();
    auto loud = [](size_t from) {
        const auto &s = TEST_AudioSamples();
        for (size_t i = from; i < s.size(); i++)
            if (s[i] != 0.0f) return true;
        return false;
    };
    EXPECT_FALSE(loud(0)) << "the tick itself starts no sound";
    EXPECT_EQ(armed_before, 0);
    EXPECT_EQ(Model.mixers[1].beep_armed, 1) << "the beep state is part of the model";
    // The cycle only leaves a beep pending; this call, made from the main loop, starts the sound.
    MIXER_PlayPendingBeep();
    TEST_Advance(200);
    // Looks only at samples added since heard was taken, so the silence before does not count.
    EXPECT_TRUE(loud(heard));
    // Armed: staying beyond the level beeps no more, nor does the pass.
    heard = TEST_AudioSamples().size();
    cycles(3);
    MIXER_PlayPendingBeep();
    TEST_Advance(200);
    EXPECT_FALSE(loud(heard));
}

TEST_F(MixerTest, HelicopterSwashThroughTheCycle) {
    Model.swash_type = SWASH_TYPE_120;
    Model.templates[CH(1)] = MIXERTEMPLATE_CYC1;
    Model.templates[CH(2)] = MIXERTEMPLATE_CYC2;
    Model.templates[CH(3)] = MIXERTEMPLATE_CYC3;
    Model.templates[VIRT(1)] = Model.templates[VIRT(2)] = Model.templates[VIRT(3)] =
        MIXERTEMPLATE_SIMPLE;
    MixerEntry list[] = {make_mixer(INP_AILERON, VIRT(1)), make_mixer(INP_ELEVATOR, VIRT(2)),
                         make_mixer(INP_THROTTLE, VIRT(3))};
    // One call per mixer: a call replaces the channels it names, so the earlier ones stay in
    // place.
    for (const auto &m : list) ASSERT_EQ(MIXER_SetMixers(&m, 1), 1);
    cycles(1);
    // Throttle at -100 % through the 60 % mix gives -6000, the same on all three outputs as the
    // other axes are centred. Ch1 to Ch3 have no mixers; their cyclic templates make the values.
    for (unsigned ch = 0; ch < 3; ch++) EXPECT_EQ(Channels[ch], -6000) << "low collective";
    key('e', 10);
    key('r', 2); // AIL +40 %: 2400 after the 60 % mix
    // Collective is now 6000 and aileron 2400: Ch2 gets the sum, 8400, Ch3 the difference, 3600,
    // and Ch1 no aileron. Inverting the aileron swaps Ch2 and Ch3.
    cycles(1);
    EXPECT_EQ(Channels[CH(1)], 6000);
    EXPECT_EQ(Channels[CH(2)], 8400);
    EXPECT_EQ(Channels[CH(3)], 3600);
    Model.swash_invert = SWASH_INV_AILERON;
    cycles(1);
    EXPECT_EQ(Channels[CH(2)], 3600);
    EXPECT_EQ(Channels[CH(3)], 8400);
}

TEST_F(MixerTest, PpmInputTakesOver) {
    Model.ppmin_switch = INP_GEAR0; // position 0: on
    ppmChannels[0] = 1234;
    ppmChannels[1] = -4321;
    Model.ppm_map[1] = INP_AILERON;
    set_model_mixers({make_mixer(INP_AILERON, CH(1)), make_mixer(INP_ELEVATOR, CH(2)),
                      make_mixer(SRC_PPM1 + 1, CH(5))});
    key('r', 1);

    // Gives AIL a mixed value of 2000 before PPM is turned on, so that the next check can tell a
    // kept input from the stick, which has moved on to 4000.
    cycles(1);
    Model.ppmin_mode = PPM_IN_STICK;
    key('r', 1);
    cycles(1);
    EXPECT_EQ(Channels[CH(1)], 2000) << "no frame yet: the input keeps what it had";
    // Stands for a valid PPM frame; while it is 0 the mixer treats the signal as missing.
    ppmSync = 1;
    cycles(1);
    EXPECT_EQ(Channels[CH(1)], -4321);
    ppmSync = 0;
    cycles(1);
    EXPECT_EQ(Channels[CH(1)], -4321) << "frame lost: the last PPM value stays";
    // Switch off: the stick again, once a cycle has read the switch.
    key('z');
    cycles(2);
    EXPECT_EQ(Channels[CH(1)], 4000);

    key('z');
    // Reads the switch as on again before the mode changes.
    cycles(1);
    Model.ppmin_mode = PPM_IN_CHANNEL;
    // In this mode the map names output channels, not inputs, so PPM channel 2 now takes the place
    // of Ch2's mixers.
    Model.ppm_map[1] = CH(2);
    ppmSync = 1;
    cycles(1);
    EXPECT_EQ(Channels[CH(2)], -4321);
    ppmSync = 0;
    cycles(1);
    EXPECT_EQ(Channels[CH(2)], -4321) << "the last output stays";

    Model.ppmin_mode = PPM_IN_EXTEND;
    Model.ppmin_channels = 2;
    ppmSync = 1;
    // Here the PPM values replace nothing but appear as sources of their own, which Ch5's mixer
    // reads.
    cycles(1);
    EXPECT_EQ(raw()[SRC_PPM1], 1234);
    EXPECT_EQ(Channels[CH(5)], -4321);
    Model.ppmin_channels = 63; // more than there are: eight at most
    ppmChannels[7] = 99;
    // Were the count taken as it is, values past the eight PPM channels would be read.
    cycles(1);
    EXPECT_EQ(raw()[SRC_PPM1 + 7], 99);
}

TEST_F(MixerTest, PpmChannelModeNamingAVirtualChannel) {
    Model.ppmin_switch = INP_GEAR0;
    Model.ppmin_mode = PPM_IN_CHANNEL;
    Model.ppm_map[0] = (int8_t)VIRT(10);
    ppmChannels[0] = 2500;
    set_model_mixers({make_mixer(INP_AILERON, VIRT(10))});
    key('r', 2);
    cycles(1);
    // The frame decides, not the mode alone: with none received the channel still shows its
    // mixer's 4000.
    EXPECT_EQ(MIXER_GetChannel(VIRT(10), APPLY_ALL), 4000) << "without a frame: mixed";
    ppmSync = 1;
    // No cycle runs after the frame arrives, so reading the channel itself has to look at the PPM
    // value.
    EXPECT_EQ(MIXER_GetChannel(VIRT(10), APPLY_ALL), 2500);
    EXPECT_EQ(MIXER_GetSourceVal(SRC_OF(VIRT(10)), APPLY_SAFETY), 2500);
}

TEST_F(MixerTest, ChannelsFollowTheSticksFromTheTick) {
    set_model_mixers({make_mixer(INP_AILERON, CH(1)), make_mixer(INP_RUDDER, CH(4))});
    // Full rudder is cut to 5000, which shows that the limits are applied in this path too.
    Model.limits[CH(4)].max = 50;
    CLOCK_Init();
    // No cycle is called by hand here: the medium priority callback runs the mixer as emulated
    // time advances.
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, MEDIUM_PRIORITY_MSEC);
    key('r', 2);
    key('w', 5);
    TEST_Advance(200);
    EXPECT_EQ(Channels[CH(1)], 4000);
    EXPECT_EQ(Channels[CH(4)], 5000);
    // Left on, the callback would keep running cycles whenever a later test advances the clock.
    CLOCK_ClearMsecCallback(MEDIUM_PRIORITY);
}

} // namespace
