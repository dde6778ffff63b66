// Real-time tick fidelity: how often and how punctually the 5 ms mixer tick
// runs on the host tick thread while the main thread idles, stalls without
// a safe point, or works through a long stretch that passes safe points
// (as a full redraw does). Prints figures; never fails.
//
//   tick_fidelity_bench [seconds]     (default 10 per scenario)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/host_tick/host_tick.h"
#include "platform/target.h"
#include "support/virtual_target.h"

namespace {

using Clock = std::chrono::steady_clock;

struct TickSample {
    double at_ms;        // host monotonic time of the tick, in ms
    uint32_t medium_due; // the medium due time seen at this tick
};

std::vector<TickSample> samples;

double now_ms_exact() {
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

// Runs first in every tick; sees the medium due time before the tick moves it.
uint16_t observe() {
    if (samples.size() < samples.capacity())
        samples.push_back({now_ms_exact(), msec_cbtime[MEDIUM_PRIORITY]});
    return 1;
}

Target realtime() {
    Target t = TEST_NeutralTarget();
    HOSTTICK_Attach(&t);
    return t;
}
const Target bench_target = realtime();

enum class MainThread { Idle, StallWithoutSafePoint, LongWorkWithSafePoints };

void busy_for(double ms, bool safe_points) {
    double end = now_ms_exact() + ms;
    while (now_ms_exact() < end)
        if (safe_points) CLOCK_SafePoint();
}

void run_main_thread(MainThread mode, double seconds) {
    double end = now_ms_exact() + seconds * 1000;
    double next_stall = now_ms_exact() + 1000;
    while (now_ms_exact() < end) {
        // Idle as in the window: the lock is given up while waiting for events.
        HOSTTICK_Release();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        HOSTTICK_Acquire();
        CLOCK_ClearPriority(3);
        if (mode != MainThread::Idle && now_ms_exact() >= next_stall) {
            busy_for(50, mode == MainThread::LongWorkWithSafePoints);
            next_stall += 1000;
        }
    }
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, (size_t)(p * (double)(v.size() - 1) + 0.5))];
}

void report(const char *name, double seconds) {
    std::vector<double> lateness;
    double largest_gap = 0, last_run = -1;
    int runs = 0;
    for (size_t i = 0; i + 1 < samples.size(); i++) {
        if (samples[i + 1].medium_due == samples[i].medium_due) continue;
        runs++;
        double due = (double)samples[i].medium_due;
        double at = samples[i].at_ms;
        // The 32-bit due time against the host time taken modulo 2^32.
        double late = std::fmod(at, 4294967296.0) - due;
        if (late < -2147483648.0) late += 4294967296.0;
        if (late > 2147483648.0) late -= 4294967296.0;
        lateness.push_back(late);
        if (last_run >= 0) largest_gap = std::max(largest_gap, at - last_run);
        last_run = at;
    }
    printf("%-34s runs %5d (expected %5d)  lateness p50 %6.3f ms  p99 %6.3f ms  max %7.3f ms  "
           "largest gap %7.3f ms\n",
           name, runs, (int)(seconds * 200), percentile(lateness, 0.5), percentile(lateness, 0.99),
           lateness.empty() ? 0 : *std::max_element(lateness.begin(), lateness.end()), largest_gap);
}

void scenario(const char *name, MainThread mode, double seconds) {
    samples.clear();
    samples.reserve((size_t)(seconds * 1000) + 2000);
    CLOCK_Init();
    CLOCK_StartTimer(0, observe);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, MEDIUM_PRIORITY_MSEC);
    CLOCK_SetMsecCallback(LOW_PRIORITY, LOW_PRIORITY_MSEC);
    run_main_thread(mode, seconds + 0.2);
    HOSTTICK_Stop();
    // Drop the start-up (first expiry after 100 ms) and keep `seconds` of runs.
    double start = samples.empty() ? 0 : samples.front().at_ms;
    auto first = std::find_if(samples.begin(), samples.end(),
                              [&](const TickSample &s) { return s.at_ms >= start + 100; });
    samples.erase(samples.begin(), first);
    auto past = std::find_if(samples.begin(), samples.end(), [&](const TickSample &s) {
        return s.at_ms >= start + 100 + seconds * 1000;
    });
    samples.erase(past, samples.end());
    report(name, seconds);
}

} // namespace

int main(int argc, char **argv) {
    double seconds = argc > 1 ? atof(argv[1]) : 10;
    if (seconds <= 0) seconds = 10;
    TARGET_Install(&bench_target);
    printf("5 ms tick over %.0f s per scenario (a 50 ms stall once a second where stated)\n",
           seconds);
    scenario("main thread idle", MainThread::Idle, seconds);
    scenario("50 ms stall without a safe point", MainThread::StallWithoutSafePoint, seconds);
    scenario("50 ms of work with safe points", MainThread::LongWorkWithSafePoints, seconds);
    return 0;
}
