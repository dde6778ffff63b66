/*
 * Shared helpers and per-file state for reading and writing the model file. read_file resets the
 * per-file state and passes the caller's handler to the INI parser. For keys that map straight
 * onto a field, row_key finds the table row, row_value converts the text, and the result is stored
 * at the row's offset in the record. model_crc condenses the whole model into one number for
 * comparison with an earlier state.
 */
#include "config/model_format.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

#include "platform/crc.h"
#include "platform/strings.h"

namespace model_file {

uint32_t crc32;
uint8_t auto_map;
uint8_t seen_res;
int current_mixer;
int kept_model = -1;

bool plain_equal(const char *a, const char *b) {
    return strcasecmp(a, b) == 0;
}

bool lenient_equal(const char *a, const char *b) {
    return mapstrcasecmp(a, b) == 0;
}

void set_bit(uint8_t &bits, uint8_t bit, bool on) {
    bits = on ? (uint8_t)(bits | bit) : (uint8_t)(bits & ~bit);
}

// Items are capped at LIST_LIMIT so that they fit int8_t: "5,,-300" stores 5, 0 and -127. Entries
// after the last item keep their old values.
void read_list(const char *p, int8_t *out, unsigned max) {
    for (unsigned i = 0; i < max; i++) {
        const char *start = p;
        bool negative = false;
        int v = 0;
        for (; *p == '-' || isdigit((unsigned char)*p); p++) {
            if (*p == '-')
                negative = true;
            else
                v = std::min(v * 10 + (*p - '0'), LIST_LIMIT);
        }
        if (p == start && *p != ',') return;
        out[i] = (int8_t)(negative ? -v : v);
        if (*p != ',') return;
        p++;
    }
}

char *source_name(char *buf, unsigned src) {
    return INPUT_SourceNameReal(buf, NAME_LEN, src);
}

int source_by_switch_name(const char *name) {
    char buf[NAME_LEN];
    return find_name(
        name, 0, NUM_SOURCES + 1,
        [&](unsigned s) { return INPUT_SourceNameAbbrevSwitchReal(buf, sizeof(buf), s); },
        lenient_equal);
}

bool is_base_name(const char *name) {
    return *name && !strchr(name, '/') && !strchr(name, '\\') && strcmp(name, ".") != 0 &&
           strcmp(name, "..") != 0;
}

long long row_value(const Row &row, const char *text) {
    switch (row.kind) {
    case Kind::Source: return INPUT_SourceByName(text);
    // An unknown button name gives -1 from find_name, which becomes 0 here.
    case Kind::Key: return std::max(0, find_name(text, 0, NUM_KEYS + 1, INPUT_ButtonName));
    case Kind::Number: break;
    }
    return CONFIG_ParseNumber(text);
}

// The record must be of the type the rows were built for, since their offsets count from its
// start.
int row_key(std::span<const Row> rows, void *record, const char *key, const char *value) {
    for (const Row &row : rows) {
        if (!plain_equal(key, row.key)) continue;
        CONFIG_StoreField(static_cast<uint8_t *>(record) + row.offset, row.size,
                          row_value(row, value));
        return 1;
    }
    return 0;
}

void model_path(char *path, size_t len, int number) {
    if (number == 0)
        tfp_snprintf(path, len, "%s", DEFAULT_MODEL_FILE);
    else
        tfp_snprintf(path, len, "models/model%d.ini", number);
}

uint32_t model_crc() {
    return Crc(&Model, sizeof(Model));
}

int read_file(const char *path, IniHandler handler, IniOutcome *outcome) {
    // A leftover SEEN_LARGE from the previous file would make take_layout_section refuse this
    // file's small layout.
    seen_res = 0;
    current_mixer = -1;
    return CONFIG_IniParse(path, handler, nullptr, outcome);
}

} // namespace model_file
