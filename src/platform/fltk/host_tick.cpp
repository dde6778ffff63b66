/*
 * Runs ALARMhandler from a millisecond timer on its own thread, with firmware_mutex keeping it
 * apart from the main thread's firmware code. The main thread holds that mutex from HOSTTICK_Start
 * on, and the handler can run only while HOSTTICK_SafePoint, HOSTTICK_WaitForTick or
 * HOSTTICK_Release has let it go. main_lock has no guard of its own, so it belongs to the main
 * thread alone.
 */
#include "platform/fltk/host_tick.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sys/timerfd.h>
#include <thread>
#include <time.h>
#include <unistd.h>

#include "platform/clock.h"

namespace {

std::mutex firmware_mutex;
std::unique_lock<std::mutex> main_lock(firmware_mutex, std::defer_lock);
std::condition_variable tick_done;
std::atomic<bool> tick_waiting{false};
std::atomic<bool> stopping{false};
uint64_t ticks_run; // guarded by firmware_mutex
std::thread tick_thread;
int timer_fd = -1;

void tick_loop() {
    for (;;) {
        uint64_t expirations;
        // Blocks until the timer fires; when several periods have passed, one read takes them all
        // and the handler runs once.
        if (read(timer_fd, &expirations, sizeof(expirations)) != sizeof(expirations)) continue;
        if (stopping) return;
        tick_waiting = true;
        {
            std::lock_guard<std::mutex> lock(firmware_mutex);
            ALARMhandler();
            ticks_run++;
            tick_waiting = false;
        }
        tick_done.notify_all();
    }
}

} // namespace

uint32_t HOSTTICK_NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // 2 s and 345678901 ns give 2345; the cast wraps to 0 every 2^32 ms, about 49.7 days.
    return (uint32_t)((uint64_t)ts.tv_sec * 1000 + (uint64_t)ts.tv_nsec / 1000000);
}

bool HOSTTICK_Start() {
    if (!main_lock.owns_lock()) main_lock.lock();
    timer_fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (timer_fd < 0) return false;
    itimerspec spec{};
    spec.it_value.tv_nsec = 100 * 1000000;
    spec.it_interval.tv_nsec = 1000000;
    if (timerfd_settime(timer_fd, 0, &spec, nullptr) != 0) {
        close(timer_fd);
        timer_fd = -1;
        return false;
    }
    stopping = false;
    try {
        tick_thread = std::thread(tick_loop);
    } catch (...) {
        close(timer_fd);
        timer_fd = -1;
        return false;
    }
    return true;
}

void HOSTTICK_Stop() {
    if (!tick_thread.joinable()) return;
    stopping = true;
    bool held = main_lock.owns_lock();
    // The tick thread may be waiting for this mutex, so joining while holding it would deadlock.
    if (held) main_lock.unlock();
    tick_thread.join();
    if (held) main_lock.lock();
    close(timer_fd);
    timer_fd = -1;
}

void HOSTTICK_SafePoint() {
    // Unlocking and relocking at once could win the mutex back before the tick thread gets it;
    // waiting for the flag to clear lets the handler finish first.
    if (tick_waiting.load(std::memory_order_relaxed) && main_lock.owns_lock())
        tick_done.wait(main_lock, [] { return !tick_waiting.load(); });
}

void HOSTTICK_WaitForTick() {
    if (!main_lock.owns_lock() || !tick_thread.joinable()) return;
    uint64_t seen = ticks_run;
    tick_done.wait(main_lock, [seen] { return ticks_run != seen || stopping.load(); });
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

uint64_t HOSTTICK_Count() {
    return ticks_run;
}
