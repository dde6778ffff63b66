#pragma once
// Power-on and the main loop. The entry points a front end calls are in
// platform/emulator.h.

enum { SHUTDOWN_TUNE_MS = 700 };
// The process exit code of a run in which a save failed.
enum { EXIT_SAVE_FAILED = 1 };

// The platform drivers, brought up in their fixed order.
void Init();
// One main-loop pass: keys, touch and input changes; the slow work when due.
void EventLoop();
