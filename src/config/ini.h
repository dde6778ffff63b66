#pragma once
// The line-oriented reader behind every configuration file: it hands each
// key of a file to a handler supplied by the file's owner.
#include <cstdint>
#include <cstdio>

// A line of more than INI_MAX_LINE - 1 characters, or one holding a NUL
// byte, is one line in error, read to its end.
constexpr int INI_MAX_LINE = 200;
constexpr int INI_MAX_SECTION = 50; // section names are cut to 49 characters

// Returns 1 when the key was accepted, -1 to stop reading after this line;
// anything else marks the line in error. Texts are valid during the call.
typedef int (*IniHandler)(void *user, const char *section, const char *key, const char *value);

// 0 when every line was accepted, else the number of the first line in
// error; -1 when the file cannot be opened or read.
int ini_parse(const char *path, IniHandler handler, void *user);
int ini_parse_file(FILE *file, IniHandler handler, void *user);

// Whether a file that is there could be used: the owners of files that are
// saved again must not write over one they could not read.
struct IniOutcome {
    bool unusable; // there, but it could not be opened or read, or no key of it was taken
    int error;     // errno of the failed open or read; 0 otherwise
};
// ini_parse with translation off, so that handlers see untranslated names.
// Without an outcome, a file that is there but cannot be read is reported;
// with one (a file saved again), the caller reports that, and lines in
// error of a usable file are counted on standard error, the first named.
int CONFIG_IniParse(const char *path, IniHandler handler, void *user,
                    IniOutcome *outcome = nullptr);

// A problem with a file the user has to know about: one line on standard
// error ("PATH: WHAT: ERROR TEXT"; no error text for error 0) and a warning
// on the screen.
void CONFIG_ReportFileProblem(const char *path, const char *what, int error);

// An unusable file that its owner keeps as it is for the rest of the run.
void CONFIG_ReportKeptFile(const char *path, const IniOutcome &outcome);

// Writes a configuration file untranslated and crash-safe (a temporary file
// beside it, renamed into place): 1 when every step succeeded, else 0 with
// the old file intact and the failure reported.
int CONFIG_WriteIniFile(const char *path, void (*write)(FILE *fh));
// A save that must not happen because the file could not be read when it
// was loaded: reported and counted as failed; 0.
int CONFIG_RefuseSave(const char *path);
// Saves that failed in this run: the process exit says so.
unsigned CONFIG_FailedSaves();

// Numeric fields of the records the files fill: a field of size bytes (1, 2
// or 4) keeps the low bytes of a number, as a narrower store would.
// A decimal number of a settings or model file; an out-of-range one
// saturates instead of overflowing (a narrow field then keeps its low bits).
long long CONFIG_ParseNumber(const char *text);
void CONFIG_StoreField(uint8_t *at, uint8_t size, long long value);
long long CONFIG_LoadField(const uint8_t *at, uint8_t size, bool is_signed);
