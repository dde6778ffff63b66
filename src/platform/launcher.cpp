// The emulator's command line: picks the front end, then powers the
// transmitter on.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/emulator.h"
#include "platform/headless/headless.h"
#ifdef ZUVE_WINDOW
#include "platform/fltk/window.h"
#endif

namespace {

enum { EXIT_USAGE = 2 };

void usage(FILE *out) {
    fputs("usage: zuve12 [-C DIR] [--headless [--script FILE] [--wav FILE] [--air FILE]\n"
          "                                    [--radio-rate real] [--no-timer]]\n"
          "  -C DIR         change to DIR first; the firmware uses DIR/filesystem/zuve12\n"
          "  --headless     run without a window under virtual time, driven by a script\n"
          "  --script FILE  read commands from FILE (default, or -, standard input)\n"
          "  --wav FILE     write every tone played to FILE (44100 Hz WAV)\n"
          "  --air FILE     write every radio packet sent to FILE, one line each\n"
          "  --radio-rate real  count protocol delays in microseconds, as on the transmitter\n"
          "  --no-timer     behave as a host whose tick timer cannot be created\n",
          out);
}

// A standard descriptor the caller closed would go to the first file the
// firmware opens (the data log, say), and printed lines, messages or script
// reads would land in that file: each closed one is held by /dev/null.
// open() takes the lowest free descriptor, so going up from 0 fills each.
bool hold_standard_descriptors() {
    // Closed descriptors are told apart by EBADF; open ones are left as they are. If the caller
    // closed 0 and 2, the pass for 0 gets 0 back from open(), 1 is skipped, and the pass for 2
    // gets 2.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int held = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        // A result of -1 or another number means the slot could not be filled, and start-up is
        // given up.
        if (held != fd) return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    // Comes before anything else opens a file, as a later file could already have taken the free
    // number. No message is printed, since standard error may be the descriptor that is closed.
    if (!hold_standard_descriptors()) return EXIT_USAGE;
    bool headless = false;
    HeadlessOptions options{};
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        // An option that needs a value but stands last fails its test below and falls through to
        // the final branch, which reports it as incomplete.
        bool has_value = i + 1 < argc;
        if (strcmp(arg, "-C") == 0 && has_value) {
            const char *dir = argv[++i];
            // Takes effect while parsing, so a second relative -C starts from the first: -C a -C b
            // ends in a/b.
            if (chdir(dir) != 0) {
                fprintf(stderr, "zuve12: cannot change to %s\n", dir);
                return EXIT_USAGE;
            }
        } else if (strcmp(arg, "--headless") == 0) {
            headless = true;
        } else if (strcmp(arg, "--script") == 0 && has_value) {
            // Just the pointer is kept; argv strings live as long as the process.
            options.script = argv[++i];
        } else if (strcmp(arg, "--wav") == 0 && has_value) {
            options.wav = argv[++i];
        } else if (strcmp(arg, "--air") == 0 && has_value) {
            options.air = argv[++i];
        } else if (strcmp(arg, "--radio-rate") == 0 && has_value &&
                   strcmp(argv[i + 1], "real") == 0) {
            // The value was compared in the condition, so it is skipped here. Any other value ends
            // in the error branch.
            options.radio_rate_real = true;
            i++;
        } else if (strcmp(arg, "--no-timer") == 0) {
            options.no_timer = true;
        } else if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
            usage(stdout);
            return 0;
        } else {
            fprintf(stderr, "zuve12: unknown or incomplete option %s\n", arg);
            usage(stderr);
            return EXIT_USAGE;
        }
    }
    // Checked after the loop, so that --headless may follow the options that depend on it.
    if (!headless && (options.script || options.wav || options.air || options.radio_rate_real ||
                      options.no_timer)) {
        fputs("zuve12: --script, --wav, --air, --radio-rate and --no-timer need --headless\n",
              stderr);
        return EXIT_USAGE;
    }
    if (headless) {
        if (!HEADLESS_Install(options)) return HEADLESS_EXIT_SCRIPT_ERROR;
    } else {
#ifdef ZUVE_WINDOW
        if (!WINDOW_Install()) return EXIT_USAGE;
#else
        fputs("zuve12: built without the window; use --headless\n", stderr);
        return EXIT_USAGE;
#endif
    }
    // Does not return, so main needs no return value here. The front end is set up first because
    // power-on already calls through TARGET(), for instance in LCD_Init.
    firmware_main();
}
