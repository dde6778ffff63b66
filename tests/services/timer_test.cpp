/*
 * Drives TIMER_Update over a virtual clock and checks the timers' values, the tunes they ask for
 * and the idle reminder. A test sets source values and timer settings, run() then moves the clock,
 * the input frame and the update on together, and a hook in place of the music player notes each
 * tune with its time. The state lives in globals (Model, Transmitter, proto_state, the tune list),
 * so SetUp rebuilds it, and several table-driven tests call SetUp again for each case.
 */
#include "services/timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "config/tx.h"
#include "mixer/mixer.h"
#include "mixer/model.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/emulator.h"
#include "protocol/protocol.h"
#include "support/virtual_target.h"

namespace {

constexpr int NUM_SOURCE_VALUES = 66;
constexpr uint8_t SWITCH = 20;       // a physical input used as the timer's switch
constexpr uint8_t RESET_SWITCH = 21; // and one as its reset source
constexpr uint8_t INVERTED = 0x80;
constexpr int32_t ON = 10000, OFF = -10000;

struct Tune {
    uint32_t at_ms; // since the fixture started
    Music music;
    bool operator==(const Tune &) const = default;
};

std::vector<Tune> tunes;
uint32_t start_ms;

void record_tune(Music music) {
    tunes.push_back({CLOCK_getms() - start_ms, music});
}

std::string describe(const std::vector<Tune> &list) {
    std::string text;
    for (const Tune &t : list)
        text += std::to_string(t.at_ms) + ":" + std::to_string(t.music) + " ";
    return text;
}

class TimerTest : public ::testing::Test {
protected:
    // Also called inside case loops, so it must undo whatever an earlier case changed. The mode is
    // set before the stick mode taken from it, and TIMER_Init comes last because it loads the
    // timers from the cleared model.
    void SetUp() override {
        TEST_InstallVirtualTarget();
        CHAN_ResetControls();
        Transmitter = {};
        Transmitter.mode = 2;
        Transmitter.countdowntimersettings = {30000, 10000, 10000};
        CHAN_SetStickMode(Transmitter.mode);
        set_stick_positions();
        MIXER_ClearModel();
        std::fill_n(MIXER_GetInputs(), NUM_SOURCE_VALUES, 0);
        proto_state = 0;
        tunes.clear();
        TIMER_PlayTune = record_tune;
        start_ms = CLOCK_getms();
        TIMER_Init();
    }
    void TearDown() override { TIMER_PlayTune = MUSIC_Play; }

