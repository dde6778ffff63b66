// Headless speed: emulated seconds per wall-clock second on the idle first
// screen of the shipped configuration. Prints figures; never fails.
//
//   headless_speed_bench [emulated seconds]     (default 600)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/files.h"

int main(int argc, char **argv) {
    int seconds = argc > 1 ? atoi(argv[1]) : 600;
    if (seconds <= 0) seconds = 600;
    TempDir dir;
    TEST_CopyShippedConfig(dir.path());
    std::string script = "wait " + std::to_string(seconds * 1000) + "\n";
    auto start = std::chrono::steady_clock::now();
    RunResult r = TEST_RunHeadless(dir.path(), script);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (r.exit_code != 0) {
        fprintf(stderr, "the headless run failed (%d): %s\n", r.exit_code, r.err.c_str());
        return 1;
    }
    printf("%d emulated s in %.3f wall s: %.0f emulated seconds per wall second\n", seconds, wall,
           seconds / wall);
    return 0;
}
