#include "config/language.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "config/ini.h"
#include "config/tx.h"
#include "platform/files.h"
#include "platform/printf.h"
#include "platform/strings.h"

namespace {

constexpr uint16_t NO_OFFSET = 0xFFFF;
constexpr char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

struct LookupEntry {
    uint16_t hash;
    uint16_t offset; // into strings; NO_OFFSET ends the table
};

char strings[LANG_TEXT_BYTES];
LookupEntry lookupmap[LANG_TABLE_SIZE] = {{0, NO_OFFSET}};
// The first entry's offset while translation is off, and how many "off"
// calls are still open: only the outermost pair saves and restores.
uint16_t disable = NO_OFFSET;
unsigned disabled_depth;

// The path of translation file number index; false when there are fewer.
bool find_language(unsigned index, char *path, size_t size) {
    if (!index || !FS_OpenDir("language")) return false;
    char name[DIRENT_NAME_LEN + 1];
    unsigned count = 0;
    bool found = false;
    while (!found && FS_ReadDir(name)) {
        if (strncasecmp(name, "lang", 4) == 0 && ++count == index) {
            tfp_snprintf(path, size, "language/%s", name);
            found = true;
        }
    }
    FS_CloseDir();
    return found;
}

// One line of at most LANG_MAX_LINE - 1 characters; the rest of a longer
// line is dropped so that it cannot pose as a line of its own.
bool read_line(FILE *fh, char *line) {
    if (!fgets(line, LANG_MAX_LINE, fh)) return false;
    size_t n = strlen(line);
    if (n == LANG_MAX_LINE - 1 && line[n - 1] != '\n') {
        int c;
        do c = fgetc(fh);
        while (c != EOF && c != '\n');
    }
    return true;
}

// Replaces the escapes \n and \t by their characters and ends the text at
// the first CR or LF of the line itself.
void unescape(char *text) {
    char *out = text;
    for (const char *in = text; *in && *in != '\r' && *in != '\n'; in++) {
        if (in[0] == '\\' && (in[1] == 'n' || in[1] == 't')) {
            *out++ = in[1] == 'n' ? '\n' : '\t';
            in++;
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
}

void load_table(FILE *fh) {
    char english[LANG_MAX_LINE];
    char translation[LANG_MAX_LINE];
    int entries = 0;
    size_t offset = 0;
    while (read_line(fh, english)) {
        if (english[0] != ':') continue;
        unescape(english + 1);
        if (entries == LANG_TABLE_SIZE - 1) break;
        uint16_t hash = fnv_16_str(english + 1);
        if (!read_line(fh, translation)) break;
        unescape(translation);
        size_t length = strlen(translation);
        if (offset + length + 1 > sizeof(strings)) break;
        lookupmap[entries++] = {hash, (uint16_t)offset};
        memcpy(strings + offset, translation, length + 1);
        offset += length + 1;
    }
    lookupmap[entries].offset = NO_OFFSET;
}

} // namespace

uint16_t fnv_16_str(const char *text) {
    uint32_t h = 2166136261u;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        h *= 16777619u;
        h ^= *p;
    }
    return (uint16_t)((h & 0xFFFF) ^ (h >> 16));
}

const char *_tr(const char *text) {
    if (lookupmap[0].offset == NO_OFFSET) return text;
    uint16_t hash = fnv_16_str(text);
    for (const LookupEntry &entry : lookupmap) {
        if (entry.offset == NO_OFFSET) break;
        if (entry.hash == hash) return strings + entry.offset;
    }
    return text;
}

void CONFIG_EnableLanguage(int on) {
    if (!on) {
        if (disabled_depth++ == 0) {
            disable = lookupmap[0].offset;
            lookupmap[0].offset = NO_OFFSET;
        }
    } else if (disabled_depth && --disabled_depth == 0) {
        lookupmap[0].offset = disable;
        disable = NO_OFFSET;
    }
}

int CONFIG_ReadLang(unsigned index) {
    lookupmap[0].offset = NO_OFFSET;
    disable = NO_OFFSET;
    // The setting stays what the user chose even when its file fails now:
    // the screen is English until it can be read.
    Transmitter.language = (uint8_t)index;
    char path[sizeof("language/") + DIRENT_NAME_LEN];
    if (!find_language(index, path, sizeof(path))) return 0;
    FILE *fh = FS_Open(path, "r");
    if (!fh) {
        CONFIG_ReportFileProblem(path, _tr_noop("cannot be read"), errno);
        return 0;
    }
    load_table(fh);
    int error = ferror(fh) ? (errno ? errno : EIO) : 0;
    fclose(fh);
    if (error) {
        lookupmap[0].offset = NO_OFFSET;
        CONFIG_ReportFileProblem(path, _tr_noop("cannot be read"), error);
        return 0;
    }
    if (disabled_depth) {
        // Loaded while a file is being read or written: active once that ends.
        disable = lookupmap[0].offset;
        lookupmap[0].offset = NO_OFFSET;
    }
    return (int)index;
}

int CONFIG_LanguageName(unsigned index, char *name, size_t size) {
    if (index == 0) {
        strlcpy(name, _tr("English"), size);
        return 1;
    }
    char path[sizeof("language/") + DIRENT_NAME_LEN];
    if (!find_language(index, path, sizeof(path))) return 0;
    char line[LANG_MAX_LINE] = "";
    FILE *fh = FS_Open(path, "r");
    if (fh) {
        if (!read_line(fh, line)) line[0] = '\0';
        fclose(fh);
    }
    char *text = line;
    if (strncmp(text, BYTE_ORDER_MARK, 3) == 0) text += 3;
    text[strcspn(text, "\r\n")] = '\0';
    strlcpy(name, (!*text || *text == ':') ? _tr("Unknown") : text, size);
    return 1;
}
