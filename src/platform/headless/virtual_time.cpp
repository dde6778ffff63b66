/*
 * Keeps a clock that moves only in VTIME_Advance, and hangs the firmware's tick and tone output on
 * it. Each millisecond first moves the time, then runs the tick if it is started and due, then
 * hands on the audio buffers that have become complete. All state sits in one static struct, which
 * VTIME_Reset clears, sink included, so a sink is set after the reset.
 */
#include "platform/headless/virtual_time.h"

#include <cstdlib>

#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/target.h"

namespace {

enum { FIRST_TICK_MS = 100 };

struct VirtualTime {
    uint32_t now;
    uint64_t elapsed_ms;
    int64_t start_unix_time;
    bool ticking;
    uint64_t first_tick_at; // in elapsed ms
    bool playing;
    uint64_t frames_done;
    AudioSink sink;
};
VirtualTime vt;

void feed_audio() {
    // Worked out from the whole elapsed time, so fractions of a frame lost in the division do not
    // add up. Frames short of a full buffer wait for a later millisecond.
    uint64_t due = vt.elapsed_ms * SOUND_SAMPLE_RATE / 1000;
    float block[2 * SOUND_FRAMES_PER_BUFFER];
    while (vt.frames_done + SOUND_FRAMES_PER_BUFFER <= due) {
        if (vt.playing) {
            // A true result ends the tone: this block still goes to the sink, and the following
            // ones are silence.
            vt.playing = !SOUND_Fill(block, SOUND_FRAMES_PER_BUFFER);
        } else {
            for (float &s : block) s = 0.0f;
        }
        if (vt.sink) vt.sink(block, SOUND_FRAMES_PER_BUFFER);
        vt.frames_done += SOUND_FRAMES_PER_BUFFER;
    }
}

} // namespace

void VTIME_Reset(uint32_t start_ms, int64_t start_unix_time) {
    vt = VirtualTime{};
    vt.now = start_ms;
    vt.start_unix_time = start_unix_time;
}

uint32_t VTIME_Now() {
    return vt.now;
}

uint64_t VTIME_Elapsed() {
    return vt.elapsed_ms;
}

int64_t VTIME_UnixTime() {
    return vt.start_unix_time + (int64_t)(vt.elapsed_ms / 1000);
}

bool VTIME_StartTick() {
    vt.ticking = true;
    vt.first_tick_at = vt.elapsed_ms + FIRST_TICK_MS;
    return true;
}

void VTIME_Advance(uint32_t ms) {
    for (uint32_t i = 0; i < ms; i++) {
        vt.now++;
        vt.elapsed_ms++;
        // Started at 0 elapsed, the tick first runs at 100 and then every millisecond. It runs
        // before the audio, so a tone it starts can be heard in a buffer due now.
        if (vt.ticking && vt.elapsed_ms >= vt.first_tick_at) ALARMhandler();
        feed_audio();
    }
}

void VTIME_SetAudioSink(AudioSink sink) {
    vt.sink = sink;
}

bool VTIME_AudioInit() {
    return true;
}

bool VTIME_AudioStart() {
    vt.playing = true;
    return true;
}

void VTIME_AudioStop() {
    vt.playing = false;
}

bool VTIME_AudioPlaying() {
    return vt.playing;
}

void VTIME_Usleep(uint32_t) {}

namespace {
void nothing() {}
void no_events(bool) {}
void no_text(int, int, const char *) {}
// Time must move here, or a loop polling the clock would never end.
void busy_wait() {
    VTIME_Advance(1);
}
[[noreturn]] void plain_exit(int code) {
    exit(code);
}
} // namespace

Target VTIME_Target() {
    return Target{
        .now_ms = VTIME_Now,
        .unix_time = VTIME_UnixTime,
        .start_tick = VTIME_StartTick,
        .schedule_changed = nothing,
        .safe_point = nothing,
        .busy_wait = busy_wait,
        .sleep = VTIME_Advance,
        .process_events = no_events,
        .open_window = nothing,
        .show_lcd = nothing,
        .text_drawn = no_text,
        .usleep = VTIME_Usleep,
        .audio_init = VTIME_AudioInit,
        .audio_start = VTIME_AudioStart,
        .audio_stop = VTIME_AudioStop,
        .exit = plain_exit,
        .skip_file_sync = false, // the headless driver's files are the user's
    };
}
