// The real-time tick on its host thread: tick work never overlaps
// main-thread firmware work, and the rhythms keep running. Built and run
// under ThreadSanitizer too, where any unordered access is an error.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/host_tick/host_tick.h"
#include "platform/target.h"
#include "support/virtual_target.h"

namespace {

// Plain data shared by the tick and the main thread, as firmware records are.
bool in_main_work;
int overlaps;
long shared_counter;
int protocol_calls;

uint16_t protocol_cb() {
    if (in_main_work) overlaps++;
    shared_counter++;
    protocol_calls++;
    return 2;
}

Target realtime() {
    Target t = TEST_NeutralTarget();
    HOSTTICK_Attach(&t);
    return t;
}
const Target realtime_target = realtime();

TEST(HostTick, TickWorkRunsOnlyAtSafePoints) {
    TARGET_Install(&realtime_target);
    CLOCK_Init();
    CLOCK_SetMsecCallback(LOW_PRIORITY, LOW_PRIORITY_MSEC);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, MEDIUM_PRIORITY_MSEC);
    CLOCK_StartTimer(1, protocol_cb);

    int low_ticks = 0, medium_passes = 0;
    while (low_ticks < 5) {
        in_main_work = true;
        for (int i = 0; i < 1000; i++) shared_counter++;
        in_main_work = false;
        CLOCK_SafePoint();
        if (priority_ready & (1 << MEDIUM_PRIORITY)) {
            CLOCK_ClearPriority(1 << MEDIUM_PRIORITY);
            medium_passes++;
        }
        if (priority_ready & (1 << LOW_PRIORITY)) {
            CLOCK_ClearPriority(1 << LOW_PRIORITY);
            low_ticks++;
        }
        CLOCK_WaitStep();
    }
    HOSTTICK_Stop();
    EXPECT_EQ(overlaps, 0);
    EXPECT_GT(protocol_calls, 0);
    EXPECT_GT(medium_passes, 5);
}

TEST(HostTick, CallbacksTakeTheLockWhileTheMainThreadWaits) {
    TARGET_Install(&realtime_target);
    CLOCK_Init();
    CLOCK_StartTimer(1, protocol_cb);
    // As during the toolkit's event wait: the main thread gives the lock up,
    // and event callbacks take it for the firmware state they touch.
    while (HOSTTICK_Count() < 20) {
        HOSTTICK_Release();
        {
            FirmwareLock lock;
            EXPECT_TRUE(HOSTTICK_MainHoldsLock());
            in_main_work = true;
            shared_counter++;
            in_main_work = false;
        }
        EXPECT_FALSE(HOSTTICK_MainHoldsLock());
        HOSTTICK_Acquire();
        {
            FirmwareLock nested; // already held: nothing to take
            EXPECT_TRUE(HOSTTICK_MainHoldsLock());
        }
        EXPECT_TRUE(HOSTTICK_MainHoldsLock());
        CLOCK_WaitStep();
    }
    HOSTTICK_Stop();
    EXPECT_EQ(overlaps, 0);
}

uint16_t waiting_cb() {
    HOSTTICK_BusyWaitUs(200); // a chip delay inside tick work: it only waits
    protocol_calls++;
    return 1;
}

TEST(HostTick, ChipDelaysOnTheMainThreadLetTicksRun) {
    TARGET_Install(&realtime_target);
    CLOCK_Init();
    protocol_calls = 0;
    CLOCK_StartTimer(1, waiting_cb);
    // As a long chip initialisation waits; the main thread holds the firmware
    // the whole time, so only the wait itself can let the ticks in. Waits of
    // a millisecond until enough ticks came, with a generous limit for a
    // loaded machine, rather than one wait of a fixed length.
    for (int ms = 0; ms < 10000 && protocol_calls <= 5; ms++) HOSTTICK_BusyWaitUs(1000);
    int during_wait = protocol_calls;
    HOSTTICK_Stop();
    EXPECT_GT(during_wait, 5);
}

} // namespace
