#include "config/ini.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "config/language.h"
#include "platform/misc.h"

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char *skip_space(char *s) {
    while (is_space(*s)) s++;
    return s;
}

void cut_trailing_space(char *s) {
    size_t n = strlen(s);
    while (n && is_space(s[n - 1])) s[--n] = '\0';
}

// The first wanted character (none when wanted is 0), or a ';' that directly
// follows white space (an inline comment), or the end of the text.
char *find_or_comment(char *s, char wanted) {
    bool after_space = false;
    for (; *s; s++) {
        if (wanted && *s == wanted) break;
        if (after_space && *s == ';') break;
        after_space = is_space(*s);
    }
    return s;
}

bool is_comment_line(const char *s) {
    return *s == ';' || *s == '#';
}

// A section header: the current section changes, or the line is in error.
bool read_section(char *line, char *section) {
    char *end = find_or_comment(line + 1, ']');
    if (*end != ']') return false;
    *end = '\0';
    strlcpy(section, line + 1, INI_MAX_SECTION);
    return true;
}

// A key line: splits it and asks the handler. 0 marks the line in error.
int read_key(char *line, const char *section, IniHandler handler, void *user) {
    char *sep = find_or_comment(line, '=');
    if (*sep != '=') sep = find_or_comment(line, ':');
    if (*sep != '=' && *sep != ':') return 0;
    *sep = '\0';
    cut_trailing_space(line);
    char *value = skip_space(sep + 1);
    *find_or_comment(value, '\0') = '\0';
    cut_trailing_space(value);
    return handler(user, section, line, value);
}

} // namespace

int ini_parse_file(FILE *file, IniHandler handler, void *user) {
    char line[INI_MAX_LINE];
    char section[INI_MAX_SECTION] = "";
    int line_number = 0;
    int first_error = 0;
    while (fgets(line, sizeof(line), file)) {
        line_number++;
        char *start = line;
        if (line_number == 1 && strncmp(start, "\xEF\xBB\xBF", 3) == 0) start += 3;
        cut_trailing_space(start);
        start = skip_space(start);
        if (!*start || is_comment_line(start)) continue;

        int result = *start == '[' ? (read_section(start, section) ? 1 : 0)
                                   : read_key(start, section, handler, user);
        if (result != 1 && !first_error) first_error = line_number;
        if (result == -1) break;
    }
    return first_error;
}

int ini_parse(const char *path, IniHandler handler, void *user) {
    FILE *file = fopen(path, "r");
    if (!file) return -1;
    int result = ini_parse_file(file, handler, user);
    fclose(file);
    return result;
}

int CONFIG_IniParse(const char *path, IniHandler handler, void *user) {
    CONFIG_EnableLanguage(0);
    int result = ini_parse(path, handler, user);
    CONFIG_EnableLanguage(1);
    return result;
}

int CONFIG_WriteIniFile(const char *path, void (*write)(FILE *fh)) {
    ReplaceFile file;
    FILE *fh = FS_ReplaceBegin(&file, path);
    if (!fh) return 0;
    CONFIG_EnableLanguage(0);
    write(fh);
    CONFIG_EnableLanguage(1);
    return FS_ReplaceCommit(&file);
}

static_assert(std::endian::native == std::endian::little);

long long CONFIG_ParseNumber(const char *text) {
    return strtoll(text, nullptr, 10);
}

void CONFIG_StoreField(uint8_t *at, uint8_t size, long long value) {
    uint32_t low = (uint32_t)value;
    memcpy(at, &low, size);
}

long long CONFIG_LoadField(const uint8_t *at, uint8_t size, bool is_signed) {
    uint32_t v = 0;
    memcpy(&v, at, size);
    if (!is_signed) return v;
    unsigned shift = 32u - 8u * size;
    return (int32_t)(v << shift) >> shift;
}
