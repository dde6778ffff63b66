#include "config/ini.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/language.h"
#include "platform/files.h"
#include "platform/notice.h"
#include "platform/strings.h"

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

// What a read of a whole file came to.
struct ReadCounts {
    int first_error = 0;
    unsigned accepted = 0; // key and section lines taken
    unsigned in_error = 0;
};

enum class Line { End, Taken, Bad };

// One line without its line end. A line longer than the buffer, or holding
// a NUL byte, is consumed whole and is one line in error: no part of it can
// pose as a line of its own.
Line read_line(FILE *file, char (&line)[INI_MAX_LINE]) {
    size_t n = 0;
    bool bad = false;
    int c;
    while ((c = getc_unlocked(file)) != EOF && c != '\n') {
        if (c == '\0' || n == INI_MAX_LINE - 1)
            bad = true;
        else
            line[n++] = (char)c;
    }
    line[n] = '\0';
    if (c == EOF && n == 0 && !bad) return Line::End;
    return bad ? Line::Bad : Line::Taken;
}

// The text of a line: byte order mark (on line 1) and white space around it
// removed.
char *trimmed(char *line, int line_number) {
    if (line_number == 1 && strncmp(line, "\xEF\xBB\xBF", 3) == 0) line += 3;
    cut_trailing_space(line);
    return skip_space(line);
}

ReadCounts read_stream(FILE *file, IniHandler handler, void *user) {
    char line[INI_MAX_LINE];
    char section[INI_MAX_SECTION] = "";
    ReadCounts counts;
    Line got;
    for (int line_number = 1; (got = read_line(file, line)) != Line::End; line_number++) {
        char *start = trimmed(line, line_number);
        if (got == Line::Taken && (!*start || is_comment_line(start))) continue;
        int result = 0; // an overlong line or one with a NUL byte is in error
        if (got == Line::Taken) {
            if (*start == '[')
                result = read_section(start, section) ? 1 : 0;
            else if ((result = read_key(start, section, handler, user)) == 1)
                counts.accepted++;
        }
        if (result != 1 && !counts.in_error++) counts.first_error = line_number;
        if (result == -1) break;
    }
    return counts;
}

// Opens and reads path; -1 (error set) when it cannot be opened or read.
int parse_path(const char *path, IniHandler handler, void *user, ReadCounts *counts, int *error) {
    *error = 0;
    FILE *file = FS_Open(path, "r");
    if (!file) {
        *error = errno;
        return -1;
    }
    *counts = read_stream(file, handler, user);
    if (ferror(file)) *error = errno ? errno : EIO;
    fclose(file);
    return *error ? -1 : counts->first_error;
}

constexpr size_t REPORT_TEXT_LEN = 256; // what a warning dialog shows
unsigned failed_saves;

void save_failed(const char *path, const char *what, int error) {
    failed_saves++;
    CONFIG_ReportFileProblem(path, what, error);
}

} // namespace

int ini_parse_file(FILE *file, IniHandler handler, void *user) {
    return read_stream(file, handler, user).first_error;
}

int ini_parse(const char *path, IniHandler handler, void *user) {
    ReadCounts counts;
    int error;
    return parse_path(path, handler, user, &counts, &error);
}

int CONFIG_IniParse(const char *path, IniHandler handler, void *user, IniOutcome *outcome) {
    ReadCounts counts;
    int error;
    CONFIG_EnableLanguage(0);
    int result = parse_path(path, handler, user, &counts, &error);
    CONFIG_EnableLanguage(1);
    bool present = !error || (error != ENOENT && error != ENOTDIR);
    if (outcome) {
        outcome->error = present ? error : 0;
        outcome->unusable = present && (error || (!counts.accepted && counts.first_error));
        // The lines ignored are gone once the file is saved again.
        if (!outcome->unusable && counts.in_error == 1)
            fprintf(stderr, "%s: line %d not understood; ignored\n", path, counts.first_error);
        else if (!outcome->unusable && counts.in_error)
            fprintf(stderr, "%s: %u lines not understood, the first line %d; ignored\n", path,
                    counts.in_error, counts.first_error);
    } else if (present && error) {
        CONFIG_ReportFileProblem(path, _tr_noop("cannot be read"), error);
    }
    return result;
}

void CONFIG_ReportFileProblem(const char *path, const char *what, int error) {
    if (error)
        fprintf(stderr, "%s: %s: %s\n", path, what, strerror(error));
    else
        fprintf(stderr, "%s: %s\n", path, what);
    // The dialog shows the same, translated as far as the texts go.
    char text[REPORT_TEXT_LEN];
    if (error)
        snprintf(text, sizeof(text), "%s\n%s:\n%s", path, _tr(what), strerror(error));
    else
        snprintf(text, sizeof(text), "%s\n%s", path, _tr(what));
    NOTICE_Warning(_tr("File Error"), text);
}

void CONFIG_ReportKeptFile(const char *path, const IniOutcome &outcome) {
    CONFIG_ReportFileProblem(path,
                             outcome.error
                                 ? _tr_noop("cannot be read; kept as it is, not saved over")
                                 : _tr_noop("holds nothing usable; kept as it is, not saved over"),
                             outcome.error);
}

int CONFIG_WriteIniFile(const char *path, void (*write)(FILE *fh)) {
    ReplaceFile file;
    FILE *fh = FS_ReplaceBegin(&file, path);
    if (fh) {
        CONFIG_EnableLanguage(0);
        write(fh);
        CONFIG_EnableLanguage(1);
        if (FS_ReplaceCommit(&file)) return 1;
    }
    char what[64];
    snprintf(what, sizeof(what), "not saved (%s)", file.failed ? file.failed : "write failed");
    save_failed(path, what, file.error);
    return 0;
}

int CONFIG_RefuseSave(const char *path) {
    save_failed(path, _tr_noop("not saved, to keep the file that could not be read"), 0);
    return 0;
}

unsigned CONFIG_FailedSaves() {
    return failed_saves;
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
