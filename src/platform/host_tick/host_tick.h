#pragma once
// The real-time tick: a host timer thread calls the scheduler on every 1 ms
// tick in which something is due (ticks with nothing due are skipped).
//
// Tick work must never run at the same time as main-thread firmware code.
// The main thread holds the firmware lock whenever it runs firmware code and
// hands it to the tick only at safe points: while it waits for window
// events, in every busy-wait, and at the safe points the firmware marks
// (each drawing operation, each main-loop pass). We chose this over stopping
// the main thread asynchronously (a signal that parks it wherever it is)
// because a parked thread may hold the allocator, the X connection or the
// audio library, which makes any tick work that touches them a deadlock,
// because a signal breaks the toolkit's event wait every millisecond, and
// because only a lock gives the tick and the main thread a defined order
// in C++ terms, so that both can share plain records without a race.
// Firmware work between two safe points is short (well under a
// millisecond); a longer stretch only delays the tick, whose due-time
// arithmetic then catches up without losing a 5 ms or 100 ms event.
#include <cstdint>

struct Target;

// Fills in the real-time members of a target: clock, tick, safe points and
// busy-waits.
void HOSTTICK_Attach(Target *target);
// Starts the timer thread: first expiry after 100 ms, then every 1 ms. The
// calling thread becomes the main thread and holds the firmware lock.
bool HOSTTICK_Start();
// Stops the timer thread (main thread only); the lock stays with the caller.
void HOSTTICK_Stop();
// Lets a waiting tick run now.
void HOSTTICK_SafePoint();
// Something was armed that may be due before the tick thread's next wake.
void HOSTTICK_ScheduleChanged();
// Gives the lock up until the next tick has run (at most a millisecond).
void HOSTTICK_WaitForTick();
// A chip driver's fixed delay: a busy wait of real microseconds. On the main
// thread it is a run of safe points, so that ticks due meanwhile run on
// time; in tick work it only waits.
void HOSTTICK_BusyWaitUs(uint32_t microseconds);
// Gives the lock up (around a blocking wait) and takes it back.
void HOSTTICK_Release();
void HOSTTICK_Acquire();
bool HOSTTICK_MainHoldsLock();
// True once after each tick that ran since the last call: a clock for the
// main thread's periodic chores that costs a load, not a clock read.
bool HOSTTICK_TakeTicked();
// Ticks run since the timer thread was started (read under the lock).
uint64_t HOSTTICK_Count();
// The host's monotonic clock in milliseconds, truncated to 32 bits.
uint32_t HOSTTICK_NowMs();

// Holds the firmware lock for a toolkit callback that runs while the main
// thread waits for events; a no-op when the lock is already held.
class FirmwareLock {
public:
    FirmwareLock() : taken_(!HOSTTICK_MainHoldsLock()) {
        if (taken_) HOSTTICK_Acquire();
    }
    ~FirmwareLock() {
        if (taken_) HOSTTICK_Release();
    }
    FirmwareLock(const FirmwareLock &) = delete;
    FirmwareLock &operator=(const FirmwareLock &) = delete;

private:
    bool taken_;
};
