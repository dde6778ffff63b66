#include "support/virtual_target.h"

#include "controls/buttons.h"
#include "graphics/lcd_gfx.h"
#include "graphics/lcd_string.h"
#include "platform/channels.h"
#include "platform/headless/virtual_time.h"
#include "platform/target.h"

namespace {

std::vector<DrawnText> texts;
std::vector<float> samples;

void text_drawn(int x, int y, const char *text) {
    texts.push_back({x, y, text});
}
[[noreturn]] void test_exit(int code) {
    throw TargetExit{code};
}
void keep_samples(const float *stereo, unsigned frames) {
    for (unsigned i = 0; i < frames; i++) samples.push_back(stereo[2 * i]);
}

// The headless front end's virtual time, with the strings drawn kept and
// the process exit turned into an exception.
Target test_target() {
    Target t = VTIME_Target();
    t.text_drawn = text_drawn;
    t.exit = test_exit;
    t.skip_file_sync = true;
    return t;
}
const Target virtual_target = test_target();

void nothing() {}
void no_events(bool) {}

} // namespace

Target TEST_NeutralTarget() {
    return Target{
        .now_ms = [] { return 0u; },
        .unix_time = [] { return (int64_t)0; },
        .start_tick = [] { return true; },
        .schedule_changed = nothing,
        .safe_point = nothing,
        .busy_wait = nothing,
        .sleep = [](uint32_t) {},
        .process_events = no_events,
        .open_window = nothing,
        .show_lcd = nothing,
        .text_drawn = [](int, int, const char *) {},
        .usleep = [](uint32_t) {},
        .audio_init = [] { return false; },
        .audio_start = [] { return false; },
        .audio_stop = nothing,
        .exit = test_exit,
        .skip_file_sync = true,
    };
}

// Images and fonts held in memory are checked against their files once a
// millisecond; a test starts from the same millisecond as the last, and
// perhaps in another directory, so they are forgotten here.
void TEST_ForgetHeldFiles() {
    LCD_ImageCacheReset();
    LCD_FontCacheReset();
}

void TEST_InstallVirtualTarget(uint32_t start_ms) {
    TEST_ForgetHeldFiles();
    VTIME_Reset(start_ms, 1767225600);
    texts.clear();
    samples.clear();
    VTIME_SetAudioSink(keep_samples);
    TARGET_Install(&virtual_target);
}

void TEST_Advance(uint32_t ms) {
    VTIME_Advance(ms);
}

const std::vector<DrawnText> &TEST_DrawnTexts() {
    return texts;
}

const std::vector<float> &TEST_AudioSamples() {
    return samples;
}

void TEST_ButtonPass() {
    CHAN_NextInputFrame();
    BUTTON_Handler();
}
