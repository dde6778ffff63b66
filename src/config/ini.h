#pragma once
// The line-oriented reader behind every configuration file: it hands each
// key of a file to a handler supplied by the file's owner.
#include <cstdint>
#include <cstdio>

constexpr int INI_MAX_LINE = 200;   // bytes per read; longer lines go on as the next line
constexpr int INI_MAX_SECTION = 50; // section names are cut to 49 characters

// Returns 1 when the key was accepted, -1 to stop reading after this line;
// anything else marks the line in error. Texts are valid during the call.
typedef int (*IniHandler)(void *user, const char *section, const char *key, const char *value);

// 0 when every line was accepted, else the number of the first line in
// error; -1 when the file cannot be opened.
int ini_parse(const char *path, IniHandler handler, void *user);
int ini_parse_file(FILE *file, IniHandler handler, void *user);
// ini_parse with translation off, so that handlers see untranslated names.
int CONFIG_IniParse(const char *path, IniHandler handler, void *user);

// Writes a configuration file untranslated and crash-safe (a temporary file
// beside it, renamed into place): 1 when every write succeeded, else 0 with
// the old file intact.
int CONFIG_WriteIniFile(const char *path, void (*write)(FILE *fh));

// Numeric fields of the records the files fill: a field of size bytes (1, 2
// or 4) keeps the low bytes of a number, as a narrower store would.
// A decimal number of a settings or model file; an out-of-range one
// saturates instead of overflowing (a narrow field then keeps its low bits).
long long CONFIG_ParseNumber(const char *text);
void CONFIG_StoreField(uint8_t *at, uint8_t size, long long value);
long long CONFIG_LoadField(const uint8_t *at, uint8_t size, bool is_signed);
