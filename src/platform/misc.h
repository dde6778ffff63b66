#pragma once
// Shared helpers: CRC-32, the shift-register generator, strings, the
// configuration directory and its files.
#include <cstddef>
#include <cstdint>
#include <cstdio>

enum { TEMPSTRING_SIZE = 400, DIRENT_NAME_LEN = 12 };
extern char tempstring[TEMPSTRING_SIZE];

uint32_t Crc(const void *buffer, size_t size);
void update_lfsr(uint32_t *state, uint8_t byte);
uint32_t rand32_r(uint32_t *state, uint8_t byte);
uint32_t rand32();
size_t strlcpy(char *dst, const char *src, size_t size);
void tempstring_cpy(const char *src);
int exact_atoi(const char *str);
// Compares case-insensitively, a space matching an underscore (names the user
// may write either way, such as switch names in model files).
int mapstrcasecmp(const char *a, const char *b);
int fexists(const char *path);
void wait_press();
void wait_release();
[[noreturn]] void USB_Connect();

// The configuration directory below the start directory.
int FS_Mount();
int FS_OpenDir(const char *path);
int FS_ReadDir(char *name); // name holds DIRENT_NAME_LEN + 1 bytes
void FS_CloseDir();
void fempty(FILE *fh);

// Replacing a file so that a crash mid-write leaves the old one intact:
// write to a temporary file beside it, then commit (flush, sync, rename).
enum { REPLACE_PATH_LEN = 1024 };
struct ReplaceFile {
    FILE *fh; // open for reading and writing
    char path[REPLACE_PATH_LEN];
    char tmp[REPLACE_PATH_LEN + 8];
};
FILE *FS_ReplaceBegin(ReplaceFile *rf, const char *path);
// 1 when every write, the close and the rename succeeded; else the old
// file is untouched and 0 is returned.
int FS_ReplaceCommit(ReplaceFile *rf);
// Gives the new contents up: the old file stays as it was.
void FS_ReplaceAbandon(ReplaceFile *rf);

