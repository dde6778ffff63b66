// The main page of a shipped model (the Trainer: boxes, toggles, bars,
// trims, its picture) in the shipped theme: a full redraw, and one slow
// tick of an idle page on which only the clock and a running timer change,
// reported per tick and as a ratio to the full redraw measured in the same
// run ("of_full" counter).
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <unistd.h>

#include "config/display.h"
#include "config/model_file.h"
#include "gui/gui.h"
#include "pages/main_page.h"
#include "services/timer.h"
#include "support/files.h"
#include "support/virtual_target.h"

namespace {

void open_main_page() {
    if (!TEST_EnterShippedConfig()) return;
    CONFIG_ReadDisplay();
    CONFIG_ReadModel(1);
    PAGE_MainInit(0);
    GUI_DrawScreen();
    TIMER_StartStop(0);
}

[[gnu::noinline]] void full_redraw() {
    GUI_DrawScreen();
}

// The page's part of one 100 ms pass: its event and the refresh. The
// emulated 100 ms before it (mixer cycles, timers) are not counted.
[[gnu::noinline]] void idle_refresh() {
    PAGE_MainEvent();
    GUI_RefreshScreen();
}

template <typename F> double seconds_per_call(F f, int runs) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; i++) f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

void BM_MainPageFullRedraw(benchmark::State &state) {
    open_main_page();
    for (auto _ : state) full_redraw();
}
BENCHMARK(BM_MainPageFullRedraw);

void BM_MainPageIdleTick(benchmark::State &state) {
    open_main_page();
    double full = seconds_per_call(full_redraw, 50);
    double refresh = 0;
    for (auto _ : state) {
        TEST_Advance(100);
        TIMER_Update();
        auto start = std::chrono::steady_clock::now();
        idle_refresh();
        auto time = std::chrono::steady_clock::now() - start;
        refresh += std::chrono::duration<double>(time).count();
        state.SetIterationTime(std::chrono::duration<double>(time).count());
    }
    state.counters["of_full"] = refresh / (double)state.iterations() / full;
}
BENCHMARK(BM_MainPageIdleTick)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
