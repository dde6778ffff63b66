#include "platform/host_tick/host_tick.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <semaphore.h>
#include <thread>
#include <time.h>

#include "platform/clock.h"
#include "platform/target.h"

namespace {

using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC, as HOSTTICK_NowMs
using std::chrono::milliseconds;

constexpr auto FIRST_TICK = milliseconds(100);
constexpr auto TICK = milliseconds(1);
constexpr auto NOTHING_ARMED = milliseconds(1000);

std::mutex firmware_mutex;
std::unique_lock<std::mutex> main_lock(firmware_mutex, std::defer_lock);
std::condition_variable tick_done;
std::atomic<bool> tick_waiting{false};
std::atomic<bool> main_waiting{false}; // the main thread waits for a tick to finish
std::atomic<bool> ticked{false};       // a tick ran since HOSTTICK_TakeTicked last saw one
uint64_t ticks_run;                    // guarded by firmware_mutex

// The tick thread sleeps on this semaphore until its next tick is due, or
// until the main thread posts it: something armed may be due sooner, or the
// thread is to stop. (A semaphore rather than a condition variable: a timed
// wait on the latter ends each tick with a second system call, waking a
// mutex it takes as contended, which costs an idle window a tenth of its
// CPU.)
sem_t timing_changed;
std::atomic<bool> timing_ready{false}; // the semaphore is initialised
std::atomic<bool> stopping{false};
std::thread tick_thread;
thread_local bool in_tick_work;

Clock::time_point start_of_ms(Clock::time_point t) {
    return std::chrono::time_point_cast<milliseconds>(t);
}

// The next tick: a millisecond after this one while something is due soon,
// otherwise the millisecond something is due. Ticks in which nothing is due
// do nothing, so skipping them changes nothing but the host's load. A tick
// that came late is followed at once by the next, one due event each, as a
// periodic timer's missed expiries would be.
Clock::time_point plan_next_tick(Clock::time_point this_tick) {
    Clock::time_point now = Clock::now();
    Clock::time_point next = this_tick + TICK;
    if (next <= now) return start_of_ms(now) + TICK;
    uint32_t due;
    if (!CLOCK_NextDue(&due)) return now + NOTHING_ARMED;
    int32_t ahead = (int32_t)(due - HOSTTICK_NowMs());
    if (ahead > 1) next = start_of_ms(now) + milliseconds(ahead);
    return next;
}

// Waits for the semaphore until t (steady_clock is CLOCK_MONOTONIC); true
// when it was posted, with every post taken.
bool posted_before(Clock::time_point t) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    timespec at{(time_t)(ns / 1000000000), (long)(ns % 1000000000)};
    while (sem_clockwait(&timing_changed, CLOCK_MONOTONIC, &at) != 0)
        if (errno != EINTR) return false;
    while (sem_trywait(&timing_changed) == 0) {
    }
    return true;
}

void tick_loop() {
    Clock::time_point tick_at = Clock::now() + FIRST_TICK;
    for (;;) {
        bool woken = posted_before(tick_at);
        if (stopping) return;
        if (woken) {
            Clock::time_point soon = start_of_ms(Clock::now()) + TICK;
            if (soon < tick_at) tick_at = soon;
            continue;
        }
        tick_waiting = true;
        {
            std::lock_guard<std::mutex> lock(firmware_mutex);
            in_tick_work = true;
            ALARMhandler();
            in_tick_work = false;
            ticks_run++;
            ticked.store(true, std::memory_order_relaxed);
            tick_waiting = false;
            tick_at = plan_next_tick(tick_at);
        }
        if (main_waiting.load()) tick_done.notify_all();
    }
}

} // namespace

void HOSTTICK_Attach(Target *target) {
    target->now_ms = HOSTTICK_NowMs;
    target->start_tick = HOSTTICK_Start;
    target->schedule_changed = HOSTTICK_ScheduleChanged;
    target->safe_point = HOSTTICK_SafePoint;
    target->busy_wait = HOSTTICK_WaitForTick;
}

uint32_t HOSTTICK_NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)((uint64_t)ts.tv_sec * 1000 + (uint64_t)ts.tv_nsec / 1000000);
}

bool HOSTTICK_Start() {
    if (!main_lock.owns_lock()) main_lock.lock();
    stopping = false;
    ticks_run = 0;
    if (!timing_ready) {
        if (sem_init(&timing_changed, 0, 0) != 0) return false;
        timing_ready = true;
    }
    try {
        tick_thread = std::thread(tick_loop);
    } catch (...) {
        return false;
    }
    return true;
}

void HOSTTICK_Stop() {
    if (!tick_thread.joinable()) return;
    stopping = true;
    sem_post(&timing_changed);
    bool held = main_lock.owns_lock();
    if (held) main_lock.unlock();
    tick_thread.join();
    while (sem_trywait(&timing_changed) == 0) {
    }
    if (held) main_lock.lock();
}

void HOSTTICK_ScheduleChanged() {
    if (timing_ready) sem_post(&timing_changed);
}

void HOSTTICK_SafePoint() {
    if (!tick_waiting.load(std::memory_order_relaxed) || !main_lock.owns_lock()) return;
    main_waiting = true;
    tick_done.wait(main_lock, [] { return !tick_waiting.load(); });
    main_waiting = false;
}

void HOSTTICK_WaitForTick() {
    if (!main_lock.owns_lock() || !tick_thread.joinable()) return;
    uint64_t seen = ticks_run;
    main_waiting = true;
    tick_done.wait_for(main_lock, TICK, [seen] { return ticks_run != seen; });
    main_waiting = false;
}

void HOSTTICK_BusyWaitUs(uint32_t microseconds) {
    Clock::time_point end = Clock::now() + std::chrono::microseconds(microseconds);
    bool main_thread = !in_tick_work && main_lock.owns_lock();
    while (Clock::now() < end)
        if (main_thread) HOSTTICK_SafePoint();
}

void HOSTTICK_Release() {
    main_lock.unlock();
}

void HOSTTICK_Acquire() {
    main_lock.lock();
}

bool HOSTTICK_MainHoldsLock() {
    return main_lock.owns_lock();
}

bool HOSTTICK_TakeTicked() {
    if (!ticked.load(std::memory_order_relaxed)) return false;
    ticked.store(false, std::memory_order_relaxed);
    return true;
}

uint64_t HOSTTICK_Count() {
    return ticks_run;
}
