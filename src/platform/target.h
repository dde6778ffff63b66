#pragma once
// The narrow layer between the firmware and the host it runs on. The window
// front end (real time) and the headless driver (virtual time) each install
// one of these before the firmware starts; the firmware calls nothing else
// of the host.
#include <cstdint>

struct Target {
    // Milliseconds for CLOCK_getms; wraps at 32 bits.
    uint32_t (*now_ms)();
    // Seconds since 1970 for the real-time clock.
    int64_t (*unix_time)();
    // Starts the 1 ms tick (first expiry after 100 ms); false when it cannot.
    bool (*start_tick)();
    // A due time or enable bit of the scheduler changed (the tick may need to
    // come sooner than planned).
    void (*schedule_changed)();
    // Firmware code is at a point where pending tick work may run.
    void (*safe_point)();
    // One step of a firmware busy-wait loop; lets emulated time move on.
    void (*busy_wait)();
    // Waits for host events for at most max_ms.
    void (*sleep)(uint32_t max_ms);
    // Lets the host deliver pending events once, flushing output if asked.
    void (*process_events)(bool flush);
    // Builds and shows the window around the frame buffer.
    void (*open_window)();
    // The frame buffer was written: show it.
    void (*show_lcd)();
    // A string was drawn at x, y (for scripted runs that read the screen).
    void (*text_drawn)(int x, int y, const char *text);
    // Host sleep for the chip drivers' fixed delays.
    void (*usleep)(uint32_t microseconds);
    // Tone output. audio_init: true when a device exists. audio_start: a new
    // stream pulling from SOUND_Fill; false if it could not be started.
    bool (*audio_init)();
    bool (*audio_start)();
    void (*audio_stop)();
    // Stops every host thread and ends the process (never returns).
    void (*exit)(int code);
    // Saved files are not synced to the disk: for unit tests and fuzzing,
    // where a power loss costs nothing and syncs cost most of the time.
    bool skip_file_sync;
};

void TARGET_Install(const Target *target);
const Target &TARGET();
// Whether saved files are synced to the disk: yes, unless the installed
// target skips it (host tools write files with no target installed).
bool TARGET_SyncsFiles();
// Ends the process through the target.
[[noreturn]] void TARGET_Exit(int code);
