#pragma once
// The headless front end: the firmware under virtual time, driven by a
// script of commands, with PNG screenshots and WAV capture.
#include <cstddef>
#include <string>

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

// Checks a script as --script does, running nothing: 0 when every line is
// a command, else the number of the first line refused (-1: the script as a
// whole), with the message that --script prints.
int HEADLESS_CheckScript(const char *text, size_t size, std::string *message);

enum { HEADLESS_EXIT_SCRIPT_ERROR = 2 };
