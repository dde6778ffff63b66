// The tick scheduler's due-time arithmetic, driven tick by tick with a clock
// the test moves by hand (so that ticks can be late or missing).
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/target.h"
#include "support/virtual_target.h"

namespace {

// The tests drive the scheduler through ALARMhandler() while a fake target serves fake_now as its
// clock, so time passes only when a test changes it. Results are read from two places: protocol_cb
// logs its calls and their times, and priority_ready shows which priorities a tick made due. The
// fixture installs the target and sets the clock before CLOCK_Init(). Callbacks must be armed
// after any jump of the starting time, because their first due time is counted from it.
uint32_t fake_now;
int protocol_calls;
// Holds the first 64 times only; later calls are still counted in protocol_calls, as in the wrap
// test with its 140 or more calls.
uint32_t protocol_call_times[64];
// What protocol_cb returns: the delay in ms to its next call, where 0 means a call on every tick.
uint16_t protocol_result;

uint16_t protocol_cb() {
    if (protocol_calls < 64) protocol_call_times[protocol_calls] = fake_now;
    protocol_calls++;
    return protocol_result;
}

Target fake_clock() {
    Target t = TEST_NeutralTarget();
    t.now_ms = [] { return fake_now; };
    return t;
}
// Static storage keeps the address given to TARGET_Install() valid for every test.
const Target fake_clock_target = fake_clock();

class Scheduler : public ::testing::Test {
protected:
    void SetUp() override {
        TARGET_Install(&fake_clock_target);
        fake_now = 1000;
        protocol_calls = 0;
        protocol_result = 1;
        priority_ready = 0;
        timer_enable = 0;
        CLOCK_Init();
    }
    // Runs one tick per millisecond from now to now + ms.
    void tick_for(uint32_t ms) {
        // Time moves before the handler runs, so from 1000 the first tick sees 1001.
        for (uint32_t i = 0; i < ms; i++) {
            fake_now++;
            ALARMhandler();
        }
    }
    int count_medium_over(uint32_t ms) {
        int runs = 0;
        for (uint32_t i = 0; i < ms; i++) {
            // Cleared before each tick, so a set bit can only come from that tick. A tick counts
            // once at most.
            priority_ready = 0;
            fake_now++;
            ALARMhandler();
            if (priority_ready & (1 << MEDIUM_PRIORITY)) runs++;
        }
        return runs;
    }
};

// The difference decides, not the raw values: 0x00000002 - 0xFFFFFFFE is 4, so the time has come,
// while the reverse is -4 as a signed number.
TEST(ClockCompare, IsWrapSafe) {
    struct Case {
        uint32_t now, due;
        bool reached;
    } cases[] = {
        {100, 100, true},
        {99, 100, false},
        {0x00000002, 0xFFFFFFFE, true},
        {0xFFFFFFFE, 0x00000002, false},
        {0x80000000, 0x7FFFFFFF, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CLOCK_Reached(c.now, c.due), c.reached) << c.now << " vs " << c.due;
}

TEST_F(Scheduler, ProtocolCallbackReturningZeroRunsOnEveryTick) {
    protocol_result = 0;
    CLOCK_StartTimer(3, protocol_cb);
    // Due at 1003: the ticks at 1001 and 1002 are too early, then 1003 to 1007 give one call each.
    tick_for(2);
    EXPECT_EQ(protocol_calls, 0);
    tick_for(5);
    EXPECT_EQ(protocol_calls, 5);
}

TEST_F(Scheduler, ProtocolDelayCountsFromThePreviousDueTime) {
    protocol_result = 1200;
    CLOCK_StartTimer(10, protocol_cb);
    tick_for(20); // first call at 1010
    ASSERT_EQ(protocol_calls, 1);
    // The clock jumps from 1020 to 1620 between two calls. The second call still comes at 2210, so
    // the delay follows the clock and not the number of ticks.
    fake_now += 600; // the tick thread was late
    tick_for(1);
    tick_for(1200);
    ASSERT_EQ(protocol_calls, 2);
    EXPECT_EQ(protocol_call_times[1], 1010u + 1200u);
}

TEST_F(Scheduler, StoppedTimerKeepsItsCallbackButIsNotCalled) {
    CLOCK_StartTimer(1, protocol_cb);
    CLOCK_StopTimer();
    // Left running, the timer would have been due at the first of these ticks, 1001.
    tick_for(10);
    EXPECT_EQ(protocol_calls, 0);
}

TEST_F(Scheduler, MediumAndLowTicksKeepTheirRhythm) {
    CLOCK_SetMsecCallback(LOW_PRIORITY, 100);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    int low = 0, medium = 0;
    for (int i = 0; i < 1000; i++) {
        priority_ready = 0;
        fake_now++;
        ALARMhandler();
        // Bit 0 is the medium priority and bit 1 the low one. Over 1001 to 2000 they fall due at
        // 1005, 1010 and so on, and at 1100, 1200 and so on.
        medium += (priority_ready & 1) != 0;
        low += (priority_ready & 2) != 0;
    }
    EXPECT_EQ(medium, 200);
    EXPECT_EQ(low, 10);
}

TEST_F(Scheduler, PeriodOnlyPlacesTheFirstDueTime) {
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 50);
    EXPECT_EQ(count_medium_over(49), 0);
    EXPECT_EQ(count_medium_over(1), 1);
    EXPECT_EQ(count_medium_over(50), 10); // then every 5 ms, whatever was asked
}

TEST_F(Scheduler, CatchesUpOneEventPerTickAfterAStall) {
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    EXPECT_EQ(count_medium_over(100), 20);
    fake_now += 50; // no tick for 50 ms
    // Ten events are overdue; each tick fires one until the due time caught
    // up, so no event is lost: 260 ms give 52 runs in all.
    EXPECT_EQ(count_medium_over(10), 10);
    // The ten late ticks served 1105 to 1150, so 1155 and 1160 are still owed. They fire at 1161
    // and 1162, and 1165 to 1260 add the other 20.
    EXPECT_EQ(count_medium_over(100), 22);
}

TEST_F(Scheduler, PendingBitsDoNotCount) {
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    tick_for(50); // the main loop is busy and clears nothing
    // Ten events set the same bit, so they leave one pending flag and a single clear removes it.
    EXPECT_EQ(priority_ready.load(), 1);
    CLOCK_ClearPriority(1 << MEDIUM_PRIORITY);
    EXPECT_EQ(priority_ready.load(), 0);
}

TEST_F(Scheduler, ClearingOneBitKeepsTheOther) {
    priority_ready = 3;
    CLOCK_ClearPriority(1 << MEDIUM_PRIORITY);
    EXPECT_EQ(priority_ready.load(), 2);
}

TEST_F(Scheduler, KeepsRunningAcrossTheClockWrap) {
    fake_now = 0xFFFFFFF0u;
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    CLOCK_SetMsecCallback(LOW_PRIORITY, 100);
    protocol_result = 7;
    CLOCK_StartTimer(7, protocol_cb);
    fake_now += 30; // a late tick right across the wrap
    int medium = count_medium_over(1000);
    // From the start to the last tick 1030 ms pass, room for 206 medium and 147 protocol due
    // times. The limits sit slightly below that.
    EXPECT_GE(medium, 200);
    EXPECT_GE(protocol_calls, 140);
}

TEST_F(Scheduler, ClearedCallbackStopsFiring) {
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    CLOCK_ClearMsecCallback(MEDIUM_PRIORITY);
    EXPECT_EQ(count_medium_over(50), 0);
}

TEST(ClockInit, ReportsATimerThatCannotStart) {
    static Target no_timer = fake_clock_target;
    no_timer.start_tick = [] { return false; };
    TARGET_Install(&no_timer);
    testing::internal::CaptureStdout();
    // Starts at 0 so that a CLOCK_Init() that returns normally fails the last check. Catching the
    // exit here also lets the captured output be collected.
    int code = 0;
    try {
        CLOCK_Init();
    } catch (const TargetExit &e) {
        code = e.code;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Couldn't start timer\n");
    EXPECT_EQ(code, 1);
}

} // namespace
