/*
 * Supplies the helpers the firmware shares: checksums, pseudo-random numbers, string handling, key
 * waits and file access. The waits poll the keys and power switch, resetting the watchdog and
 * letting tick work run on each turn. File paths are relative to the configuration directory that
 * FS_Mount enters, so mounting comes before configuration access. Replacing a file goes from
 * FS_ReplaceBegin through writes on its handle to either commit or abandon.
 */
#include "platform/misc.h"

#include <array>
#include <cctype>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/stubs.h"

char tempstring[TEMPSTRING_SIZE];

// Built at compile time: entry i is the remainder of byte i after eight shifts, lowest bit first.
static constexpr std::array<uint32_t, 256> crc_table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}();

// The common reflected CRC-32: "123456789" gives 0xCBF43926, and an empty buffer gives 0.
uint32_t Crc(const void *buffer, size_t size) {
    const uint8_t *p = static_cast<const uint8_t *>(buffer);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++) crc = crc_table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

constexpr uint32_t LFSR_FEEDBACK = 0x80200003u, LFSR_INTAP = 31;
static uint32_t rand_seed = 0xb2c54a2fu;

// Feeds the byte in lowest bit first. The complement covers the whole shifted word, so a 0 bit
// inverts all 32 state bits and a 1 bit all but the top one. A zero state therefore moves on: one
// 0 bit makes it 0xFFFFFFFF.
void update_lfsr(uint32_t *state, uint8_t byte) {
    for (int i = 0; i < 8; i++) {
        uint32_t b = (byte >> i) & 1;
        uint32_t feedback = (*state & 1) ? LFSR_FEEDBACK : 0;
        *state = (*state >> 1) ^ feedback ^ ~(b << LFSR_INTAP);
    }
}

// A null state selects the shared seed, which starts from a constant, so its sequence repeats in
// every run given the same calls.
uint32_t rand32_r(uint32_t *state, uint8_t byte) {
    uint32_t *s = state ? state : &rand_seed;
    update_lfsr(s, byte);
    return *s;
}

uint32_t rand32() {
    return rand32_r(nullptr, 0);
}

// Returns the full source length, so a result of size or more means the copy was cut. With size 0
// nothing is written.
size_t strlcpy(char *dst, const char *src, size_t size) {
    size_t len = strlen(src);
    if (size) {
        size_t n = len < size - 1 ? len : size - 1;
        memcpy(dst, src, n);
        dst[n] = '\0';
    }
    return len;
}

void tempstring_cpy(const char *src) {
    strlcpy(tempstring, src, sizeof(tempstring));
}

// Accepts a number only if it fills the rest of the string: " -12" gives -12, "12a" gives 0.
// Callers cannot tell an error from a real 0.
int exact_atoi(const char *str) {
    while (*str == ' ' || *str == '\t') str++;
    bool negative = false;
    if (*str == '-' || *str == '+') negative = *str++ == '-';
    if (!isdigit((unsigned char)*str)) return 0;
    long long value = 0;
    for (; isdigit((unsigned char)*str); str++) {
        value = value * 10 + (*str - '0');
        // One above INT_MAX is let through for -2147483648; the positive case is rejected after
        // the sign is applied. Stopping here also keeps value from overflowing.
        if (value > (long long)INT_MAX + 1) return 0;
    }
    if (*str) return 0;
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return 0;
    return (int)value;
}

int mapstrcasecmp(const char *a, const char *b) {
    auto fold = [](char c) { return c == '_' ? ' ' : (char)tolower((unsigned char)c); };
    while (*a && fold(*a) == fold(*b)) a++, b++;
    return fold(*a) - fold(*b);
}

int fexists(const char *path) {
    FILE *fh = fopen(path, "r");
    if (!fh) return 0;
    fclose(fh);
    return 1;
}

// One turn of a busy-wait loop: the watchdog, then pending tick work.
static void wait_step() {
    CLOCK_ResetWatchdog();
    CLOCK_WaitStep();
}

static void wait_for_enter(bool held) {
    while (((ScanButtons() & ENTER_KEY_BIT) != 0) != held) {
        if (PWR_CheckPowerSwitch()) PWR_Shutdown();
        wait_step();
    }
}

void wait_press() {
    wait_for_enter(true);
}
void wait_release() {
    wait_for_enter(false);
}

void USB_Connect() {
    USB_Enable(0, 1);
    while (!PWR_CheckPowerSwitch()) wait_step();
    PWR_Shutdown();
}

// Changes the directory of the whole process, so a second call would look below the first.
int FS_Mount() {
    return chdir("filesystem/zuve12") == 0;
}

static DIR *open_dir;

// One directory is open at a time; opening another closes it.
int FS_OpenDir(const char *path) {
    FS_CloseDir();
    open_dir = opendir(path);
    return open_dir != nullptr;
}

// Entries come as readdir gives them, "." and ".." included, with names cut to 12 characters.
int FS_ReadDir(char *name) {
    if (!open_dir) return 0;
    const dirent *entry = readdir(open_dir);
    if (!entry) return 0;
    strlcpy(name, entry->d_name, DIRENT_NAME_LEN + 1);
    return 1;
}

void FS_CloseDir() {
    if (open_dir) closedir(open_dir);
    open_dir = nullptr;
}

// Zeroes the contents but keeps the length: the file is cut to nothing and extended again, and the
// extension reads as zeros. The flush comes first so that buffered bytes count towards the size.
void fempty(FILE *fh) {
    fflush(fh);
    long size = (fseek(fh, 0, SEEK_END) == 0) ? ftell(fh) : -1;
    if (size > 0) {
        int fd = fileno(fh);
        if (ftruncate(fd, 0) == 0 && ftruncate(fd, size) != 0) {
            // Could not extend again: the file stays empty, which is still zeros.
        }
    }
    rewind(fh);
}

FILE *FS_ReplaceBegin(ReplaceFile *rf, const char *path) {
    rf->fh = nullptr;
    // A cut path could name a different file, so it is refused.
    if (strlcpy(rf->path, path, sizeof(rf->path)) >= sizeof(rf->path)) return nullptr;
    snprintf(rf->tmp, sizeof(rf->tmp), "%s.tmp", rf->path);
    rf->fh = fopen(rf->tmp, "w+");
    return rf->fh;
}

void FS_ReplaceAbandon(ReplaceFile *rf) {
    if (!rf->fh) return;
    fclose(rf->fh);
    rf->fh = nullptr;
    remove(rf->tmp);
}

int FS_ReplaceCommit(ReplaceFile *rf) {
    if (!rf->fh) return 0;
    // Data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    bool ok = fflush(rf->fh) == 0 && !ferror(rf->fh) && fsync(fileno(rf->fh)) == 0;
    // fclose stands first so that it runs even after an earlier failure.
    ok = (fclose(rf->fh) == 0) && ok;
    rf->fh = nullptr;
    ok = ok && rename(rf->tmp, rf->path) == 0;
    if (!ok) remove(rf->tmp);
    return ok;
}
