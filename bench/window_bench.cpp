// The window front end against the headless one at the same drawing: one
// LCD_DrawStart, and a screen of text in the normal font (16 lines of 60
// characters). Each window figure comes with the headless one measured in
// the same run ("headless" counter: the window's time as a ratio to it;
// goal for LCD_DrawStart: 1.2).
// Needs an X server; run it under a virtual one:
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bench/window_bench
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <unistd.h>

#include "graphics/lcd_string.h"
#include "platform/fltk/window.h"
#include "platform/host_tick/host_tick.h"
#include "platform/lcd.h"
#include "platform/target.h"
#include "support/virtual_target.h"

namespace {

constexpr int TEXT_LINES = 16, LINE_STEP = 17;
const char *const TEXT_LINE = "Mixer  Ch1 AIL 100%  Ch2 ELE -35%  Ch3 THR 0%  Throttle curve";

void print_screen() {
    for (int line = 0; line < TEXT_LINES; line++) LCD_PrintStringXY(2, line * LINE_STEP, TEXT_LINE);
}

void draw_start() {
    LCD_DrawStart(0, 0, 10, 10, 0);
    LCD_DrawStop();
}

void use_font() {
    LCD_SetFont(FONT_GetFromString("normal"));
    LCD_SetFontColor(0xFFFF);
}

// Mean nanoseconds of draw over runs, under the target installed now.
template <typename F> double mean_ns(F draw, int runs) {
    draw();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; i++) draw();
    std::chrono::duration<double, std::nano> d = std::chrono::steady_clock::now() - start;
    return d.count() / runs;
}

// The window, opened once; the tick runs as in the emulator.
void open_window() {
    static bool opened = [] {
        if (chdir(ZUVE_SOURCE_DIR "/filesystem/zuve12") != 0) abort();
        if (!WINDOW_Install()) abort();
        TARGET().start_tick();
        LCD_Init();
        return true;
    }();
    (void)opened;
}

template <typename F> void in_window(benchmark::State &state, F draw, int headless_runs) {
    TEST_InstallVirtualTarget();
    use_font();
    double headless = mean_ns(draw, headless_runs);
    open_window();
    use_font();
    // Timed as the headless figure is, over the whole loop: a clock read
    // around each call would cost more than the call itself.
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) draw();
    std::chrono::duration<double, std::nano> total = std::chrono::steady_clock::now() - start;
    double window = total.count() / (double)state.iterations();
    state.counters["headless_ns"] = headless;
    state.counters["headless"] = window / headless;
}

void BM_WindowDrawStart(benchmark::State &state) {
    in_window(state, draw_start, 100000);
}
BENCHMARK(BM_WindowDrawStart);

void BM_WindowScreenOfText(benchmark::State &state) {
    in_window(state, print_screen, 1000);
}
BENCHMARK(BM_WindowScreenOfText);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    HOSTTICK_Stop();
}
