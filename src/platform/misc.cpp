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

static constexpr std::array<uint32_t, 256> crc_table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}();

uint32_t Crc(const void *buffer, size_t size) {
    const uint8_t *p = static_cast<const uint8_t *>(buffer);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++) crc = crc_table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

constexpr uint32_t LFSR_FEEDBACK = 0x80200003u, LFSR_INTAP = 31;
static uint32_t rand_seed = 0xb2c54a2fu;

void update_lfsr(uint32_t *state, uint8_t byte) {
    for (int i = 0; i < 8; i++) {
        uint32_t b = (byte >> i) & 1;
        uint32_t feedback = (*state & 1) ? LFSR_FEEDBACK : 0;
        *state = (*state >> 1) ^ feedback ^ ~(b << LFSR_INTAP);
    }
}

uint32_t rand32_r(uint32_t *state, uint8_t byte) {
    uint32_t *s = state ? state : &rand_seed;
    update_lfsr(s, byte);
    return *s;
}

uint32_t rand32() {
    return rand32_r(nullptr, 0);
}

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

int exact_atoi(const char *str) {
    while (*str == ' ' || *str == '\t') str++;
    bool negative = false;
    if (*str == '-' || *str == '+') negative = *str++ == '-';
    if (!isdigit((unsigned char)*str)) return 0;
    long long value = 0;
    for (; isdigit((unsigned char)*str); str++) {
        value = value * 10 + (*str - '0');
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

enum { ENTER_KEY_BIT = 1 << 16 };

static void wait_for_enter(bool held) {
    while (((ScanButtons() & ENTER_KEY_BIT) != 0) != held) {
        CLOCK_ResetWatchdog();
        if (PWR_CheckPowerSwitch()) PWR_Shutdown();
        CLOCK_WaitStep();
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
    while (!PWR_CheckPowerSwitch()) {
        CLOCK_ResetWatchdog();
        CLOCK_WaitStep();
    }
    PWR_Shutdown();
}

int FS_Mount() {
    return chdir("filesystem/zuve12") == 0;
}

static DIR *open_dir;

int FS_OpenDir(const char *path) {
    FS_CloseDir();
    open_dir = opendir(path);
    return open_dir != nullptr;
}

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
    if (strlcpy(rf->path, path, sizeof(rf->path)) >= sizeof(rf->path)) return nullptr;
    snprintf(rf->tmp, sizeof(rf->tmp), "%s.tmp", rf->path);
    rf->fh = fopen(rf->tmp, "w");
    return rf->fh;
}

int FS_ReplaceCommit(ReplaceFile *rf) {
    if (!rf->fh) return 0;
    bool ok = fflush(rf->fh) == 0 && !ferror(rf->fh) && fsync(fileno(rf->fh)) == 0;
    ok = (fclose(rf->fh) == 0) && ok;
    rf->fh = nullptr;
    ok = ok && rename(rf->tmp, rf->path) == 0;
    if (!ok) remove(rf->tmp);
    return ok;
}

void MCU_InitModules() {
    memset(Transmitter.module_enable, 0, sizeof(Transmitter.module_enable));
    Transmitter.module_enable[0] = {0xBBBBBBBBu, 1u << 12};
    Transmitter.module_has_pa = 1 << 0;
}

int MCU_SetPin(mcu_pin *pin, const char *text) {
    static constexpr struct {
        char letter;
        uint32_t port;
    } ports[] = {{'A', 0xAAAAAAAAu}, {'B', 0xBBBBBBBBu}, {'C', 0xCCCCCCCCu},
                 {'D', 0xDDDDDDDDu}, {'E', 0xEEEEEEEEu}, {'G', 0xABCDEFABu}};
    if (strcasecmp(text, "None") == 0) {
        *pin = {0, 0};
        return 1;
    }
    char letter = (char)toupper((unsigned char)text[0]);
    if (letter == 'F' || letter == 'S') {
        char *end;
        unsigned long value = strtoul(text + 1, &end, 16);
        if (end == text + 1 || *end) return 0;
        *pin = {0xFFFFFFFFu, (uint32_t)value};
        return 1;
    }
    for (const auto &p : ports) {
        if (p.letter != letter) continue;
        const char *digits = text + 1;
        if (!*digits) return 0;
        unsigned n = 0;
        for (const char *c = digits; *c; c++) {
            if (!isdigit((unsigned char)*c)) return 0;
            n = n * 10 + (unsigned)(*c - '0');
            if (n > 15) return 0;
        }
        *pin = {p.port, 1u << n};
        return 1;
    }
    return 0;
}

int MCU_SerialNumber(uint8_t *buffer, int length) {
    static constexpr uint8_t fixed_id[12] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF,
                                             0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    int n = length < 12 ? length : 12;
    if (n <= 0) return 0;
    uint8_t id[12];
    if (Transmitter.txid) {
        uint32_t state = 0x4d3ab5d0u;
        for (int i = 0; i < 4; i++) rand32_r(&state, (uint8_t)(Transmitter.txid >> (8 * i)));
        rand32_r(&state, 0);
        for (int v = 0; v < 3; v++) {
            uint32_t x = rand32_r(&state, 0);
            for (int b = 0; b < 4; b++) id[v * 4 + b] = (uint8_t)(x >> (8 * b));
        }
    } else {
        memcpy(id, fixed_id, sizeof(id));
    }
    memcpy(buffer, id, (size_t)n);
    return n;
}