    // The main loop's 100 ms rhythm.
    static void run(uint32_t ms, uint32_t step = 100) {
        // The clock moves before the pass, so the first pass is at step ms, not at 0. An ms that
        // is no multiple of step is rounded up to whole steps: run(1000, 700) would advance 1400.
        for (uint32_t t = 0; t < ms; t += step) {
            TEST_Advance(step);
            CHAN_NextInputFrame(); // what the pass reads of the keys and the pen
            TIMER_Update();
        }
    }
    static uint32_t elapsed() { return CLOCK_getms() - start_ms; }
    static void set_source(unsigned number, int32_t value) { MIXER_GetInputs()[number] = value; }
    // start_time is in seconds, val in milliseconds. The reset after the write makes the timer
    // take up its new kind and starting value.
    static void define(unsigned i, TimerKind kind, uint8_t src, uint16_t start_time = 0,
                       int32_t val = 0) {
        Model.timers[i] = {src, 0, start_time, val, kind};
        TIMER_Reset(i);
    }
};

// A switch starts its timer at the first pass that sees it on, so a switched
// timer misses the first 100 ms; proportional timers run from their reset.
TEST_F(TimerTest, EachKindCountsOneSecondOfItsSource) {
    struct Case {
        const char *what;
        TimerKind kind;
        uint8_t src;
        int32_t source_value;
        uint16_t start_time;
        int32_t val;
        int32_t expected;
    };
    // Each case gets ten passes of 100 ms. A switched timer spends the first on starting and
    // counts 900. A proportional one adds |value| / 10000 of each pass, cut to whole milliseconds:
    // 9999 gives 99 per pass and 990 in all, and -20000 is capped at the full 100.
    const Case cases[] = {
        {"stopwatch on", TIMERKIND_STOPWATCH, SWITCH, ON, 0, 0, 900},
        {"stopwatch off", TIMERKIND_STOPWATCH, SWITCH, OFF, 0, 0, 0},
        {"exactly -90 % is off", TIMERKIND_STOPWATCH, SWITCH, -9000, 0, 0, 0},
        {"just above -90 % is on", TIMERKIND_STOPWATCH, SWITCH, -8999, 0, 0, 900},
        {"inverted off is on", TIMERKIND_STOPWATCH, SWITCH | INVERTED, OFF, 0, 0, 900},
        {"inverted on is off", TIMERKIND_STOPWATCH, SWITCH | INVERTED, ON, 0, 0, 0},
        {"countdown", TIMERKIND_COUNTDOWN, SWITCH, ON, 60, 0, 59100},
        {"countdown off", TIMERKIND_COUNTDOWN, SWITCH, OFF, 60, 0, 60000},
        {"permanent", TIMERKIND_PERMANENT, SWITCH, ON, 0, 5000, 5900},
        {"permanent off", TIMERKIND_PERMANENT, SWITCH, OFF, 0, 5000, 5000},
        {"stop-prop at half travel", TIMERKIND_STOPWATCH_PROP, SWITCH, 5000, 0, 0, 500},
        {"stop-prop below centre", TIMERKIND_STOPWATCH_PROP, SWITCH, -5000, 0, 0, 500},
        {"stop-prop past full travel", TIMERKIND_STOPWATCH_PROP, SWITCH, -20000, 0, 0, 1000},
        {"stop-prop rate truncates", TIMERKIND_STOPWATCH_PROP, SWITCH, 9999, 0, 0, 990},
        {"stop-prop at centre", TIMERKIND_STOPWATCH_PROP, SWITCH, 0, 0, 0, 0},
        {"stop-prop without source", TIMERKIND_STOPWATCH_PROP, 0, ON, 0, 0, 0},
        {"cntdn-prop", TIMERKIND_COUNTDOWN_PROP, SWITCH, ON, 10, 0, 9000},
        {"cntdn-prop at a quarter", TIMERKIND_COUNTDOWN_PROP, SWITCH, -2500, 10, 0, 9750},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        set_source(SWITCH, c.source_value);
        define(1, c.kind, c.src, c.start_time, c.val);
        run(1000);
        EXPECT_EQ(TIMER_GetValue(1), c.expected);
    }
}

// Channels are read through the mixer, PPM inputs as raw values, and a
// number past the last source as 0.
TEST_F(TimerTest, SourcesOfEveryRange) {
    struct Case {
        const char *what;
        uint8_t src;
        unsigned slot; // where its value lives
        int32_t expected;
    };
    // The slots hold 5000, half rate, so a source that is read gives 500. The last two cases fill
    // slot 65, so a number clamped to the last source would give 500 instead of 0.
    const Case cases[] = {
        {"stick", 1, 1, 500},
        {"channel 1", 32, 32, 500},
        {"virtual channel 10", 57, 57, 500},
        {"first PPM input", 58, 58, 500},
        {"last PPM input", 65, 65, 500},
        {"no such source", 66, 65, 0},
        {"largest number", 127, 65, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        set_source(c.slot, 5000);
        define(0, TIMERKIND_STOPWATCH_PROP, c.src);
        run(1000);
        EXPECT_EQ(TIMER_GetValue(0), c.expected);
    }
}

TEST_F(TimerTest, StartStopByCallTogglesNonProportionalTimers) {
    define(0, TIMERKIND_STOPWATCH, 0);
    define(1, TIMERKIND_COUNTDOWN, 0, 60);
    run(500);
    EXPECT_EQ(TIMER_GetValue(0), 0);
    TIMER_StartStop(0);
    TIMER_StartStop(1);
    run(1500);
    // Only timer 0 stops here; timer 1 counts on to 60000 - 1500 - 1000 = 57500. A timer started
    // by call counts its first pass in full, hence 1500 and not 1400.
    TIMER_StartStop(0);
    run(1000);
    EXPECT_EQ(TIMER_GetValue(0), 1500);
    EXPECT_EQ(TIMER_GetValue(1), 57500);
}

TEST_F(TimerTest, StartStopLeavesProportionalTimersRunning) {
    set_source(SWITCH, ON);
    define(0, TIMERKIND_STOPWATCH_PROP, SWITCH);
    define(1, TIMERKIND_COUNTDOWN_PROP, SWITCH, 10);
    TIMER_StartStop(0);
    TIMER_StartStop(1);
    run(1000);
    EXPECT_EQ(TIMER_GetValue(0), 1000);
    EXPECT_EQ(TIMER_GetValue(1), 9000);
}

TEST_F(TimerTest, SwitchStartsAndStopsAndOverridesTheCall) {
    set_source(SWITCH, OFF);
    define(0, TIMERKIND_STOPWATCH, SWITCH);
    // The call would start the timer, but the next pass reads the switch as off and stops it
    // before anything is counted.
    TIMER_StartStop(0);
    run(1000);
    EXPECT_EQ(TIMER_GetValue(0), 0) << "the switch is off";
    set_source(SWITCH, ON);
    run(2000);
    set_source(SWITCH, OFF);
    run(1000);
    // Counting starts at the pass that sees the switch on.
    EXPECT_EQ(TIMER_GetValue(0), 1900);
}

TEST_F(TimerTest, ResetSourceHoldsTheTimerAtItsStart) {
    set_source(SWITCH, ON);
    set_source(RESET_SWITCH, OFF);
    define(0, TIMERKIND_STOPWATCH, SWITCH);
    define(1, TIMERKIND_COUNTDOWN, SWITCH, 60);
    // Set after define(), which clears resetsrc.
    Model.timers[0].resetsrc = RESET_SWITCH;
    Model.timers[1].resetsrc = RESET_SWITCH;
    run(1000);
    set_source(RESET_SWITCH, ON);
    run(1000);
    EXPECT_EQ(TIMER_GetValue(0), 0);
    EXPECT_EQ(TIMER_GetValue(1), 60000);
    // The switch has been on throughout, yet 900 is counted and not 1000: the first pass after the
    // release starts the timer anew and adds nothing.
    set_source(RESET_SWITCH, OFF);
    run(1000);
    EXPECT_EQ(TIMER_GetValue(0), 900);
    EXPECT_EQ(TIMER_GetValue(1), 59100);
}

TEST_F(TimerTest, CountdownAlertsAtTheirThresholdsAndRepeatsAfterZero) {
    struct Case {
        const char *what;
        CountDownTimerSettings alerts;
        std::vector<Tune> expected;
    };
    const Music alarm = MUSIC_ALARM3; // timer 3
    const Music warn = MUSIC_TIMER_WARNING;
    // The settings are the time before zero from which warnings may come, their interval, and the
    // interval of alarms after zero; a 0 turns its part off. Warnings fall where the time left is
    // a multiple of the interval: 5000 and 2000 give them at 4 s and 2 s left, not at 5 s. The
    // first alarm needs the count to be past zero, so it comes at 60100, while repeats fall on
    // exact multiples after zero, such as 75000 for 15000.
    const Case cases[] = {
        {"defaults",
         {30000, 10000, 10000},
         {{30000, warn},
          {40000, warn},
          {50000, warn},
          {60100, alarm},
          {70000, alarm},
          {80000, alarm},
          {90000, alarm}}},
        {"no pre-alert time",
         {0, 10000, 10000},
         {{60100, alarm}, {70000, alarm}, {80000, alarm}, {90000, alarm}}},
        {"no pre-alert interval",
         {30000, 0, 10000},
         {{60100, alarm}, {70000, alarm}, {80000, alarm}, {90000, alarm}}},
        {"no repeats",
         {30000, 10000, 0},
         {{30000, warn}, {40000, warn}, {50000, warn}, {60100, alarm}}},
        {"short intervals",
         {5000, 2000, 15000},
         {{56000, warn}, {58000, warn}, {60100, alarm}, {75000, alarm}, {90000, alarm}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Transmitter.countdowntimersettings = c.alerts;
        define(2, TIMERKIND_COUNTDOWN, 0, 60);
        TIMER_StartStop(2);
        run(95000);
        EXPECT_EQ(describe(tunes), describe(c.expected));
        EXPECT_EQ(TIMER_GetValue(2), -35000);
    }
}

// The alerts are crossings of the thresholds by the elapsed time, so passes
// that come late or unevenly still give each alert once.
TEST_F(TimerTest, UnevenPassesGiveEachAlertOnce) {
    define(0, TIMERKIND_COUNTDOWN, 0, 60);
    TIMER_StartStop(0);
    // Steps of 700 ms can jump over a threshold: the one at 30000 lies between the passes at 29400
    // and 30100 and is given at 30100, while 70000 is met exactly by the hundredth pass.
    run(91000, 700);
    std::vector<Tune> expected = {{30100, MUSIC_TIMER_WARNING}, {40600, MUSIC_TIMER_WARNING},
                                  {50400, MUSIC_TIMER_WARNING}, {60200, MUSIC_ALARM1},
                                  {70000, MUSIC_ALARM1},        {80500, MUSIC_ALARM1},
                                  {90300, MUSIC_ALARM1}};
    EXPECT_EQ(describe(tunes), describe(expected));
}

TEST_F(TimerTest, ProportionalCountdownAlertsOnItsOwnTime) {
    set_source(SWITCH, -5000); // half rate on either side of the centre
    // At half rate the 40 s last 80 s of clock time, so the warning due with 30 s left comes at
    // 20000. The source changes sides at 50000 without disturbing the count, and 90 s of clock
    // time count as 45, which leaves -5000.
    define(3, TIMERKIND_COUNTDOWN_PROP, SWITCH, 40);
    run(50000);
    set_source(SWITCH, 5000);
    run(40000);
    std::vector<Tune> expected = {{20000, MUSIC_TIMER_WARNING},
                                  {40000, MUSIC_TIMER_WARNING},
                                  {60000, MUSIC_TIMER_WARNING},
                                  {80100, MUSIC_ALARM4}};
    EXPECT_EQ(describe(tunes), describe(expected));
    EXPECT_EQ(TIMER_GetValue(3), -5000);
}

TEST_F(TimerTest, PermanentTimerReachesTheModelAndWrapsAtItsMaximum) {
    // Starts 300 ms short of 100 hours. The wrap goes to 0 and drops the excess, and the model's
    // val follows each pass, which is what lets TIMER_Init restore the value below.
    define(0, TIMERKIND_PERMANENT, 0, 0, 359999700);
    TIMER_StartStop(0);
    run(100);
    EXPECT_EQ(TIMER_GetValue(0), 359999800);
    EXPECT_EQ(Model.timers[0].val, 359999800);
    run(100); // 359999900 is past the largest value shown
    EXPECT_EQ(TIMER_GetValue(0), 0);
    EXPECT_EQ(Model.timers[0].val, 0);
    run(300);
    EXPECT_EQ(Model.timers[0].val, 300);
    TIMER_Init();
    EXPECT_EQ(TIMER_GetValue(0), 300);
}

TEST_F(TimerTest, SetValueOnlyForPermanentTimers) {
    define(0, TIMERKIND_PERMANENT, 0, 0, 1000);
    define(1, TIMERKIND_STOPWATCH, 0);
    TIMER_SetValue(0, 7200000);
    TIMER_SetValue(1, 7200000);
    EXPECT_EQ(TIMER_GetValue(0), 7200000);
    EXPECT_EQ(Model.timers[0].val, 7200000);
    EXPECT_EQ(TIMER_GetValue(1), 0);
    EXPECT_EQ(Model.timers[1].val, 0);
}

TEST_F(TimerTest, InitPutsEveryKindAtItsStart) {
    // Written straight to the model, because the reset in define() would already put the timers at
    // their start. The stopwatch has a start_time of 60 to show that it still begins at 0.
    Model.timers[0] = {0, 0, 60, 0, TIMERKIND_COUNTDOWN};
    Model.timers[1] = {0, 0, 60, 0, TIMERKIND_STOPWATCH};
    Model.timers[2] = {0, 0, 0, 4242, TIMERKIND_PERMANENT};
    Model.timers[3] = {SWITCH, 0, 0, 0, TIMERKIND_STOPWATCH_PROP};
    set_source(SWITCH, ON);
    TIMER_Init();
    EXPECT_EQ(TIMER_GetValue(0), 60000);
    EXPECT_EQ(TIMER_GetValue(1), 0);
    EXPECT_EQ(TIMER_GetValue(2), 4242);
    run(500);
    EXPECT_EQ(TIMER_GetValue(0), 60000) << "countdowns start stopped";
    EXPECT_EQ(TIMER_GetValue(3), 500) << "proportional timers start running";
}

TEST_F(TimerTest, SafetyWaitDoesNotCount) {
    set_source(SWITCH, ON);
    define(0, TIMERKIND_STOPWATCH, SWITCH);
    define(1, TIMERKIND_STOPWATCH_PROP, SWITCH);
    define(2, TIMERKIND_STOPWATCH, 0);
    TIMER_StartStop(2);
    run(1000);
    // Loaded but not started is the safety wait; with neither bit set, as before it, timers count.
    proto_state = PS_LOADED;
    run(5000);
    proto_state = PS_LOADED | PS_STARTED;
    // The first pass after the wait adds only its own 100 ms, not the 5 s that went by, and the
    // switched timer needs no new starting pass: 900 + 1000 = 1900.
    run(1000);
    EXPECT_EQ(TIMER_GetValue(0), 1900); // by switch: from its first pass
    EXPECT_EQ(TIMER_GetValue(1), 2000);
    EXPECT_EQ(TIMER_GetValue(2), 2000);
}

TEST_F(TimerTest, OutOfRangeTimerNumbersAreIgnored) {
    // Timers are numbered 0 to 3, so 4 is the first number outside.
    TIMER_Reset(4);
    TIMER_StartStop(4);
    TIMER_SetValue(99, 1);
    EXPECT_EQ(TIMER_GetValue(4), 0);
}

TEST_F(TimerTest, SetStringFormats) {
    struct Case {
        int32_t ms;
        const char *expected;
    };
    // Hours appear from 3600000 on. Fractions of a second are cut toward zero but the sign is
    // kept, so -500 gives -00:00. INT32_MIN has no positive counterpart in 32 bits; it and
    // INT32_MAX both come to 2147483 whole seconds.
    const Case cases[] = {
        {0, "00:00"},
        {999, "00:00"},
        {61500, "01:01"},
        {-1500, "-00:01"},
        {-500, "-00:00"},
        {3599999, "59:59"},
        {3600000, "01:00:00"},
        {-3661000, "-01:01:01"},
        {359999000, "99:59:59"},
        {INT32_MAX, "596:31:23"},
        {INT32_MIN, "-596:31:23"},
    };
    for (const Case &c : cases) {
        char buf[16];
        EXPECT_STREQ(TIMER_SetString(buf, sizeof buf, c.ms), c.expected) << c.ms;
    }
    // Room for three characters and the terminating zero, so -01:01 is cut to -01.
    char small[4];
    EXPECT_STREQ(TIMER_SetString(small, sizeof small, -61000), "-01");
}

TEST_F(TimerTest, Names) {
    char buf[16];
    EXPECT_STREQ(TIMER_Name(buf, sizeof buf, 0), "Timer1");
    EXPECT_STREQ(TIMER_Name(buf, sizeof buf, 3), "Timer4");
    EXPECT_STREQ(TIMER_Name(buf, 4, 3), "Tim");
}

// The power-on reminder: the shutdown tune once the transmitter has been
// left alone for power_alarm minutes, then every 2 s until it is touched.
class PowerReminderTest : public TimerTest {
protected:
    // The alarm time is set after the base SetUp, which clears Transmitter.
    void SetUp() override {
        TimerTest::SetUp();
        Transmitter.power_alarm = 1;
        start(2);
    }
    // The transmitter in a stick mode, its sticks centred (the throttle
    // low), and in use at time 0.
    static void start(int mode) {
        Transmitter.mode = mode;
        CHAN_SetStickMode(Transmitter.mode);
        set_stick_positions();
        // One pass sees the key down before the clock moves, so the idle time counts from 0.
        EMU_SetKey(1, true);
        CHAN_NextInputFrame();
        TIMER_Update();
        EMU_SetKey(1, false);
        CHAN_NextInputFrame();
    }
    static void host_key(char key) {
        char text[2] = {key, 0};
        EMU_HostKey(true, text, key, false);
        EMU_HostKey(false, text, key, false);
    }
    static uint32_t first_tune_at() { return tunes.empty() ? 0 : tunes.front().at_ms; }
};

TEST_F(PowerReminderTest, PlaysAfterTheIdleTimeAndThenEveryTwoSeconds) {
    run(65000);
    std::vector<Tune> expected = {
        {60000, MUSIC_SHUTDOWN}, {62000, MUSIC_SHUTDOWN}, {64000, MUSIC_SHUTDOWN}};
    EXPECT_EQ(describe(tunes), describe(expected));
    // The key is seen at 65100, which ends the repeats and restarts the minute: silence up to
    // 125000, then the next tune at 65100 + 60000 = 125100.
    EMU_SetKey(1, true);
    run(100);
    EMU_SetKey(1, false);
    tunes.clear();
    run(59900);
    EXPECT_TRUE(tunes.empty()) << describe(tunes);
    run(100);
    EXPECT_EQ(describe(tunes), describe({{125100, MUSIC_SHUTDOWN}}));
}

TEST_F(PowerReminderTest, UseAtThirtySecondsPutsItOff) {
    struct Case {
        const char *what;
        int mode;
        std::function<void()> use; // at 30 s
        std::function<void()> end; // at 31 s
        uint32_t first_tune_ms;    // 0: none within two minutes
    };
    const auto nothing = [] {};
    // The minute runs from the last pass that saw the transmitter in use. A key held from 30 s to
    // 31 s is last seen at 31000, giving 91000; a tap is seen only by the pass at 30100, giving
    // 90100. A stick off its centre counts as use for as long as it stays there, so an elevator
    // left moved gives no tune at all, while a throttle may rest anywhere and counts only when it
    // changes.
    const Case cases[] = {
        {"left alone", 2, nothing, nothing, 60000},
        {"a key held for a second", 2, [] { EMU_SetKey(17, true); }, [] { EMU_SetKey(17, false); },
         91000},
        {"the pen down for a second", 2, [] { EMU_Mouse(true, 100, 100); },
         [] { EMU_Mouse(false, 0, 0); }, 91000},
        // Pressed and let go between two looks, as two passes saw them.
        {"a key tapped", 2,
         [] {
             EMU_SetKey(17, true);
             CHAN_NextInputFrame();
             EMU_SetKey(17, false);
             CHAN_NextInputFrame();
         },
         nothing, 90100},
        {"the pen tapped", 2,
         [] {
             EMU_Mouse(true, 100, 100);
             CHAN_NextInputFrame();
             EMU_Mouse(false, 0, 0);
             CHAN_NextInputFrame();
         },
         nothing, 90100},
        {"aileron moved and back", 2, [] { host_key('r'); }, [] { host_key('f'); }, 91000},
        {"rudder moved and back", 2, [] { host_key('w'); }, [] { host_key('s'); }, 91000},
        // Mode 2: input 2 is the throttle, whose change alone counts.
        {"throttle moved and left", 2, [] { host_key('q'); }, nothing, 90100},
        {"elevator moved and left", 2, [] { host_key('e'); }, nothing, 0},
        // Mode 1: input 3 is the throttle and input 2 the elevator.
        {"mode 1 throttle moved and left", 1, [] { host_key('e'); }, nothing, 90100},
        {"mode 1 elevator moved and left", 1, [] { host_key('q'); }, nothing, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp() starts in mode 2, so start() follows with the case's own mode, still at time 0.
        SetUp();
        start(c.mode);
        run(30000);
        c.use();
        run(1000);
        c.end();
        run(89000);
        EXPECT_EQ(first_tune_at(), c.first_tune_ms);
    }
}

TEST_F(PowerReminderTest, OffWhenNoAlarmTimeIsSet) {
    Transmitter.power_alarm = 0;
    // An alarm time of 0 turns the reminder off rather than making it due at once.
    run(120000);
    EXPECT_TRUE(tunes.empty()) << describe(tunes);
}

} // namespace
