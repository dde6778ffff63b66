#pragma once
// What the model file's reader, writer and layout code share: file and
// section names, value words, the keys that map straight onto a field, and
// the state of the file being read. Only config/model_*.cpp include it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <type_traits>

#include "config/ini.h"
#include "controls/inputs.h"
#include "mixer/mixer.h"
#include "mixer/model.h"
#include "platform/printf.h"
#include "protocol/protocol.h"

namespace model_file {

constexpr char DEFAULT_MODEL_FILE[] = "models/default.ini";
constexpr char DEFAULT_LAYOUT_FILE[] = "layout/default.ini";
constexpr char TEMPLATE_DIR[] = "template/";
constexpr char ICON_DIR[] = "modelico/";
constexpr size_t ICON_DIR_LEN = sizeof(ICON_DIR) - 1;
constexpr char NO_ICON[] = "media/noicon.bmp";
constexpr const char *default_icons[] = {"modelico/heli.bmp", "modelico/plane.bmp",
                                         "modelico/multi.bmp"};
constexpr size_t PATH_LEN = 80;
constexpr size_t NAME_LEN = 32; // any source, telemetry or log name

// Value words of the file.
constexpr const char *model_types[] = {"heli", "plane", "multi"};
constexpr const char *tx_powers[] = {"100uW", "300uW", "1mW",   "3mW",
                                     "10mW",  "30mW",  "100mW", "150mW"};
constexpr const char *template_kinds[] = {"none",    "simple",  "expo_dr", "complex",
                                          "cyclic1", "cyclic2", "cyclic3"};
constexpr const char *mux_names[] = {"replace", "multiply", "add", "max", "min", "delay", "beep"};
constexpr const char *ppmin_modes[] = {"none", "channel", "stick", "extend"};
constexpr const char *safety_values[] = {"none", "min", "zero", "max"};
constexpr unsigned NUM_SWASH_TYPES = SWASH_TYPE_90 + 1;
constexpr unsigned NUM_MIXER_MODES = MIXERMODE_STANDARD + 1;

constexpr TxPower POWER_WITHOUT_AMPLIFIER = TXPOWER_150mW;
constexpr int LIST_LIMIT = 127;
constexpr unsigned MAX_COORD = 511; // the 9-bit element position
constexpr unsigned SMALL_LAYOUT_DX = 80, SMALL_LAYOUT_DY = 16;
constexpr unsigned MAX_ELEM_NUMBERS = 5;
constexpr unsigned SEEN_SMALL = 1, SEEN_LARGE = 2; // values of seen_res

constexpr char SECTION_RADIO[] = "radio";
constexpr char SECTION_PROTO_OPTS[] = "protocol_opts";
constexpr char SECTION_CHANNEL[] = "channel";
constexpr char SECTION_MIXER[] = "mixer";
constexpr char SECTION_VIRTCHAN[] = "virtchan";
constexpr char SECTION_PPMIN[] = "ppm-in";
constexpr char SECTION_TRIM[] = "trim";
constexpr char SECTION_SWASH[] = "swash";
constexpr char SECTION_TIMER[] = "timer";
constexpr char SECTION_TELEMALARM[] = "telemalarm";
constexpr char SECTION_DATALOG[] = "datalog";
constexpr char SECTION_SAFETY[] = "safety";
constexpr char SECTION_GUI_PREFIX[] = "gui-";
constexpr char SECTION_GUI[] = "gui-480x272";
constexpr char SECTION_GUI_SMALL[] = "gui-320x240";
constexpr char QUICKPAGE[] = "quickpage";
constexpr char PPM_MAP[] = "map";
constexpr char SAFETY_AUTO[] = "Auto";

extern uint32_t crc32;    // of the model as read last
extern uint8_t auto_map;  // the file read last asks for channel remapping
extern uint8_t seen_res;  // the layout section kind met first in the file
extern int current_mixer; // slot of the mixer started last in the file, -1: none
// The model whose file was there but could not be used when it was read
// (-1: none): its file is kept as it is, never written over in this run.
extern int kept_model;

// Case-insensitive; lenient_equal also lets a space match an underscore.
bool plain_equal(const char *a, const char *b);
bool lenient_equal(const char *a, const char *b);

// The first index below count whose name matches, -1 when none does.
// Empty names never match.
template <typename NameOf>
int find_name(const char *value, unsigned first, unsigned count, NameOf name_of,
              bool (*equal)(const char *, const char *) = plain_equal) {
    for (unsigned i = first; i < count; i++) {
        const char *name = name_of(i);
        if (*name && equal(value, name)) return (int)i;
    }
    return -1;
}

template <size_t N>
int find_word(const char *value, const char *const (&words)[N],
              bool (*equal)(const char *, const char *) = plain_equal) {
    return find_name(
        value, 0, N, [&](unsigned i) { return words[i]; }, equal);
}

// Null past the end of the table: such a value is not written.
template <size_t N> const char *word_of(const char *const (&words)[N], unsigned i) {
    return i < N ? words[i] : nullptr;
}

void set_bit(uint8_t &bits, uint8_t bit, bool on);
// Comma-separated numbers, "-" anywhere in an item making it negative; a
// character other than a digit, "-" or "," ends the list.
void read_list(const char *p, int8_t *out, unsigned max);
char *source_name(char *buf, unsigned src);
// The source whose switch name (or plain name, for other sources) this is:
// a switch gives its first position.
int source_by_switch_name(const char *name);
bool is_base_name(const char *name);

enum class Kind : uint8_t { Number, Source, Key };

// A key and its field inside a section's record. Rows without default are
// read here but written by their section.
struct Row {
    const char *key;
    uint16_t offset;
    uint8_t size;
    bool is_signed;
    Kind kind;
    bool has_default;
    int32_t def;
};

#define FIELD(record, member)                                                                      \
    offsetof(record, member), sizeof(record::member),                                              \
        std::is_signed_v<std::remove_cvref_t<decltype(record::member)>>
#define ROW(key, record, member, kind, def)                                                        \
    Row {                                                                                          \
        key, FIELD(record, member), kind, true, def                                                \
    }
#define ROW_NO_DEFAULT(key, record, member)                                                        \
    Row {                                                                                          \
        key, FIELD(record, member), Kind::Number, false, 0                                         \
    }

inline constexpr Row top_rows[] = {
    ROW("permanent_timer", ModelRecord, permanent_timer, Kind::Number, 0),
};
inline constexpr Row radio_rows[] = {
    ROW("num_channels", ModelRecord, num_channels, Kind::Number, 0),
    ROW("fixed_id", ModelRecord, fixed_id, Kind::Number, 0),
    ROW("ground_level", ModelRecord, ground_level, Kind::Number, 0),
};
inline constexpr Row channel_rows[] = {
    ROW("safetysw", ChannelLimit, safetysw, Kind::Source, 0),
    ROW("safetyval", ChannelLimit, safetyval, Kind::Number, 0),
    ROW("max", ChannelLimit, max, Kind::Number, DEFAULT_TRAVEL),
    ROW("speed", ChannelLimit, speed, Kind::Number, 0),
    ROW("scalar", ChannelLimit, scale, Kind::Number, 100),
    ROW("scalar-", ChannelLimit, scale_neg, Kind::Number, 0),
    ROW("subtrim", ChannelLimit, subtrim, Kind::Number, 0),
};
inline constexpr Row mixer_rows[] = {
    ROW("switch", MixerEntry, sw, Kind::Source, 0),
    ROW("scalar", MixerEntry, scalar, Kind::Number, 100),
    ROW("offset", MixerEntry, offset, Kind::Number, 0),
};
inline constexpr Row ppmin_rows[] = {
    ROW("centerpw", ModelRecord, centerpw, Kind::Number, 0),
    ROW("deltapw", ModelRecord, deltapw, Kind::Number, 0),
};
inline constexpr Row trim_rows[] = {
    ROW("pos", TrimDef, pos, Kind::Key, 0),
    ROW("neg", TrimDef, neg, Kind::Key, 0),
    ROW("step", TrimDef, step, Kind::Number, 1),
};
inline constexpr Row swash_rows[] = {
    ROW("ail_mix", ModelRecord, swashmix[0], Kind::Number, 60),
    ROW("ele_mix", ModelRecord, swashmix[1], Kind::Number, 60),
    ROW("col_mix", ModelRecord, swashmix[2], Kind::Number, 60),
};
inline constexpr Row timer_rows[] = {
    ROW("src", TimerDef, src, Kind::Source, 0),
    ROW("resetsrc", TimerDef, resetsrc, Kind::Source, 0),
    ROW_NO_DEFAULT("time", TimerDef, start_time),
    ROW_NO_DEFAULT("val", TimerDef, val),
};

#undef ROW_NO_DEFAULT
#undef ROW
#undef FIELD

long long row_value(const Row &row, const char *text);
// 1 when a row took the key, 0 when none knows it.
int row_key(std::span<const Row> rows, void *record, const char *key, const char *value);

struct InvertKey {
    const char *key;
    uint8_t bit;
};
inline constexpr InvertKey swash_inverts[] = {
    {"ele_inv", SWASH_INV_ELEVATOR},
    {"ail_inv", SWASH_INV_AILERON},
    {"col_inv", SWASH_INV_COLLECTIVE},
};

class Writer {
public:
    explicit Writer(FILE *fh) : fh_(fh) {}

