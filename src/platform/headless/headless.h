#pragma once
// The headless front end: the firmware under virtual time, driven by a
// script of commands, with PNG screenshots and WAV capture.

struct HeadlessOptions {
    const char *script;   // nullptr or "-": standard input
    const char *wav;      // nullptr: tones are not written
    bool no_timer;        // behave as a host whose timer cannot be created
    const char *air;      // nullptr: the packets sent are not written to a file
    bool radio_rate_real; // protocol delays in microseconds of emulated time
};

// Installs the headless target. A script file is read and checked whole
// first; on any error a message goes to standard error and false is returned.
bool HEADLESS_Install(const HeadlessOptions &options);

enum { HEADLESS_EXIT_SCRIPT_ERROR = 2 };
