// The floor of the window's idle CPU: a process that does nothing but wake
// every 5 ms (the mixer's rhythm), for bench/window_idle_cpu.sh.
#include <time.h>

int main() {
    timespec at;
    clock_gettime(CLOCK_MONOTONIC, &at);
    for (;;) {
        at.tv_nsec += 5000000;
        if (at.tv_nsec >= 1000000000) {
            at.tv_nsec -= 1000000000;
            at.tv_sec++;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
    }
}