    void section(const char *name) { tfp_fprintf(fh_, "[%s]\n", name); }
    void section(const char *name, unsigned n) { tfp_fprintf(fh_, "[%s%u]\n", name, n); }
    void blank() { tfp_fprintf(fh_, "\n"); }
    void text(const char *key, const char *value) {
        if (value) tfp_fprintf(fh_, "%s=%s\n", key, value);
    }
    void number(const char *key, long long value) { tfp_fprintf(fh_, "%s=%d\n", key, (int)value); }
    void source(const char *key, unsigned src) {
        char buf[NAME_LEN];
        text(key, source_name(buf, src));
    }
    void rows(std::span<const Row> rows, const void *record) {
        for (const Row &row : rows) {
            long long value = CONFIG_LoadField(static_cast<const uint8_t *>(record) + row.offset,
                                               row.size, row.is_signed);
            if (!row.has_default || value == row.def) continue;
            if (row.kind == Kind::Number) number(row.key, value);
            if (row.kind == Kind::Source) source(row.key, (unsigned)value);
            if (row.kind == Kind::Key) text(row.key, INPUT_ButtonName((unsigned)value));
        }
    }
    FILE *file() const { return fh_; }

private:
    FILE *fh_;
};

void model_path(char *path, size_t len, int number);
uint32_t model_crc();
// Every read of a model, template or layout file goes through here.
int read_file(const char *path, IniHandler handler, IniOutcome *outcome = nullptr);

// The main-page layout: "gui-" sections and quick pages.
bool is_layout_section(const char *section);
int layout_key(const char *section, const char *key, const char *value);
void write_layout(Writer &w);

} // namespace model_file
