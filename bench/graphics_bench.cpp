// Drawing costs against the physical floor, a memset of the frame buffer:
// a full-screen clear and filled rectangle (pixel runs), a screen of text in
// the normal font, the full-screen background image, and a full redraw of
// the golden suite's widget page (labels, selectors, buttons, bar graphs, an
// x-y graph) in the shipped theme. Each benchmark reports its time as a
// ratio to the memset floor measured in the same run ("floor" counter).
// Goals: text 6, image 3, widget page 20; the screenshot 5 ms.
//
// Instructions per call: each benchmark calls one function per iteration
// (memset_frame, LCD_Clear, print_screen, LCD_DrawImageFromFile, redraw_page); run it
// under callgrind with collection limited to that function, e.g.
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*print_screen*'
//   build/bench/graphics_bench --benchmark_filter=Text --benchmark_min_time=0.5
// (one command line; the installed Google Benchmark 1.7 takes the minimum
// time in seconds) and divide the instructions by the calls made.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <string>
#include <unistd.h>

#include "config/display.h"
#include "golden/test_page.h"
#include "graphics/lcd_gfx.h"
#include "graphics/lcd_string.h"
#include "gui/gui.h"
#include "platform/headless/png_file.h"
#include "platform/lcd.h"
#include "support/files.h"
#include "support/virtual_target.h"

namespace {

constexpr int TEXT_LINES = 16, LINE_STEP = 17;
const char *const TEXT_LINE = "Mixer  Ch1 AIL 100%  Ch2 ELE -35%  Ch3 THR 0%  Throttle curve";

void enter_config() {
    TEST_EnterShippedConfig();
}

[[gnu::noinline]] void memset_frame(int value) {
    memset(lcd.image, value, sizeof(lcd.image));
    benchmark::ClobberMemory();
}

[[gnu::noinline]] void print_screen() {
    for (int line = 0; line < TEXT_LINES; line++) LCD_PrintStringXY(2, line * LINE_STEP, TEXT_LINE);
}

// The floor in nanoseconds, measured again for each benchmark (the machine
// is shared: its load changes from one to the next).
double floor_ns() {
    constexpr int RUNS = 2000;
    memset_frame(0); // warm
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < RUNS; i++) memset_frame(i & 0xFF);
    std::chrono::duration<double, std::nano> d = std::chrono::steady_clock::now() - start;
    return d.count() / RUNS;
}

// Times state's iterations itself, so that the ratio to the floor can be
// reported beside the time.
template <typename F> void against_floor(benchmark::State &state, F draw) {
    double floor = floor_ns(), total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        draw();
        std::chrono::duration<double, std::nano> d = std::chrono::steady_clock::now() - start;
        total += d.count();
    }
    state.counters["floor"] = total / (double)state.iterations() / floor;
}

void BM_MemsetFrameBuffer(benchmark::State &state) {
    enter_config();
    int v = 0;
    against_floor(state, [&] { memset_frame(++v & 0xFF); });
}
BENCHMARK(BM_MemsetFrameBuffer);

void BM_Clear(benchmark::State &state) {
    enter_config();
    uint16_t color = 0;
    against_floor(state, [&] { LCD_Clear(color += 0x0841); });
}
BENCHMARK(BM_Clear);

void BM_FilledRectangle(benchmark::State &state) {
    enter_config();
    uint16_t color = 0;
    against_floor(state, [&] { LCD_FillRect(0, 0, LCD_WIDTH, LCD_HEIGHT, color += 0x0841); });
}
BENCHMARK(BM_FilledRectangle);

void BM_ScreenOfText(benchmark::State &state) {
    enter_config();
    LCD_SetFont(FONT_GetFromString("normal"));
    LCD_SetFontColor(0xFFFF);
    if (!LCD_GetFont()) state.SkipWithError("no normal font");
    against_floor(state, print_screen);
    state.counters["chars"] =
        benchmark::Counter((double)state.iterations() * TEXT_LINES * (double)strlen(TEXT_LINE),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScreenOfText);

void BM_FullScreenImage(benchmark::State &state) {
    enter_config();
    against_floor(state, [] { LCD_DrawImageFromFile(0, 0, "media/zuve12.bmp"); });
}
BENCHMARK(BM_FullScreenImage);

[[gnu::noinline]] void redraw_page() {
    FullRedraw = 2;
    _GUI_RefreshScreen(nullptr);
}

void BM_FullRedrawOfTheWidgetPage(benchmark::State &state) {
    enter_config();
    CONFIG_ReadDisplay();
    TEST_ShowWidgetPage();
    against_floor(state, redraw_page);
    GUI_RemoveAllObjects();
}
BENCHMARK(BM_FullRedrawOfTheWidgetPage);

// A screenshot of the widget page as the headless driver writes it (goal:
// 5 ms, an absolute figure: the file is what a script waits for).
void BM_Screenshot(benchmark::State &state) {
    enter_config();
    CONFIG_ReadDisplay();
    TEST_ShowWidgetPage();
    redraw_page();
    TempDir dir;
    std::string path = dir.file("screen.png");
    for (auto _ : state)
        if (!IMAGE_WritePng(path.c_str(), lcd.image, LCD_WIDTH, LCD_HEIGHT))
            state.SkipWithError("cannot write the screenshot");
    GUI_RemoveAllObjects();
}
BENCHMARK(BM_Screenshot)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
