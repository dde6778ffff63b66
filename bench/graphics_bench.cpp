// Drawing costs against the physical floor, a memset of the frame buffer:
// a full-screen clear, a screen of text in the normal font, and the
// full-screen background image.
//
// Instructions per call: each benchmark calls one function per iteration
// (memset_frame, LCD_Clear, print_screen, LCD_DrawImageFromFile); run it
// under callgrind with collection limited to that function, e.g.
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='print_screen*'
//   build/bench/graphics_bench --benchmark_filter=Text --benchmark_min_time=20x
// (one command line) and divide the instructions by the calls made.
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <unistd.h>

#include "graphics/lcd_gfx.h"
#include "graphics/lcd_string.h"
#include "platform/lcd.h"
#include "support/virtual_target.h"

namespace {

constexpr int TEXT_LINES = 16, LINE_STEP = 17;
const char *const TEXT_LINE = "Mixer  Ch1 AIL 100%  Ch2 ELE -35%  Ch3 THR 0%  Throttle curve";

void enter_config() {
    static bool done = false;
    if (done) return;
    done = true;
    TEST_InstallVirtualTarget();
    if (chdir(ZUVE_SOURCE_DIR "/filesystem/zuve12") != 0) abort();
}

[[gnu::noinline]] void memset_frame(int value) {
    memset(lcd.image, value, sizeof(lcd.image));
    benchmark::ClobberMemory();
}

[[gnu::noinline]] void print_screen() {
    for (int line = 0; line < TEXT_LINES; line++) LCD_PrintStringXY(2, line * LINE_STEP, TEXT_LINE);
}

void BM_MemsetFrameBuffer(benchmark::State &state) {
    enter_config();
    int v = 0;
    for (auto _ : state) memset_frame(++v & 0xFF);
}
BENCHMARK(BM_MemsetFrameBuffer);

void BM_Clear(benchmark::State &state) {
    enter_config();
    uint16_t color = 0;
    for (auto _ : state) LCD_Clear(color += 0x0841);
}
BENCHMARK(BM_Clear);

void BM_ScreenOfText(benchmark::State &state) {
    enter_config();
    LCD_SetFont(FONT_GetFromString("normal"));
    LCD_SetFontColor(0xFFFF);
    if (!LCD_GetFont()) state.SkipWithError("no normal font");
    size_t chars = 0;
    for (auto _ : state) {
        print_screen();
        chars += TEXT_LINES * strlen(TEXT_LINE);
    }
    state.counters["chars"] = benchmark::Counter((double)chars, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScreenOfText);

void BM_FullScreenImage(benchmark::State &state) {
    enter_config();
    for (auto _ : state) LCD_DrawImageFromFile(0, 0, "media/zuve12.bmp");
}
BENCHMARK(BM_FullScreenImage);

} // namespace

BENCHMARK_MAIN();
