/*
 * Loads a model from an INI text into the global Model and writes it back. On reading, the parser
 * hands each key to a handler that picks the section's function, which stores the value directly
 * or through a table of rows; the writer uses the same tables to print values that differ from
 * their defaults. Defaults are mostly left out of the file, so Model has to be cleared before a
 * read. Some state lives between keys: the mixer being filled, the layout kind seen and the
 * request to remap channels. A checksum taken after loading or saving tells whether the model
 * needs saving.
 */
#include "config/model.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <strings.h>
#include <type_traits>

#include "config/ini.h"
#include "config/language.h"
#include "config/tx.h"
#include "controls/inputs.h"
#include "mixer/curves.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "mixer/model.h"
#include "mixer/remap_channels.h"
#include "mixer/trim.h"
#include "pages/main_layout.h"
#include "pages/pages.h"
#include "platform/misc.h"
#include "platform/printf.h"
#include "platform/stubs.h"
#include "protocol/options.h"
#include "protocol/protocol.h"
#include "services/datalog.h"
#include "services/telemetry.h"
#include "services/timer.h"

namespace {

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
// In these word tables the position of a word is the number kept in the model, so "3mW" is power
// 3. Reordering or inserting words changes the meaning of stored values.
constexpr const char *tx_powers[] = {"100uW", "300uW", "1mW",   "3mW",
                                     "10mW",  "30mW",  "100mW", "150mW"};
constexpr const char *template_kinds[] = {"none",    "simple",  "expo_dr", "complex",
                                          "cyclic1", "cyclic2", "cyclic3"};
constexpr const char *mux_names[] = {"replace", "multiply", "add", "max", "min", "delay", "beep"};
constexpr const char *ppmin_modes[] = {"none", "channel", "stick", "extend"};
constexpr const char *safety_values[] = {"none", "min", "zero", "max"};
// Derived from the last enumerator named here; a type placed after it would be neither recognised
// by name nor written.
constexpr unsigned NUM_SWASH_TYPES = SWASH_TYPE_90 + 1;
constexpr unsigned NUM_MIXER_MODES = MIXERMODE_STANDARD + 1;

constexpr TxPower POWER_WITHOUT_AMPLIFIER = TXPOWER_150mW;
// Held as a positive number for both ends of the travel; the lower end gets its minus sign only in
// the file.
constexpr uint8_t DEFAULT_TRAVEL = 150;
// The largest magnitude that fits an int8_t with either sign.
constexpr int LIST_LIMIT = 127;
constexpr unsigned MAX_COORD = 511; // the 9-bit element position
// Centres a 320x240 layout on the 480x272 screen: (480 - 320) / 2 = 80 and (272 - 240) / 2 = 16.
constexpr unsigned SMALL_LAYOUT_DX = 80, SMALL_LAYOUT_DY = 16;
// The toggle needs the most numbers: x, y and three icons.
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

uint32_t crc32;    // of the model as read last
// Cleared by the callers of read_file, not by read_file itself.
uint8_t auto_map;  // the file read last asks for channel remapping
uint8_t seen_res;  // the layout section kind met first in the file
int current_mixer; // slot of the mixer started last in the file, -1: none

// ---- Names and values ----

// Case-insensitive, and a space matches an underscore.
bool plain_equal(const char *a, const char *b) {
    return strcasecmp(a, b) == 0;
}

bool lenient_equal(const char *a, const char *b) {
    return mapstrcasecmp(a, b) == 0;
}

// The first index below count whose name matches, -1 when none does.
// Empty names never match.
template <typename NameOf>
int find_name(const char *value, unsigned first, unsigned count, NameOf name_of,
              bool (*equal)(const char *, const char *) = plain_equal) {
    // The result counts from 0 even when the search starts later, so callers can use it directly
    // as an index.
    for (unsigned i = first; i < count; i++) {
        // name_of may refill one buffer on each call, so the name has to be compared before the
        // next index is tried.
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

// Text without leading digits gives 0, and reading stops at the first character that is no digit:
// "12abc" is 12.
long long number(const char *text) {
    return strtoll(text, nullptr, 10);
}

void set_bit(uint8_t &bits, uint8_t bit, bool on) {
    bits = on ? (uint8_t)(bits | bit) : (uint8_t)(bits & ~bit);
}

// Comma-separated numbers, "-" anywhere in an item making it negative; a
// character other than a digit, "-" or "," ends the list.
void read_list(const char *p, int8_t *out, unsigned max) {
    // Entries the list does not reach keep their old value. For example "10,-20,,300" stores 10,
    // -20, 0 and 127, the last one clamped while its digits are read.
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
        // Nothing between two commas counts as 0, but an item that starts with the end of the text
        // or a foreign character leaves its entry untouched.
        if (p == start && *p != ',') return;
        out[i] = (int8_t)(negative ? -v : v);
        if (*p != ',') return;
        p++;
    }
}

// The buffer must hold at least NAME_LEN bytes, as that size is passed on without seeing the real
// one.
char *source_name(char *buf, unsigned src) {
    return INPUT_SourceNameReal(buf, NAME_LEN, src);
}

// The source whose switch name (or plain name, for other sources) this is:
// a switch gives its first position.
int source_by_switch_name(const char *name) {
    // The lambda reuses this buffer for each source. The search goes upwards and stops at the
    // first match, which is why a name shared by several switch positions yields the lowest.
    char buf[NAME_LEN];
    return find_name(
        name, 0, NUM_SOURCES + 1,
        [&](unsigned s) { return INPUT_SourceNameAbbrevSwitchReal(buf, sizeof(buf), s); },
        lenient_equal);
}

// Callers append the name to a fixed directory, so separators and dot names, which would lead out
// of it, are refused along with the empty name.
bool is_base_name(const char *name) {
    return *name && !strchr(name, '/') && !strchr(name, '\\') && strcmp(name, ".") != 0 &&
           strcmp(name, "..") != 0;
}

// ---- Keys that map straight onto a field ----

enum class Kind : uint8_t { Number, Source, Key };

// A key and its field inside a section's record. Rows without default are
// read here but written by their section.
struct Row {
    const char *key;
    uint16_t offset;
    // Width in bytes that is loaded or stored at the offset.
    uint8_t size;
    // Used when loading, to extend the sign of narrow fields before they are compared or printed.
    bool is_signed;
    Kind kind;
    bool has_default;
    // A field holding this value is left out of the file. Reading does not apply it, so the
    // cleared model has to hold the same value for the setting to survive a round trip.
    int32_t def;
};

// Gives offset, size and signedness in the order Row declares them. It needs a member with an
// address, so a bit-field cannot have a row and must be handled by its section's function.
#define FIELD(record, member)                                                                      \
    offsetof(record, member), sizeof(record::member),                                              \
        std::is_signed_v<std::remove_cvref_t<decltype(record::member)>>
#define ROW(key, record, member, kind, def)                                                        \
    Row {                                                                                          \
        key, FIELD(record, member), kind, true, def                                                \
    }
// For values whose writing depends on something else; Writer::rows passes over them.
#define ROW_NO_DEFAULT(key, record, member)                                                        \
    Row {                                                                                          \
        key, FIELD(record, member), Kind::Number, false, 0                                         \
    }

constexpr Row top_rows[] = {
    ROW("permanent_timer", ModelRecord, permanent_timer, Kind::Number, 0),
};
constexpr Row radio_rows[] = {
    ROW("num_channels", ModelRecord, num_channels, Kind::Number, 0),
    ROW("fixed_id", ModelRecord, fixed_id, Kind::Number, 0),
    ROW("ground_level", ModelRecord, ground_level, Kind::Number, 0),
};
constexpr Row channel_rows[] = {
    ROW("safetysw", ChannelLimit, safetysw, Kind::Source, 0),
    ROW("safetyval", ChannelLimit, safetyval, Kind::Number, 0),
    ROW("max", ChannelLimit, max, Kind::Number, DEFAULT_TRAVEL),
    ROW("speed", ChannelLimit, speed, Kind::Number, 0),
    ROW("scalar", ChannelLimit, scale, Kind::Number, 100),
    ROW("scalar-", ChannelLimit, scale_neg, Kind::Number, 0),
    ROW("subtrim", ChannelLimit, subtrim, Kind::Number, 0),
};
constexpr Row mixer_rows[] = {
    ROW("switch", MixerEntry, sw, Kind::Source, 0),
    ROW("scalar", MixerEntry, scalar, Kind::Number, 100),
    ROW("offset", MixerEntry, offset, Kind::Number, 0),
};
constexpr Row ppmin_rows[] = {
    ROW("centerpw", ModelRecord, centerpw, Kind::Number, 0),
    ROW("deltapw", ModelRecord, deltapw, Kind::Number, 0),
};
constexpr Row trim_rows[] = {
    ROW("pos", TrimDef, pos, Kind::Key, 0),
    ROW("neg", TrimDef, neg, Kind::Key, 0),
    ROW("step", TrimDef, step, Kind::Number, 1),
};
constexpr Row swash_rows[] = {
    ROW("ail_mix", ModelRecord, swashmix[0], Kind::Number, 60),
    ROW("ele_mix", ModelRecord, swashmix[1], Kind::Number, 60),
    ROW("col_mix", ModelRecord, swashmix[2], Kind::Number, 60),
};
// The time and val rows serve reading only; write_timer decides from the timer's kind whether to
// write them.
constexpr Row timer_rows[] = {
    ROW("src", TimerDef, src, Kind::Source, 0),
    ROW("resetsrc", TimerDef, resetsrc, Kind::Source, 0),
    ROW_NO_DEFAULT("time", TimerDef, start_time),
    ROW_NO_DEFAULT("val", TimerDef, val),
};

// Turns the text into the number the field stores, according to the row's kind.
long long row_value(const Row &row, const char *text) {
    switch (row.kind) {
    case Kind::Source: return INPUT_SourceByName(text);
    // An unknown button name gives -1 from the search, which becomes 0, no button.
    case Kind::Key: return std::max(0, find_name(text, 0, NUM_KEYS + 1, INPUT_ButtonName));
    case Kind::Number: break;
    }
    return number(text);
}

// 1 when a row took the key, 0 when none knows it.
int row_key(std::span<const Row> rows, void *record, const char *key, const char *value) {
    // The record must be of the type the rows were built for, because their offsets are applied to
    // it without a check.
    for (const Row &row : rows) {
        if (!plain_equal(key, row.key)) continue;
        CONFIG_StoreField(static_cast<uint8_t *>(record) + row.offset, row.size,
                          row_value(row, value));
        return 1;
    }
    return 0;
}

// ---- Reading ----

int top_key(const char *key, const char *value) {
    // Returns 1 when the line is dealt with and 0 to report it as an error, as the other key
    // handlers do.
    if (plain_equal(key, "name")) {
        // A name that is too long is cut to fit and still terminated.
        strlcpy(Model.name, value, sizeof(Model.name));
    } else if (plain_equal(key, "mixermode")) {
        // An unknown mode is accepted and leaves the current one, whereas an unknown type below is
        // an error.
        int mode = find_name(value, 0, NUM_MIXER_MODES, STDMIXER_ModeName);
        if (mode >= 0) Model.mixermode = (MixerMode)mode;
    } else if (plain_equal(key, "icon")) {
        // An empty value means no icon of its own, so CONFIG_GetCurrentIcon falls back on the
        // picture for the type. Otherwise the file holds the bare name and the directory is added
        // here.
        if (!*value)
            Model.icon[0] = '\0';
        else if (!CONFIG_ParseIconName(Model.icon, sizeof(Model.icon), value))
            return 0;
    } else if (plain_equal(key, "type")) {
        int type = find_word(value, model_types);
        if (type < 0) return 0;
        Model.type = (ModelType)type;
    } else if (plain_equal(key, "automap")) {
        // Only noted here; the remapping has to wait until the whole file is read and the mixers
        // are complete.
        auto_map = number(value) != 0;
    } else if (!plain_equal(key, "template")) {
        // A "template" key at the top of the file is accepted without effect; whatever the
        // branches above did not take is looked up in the table.
        return row_key(top_rows, &Model, key, value);
    }
    return 1;
}

// A known protocol wipes the protocol options, so its line has to come before the [protocol_opts]
// section, the order write_model keeps.
int radio_key(const char *key, const char *value) {
    if (plain_equal(key, "protocol")) {
        int protocol = find_name(value, 0, PROTOCOL_COUNT, PROTOCOL_Name);
        if (protocol >= 0) {
            Model.protocol = (uint32_t)protocol;
            // Options belong to their protocol.
            memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
            PROTOCOL_Load();
        }
        return 1;
    }
    if (plain_equal(key, "tx_power")) {
        // An unknown word keeps the present power. CONFIG_ReadModel may still replace the value
        // once the protocol is known.
        int power = find_word(value, tx_powers);
        if (power >= 0) Model.tx_power = (TxPower)power;
        return 1;
    }
    return row_key(radio_rows, &Model, key, value);
}

// A template kind by name; an unknown name leaves the channel as it was.
int template_key(unsigned channel, const char *value) {
    // The channel index counts the output channels first and the virtual ones after them, so
    // virtual channel 1 is NUM_OUT_CHANNELS.
    int kind = find_word(value, template_kinds);
    if (kind >= 0) Model.templates[channel] = (uint8_t)kind;
    return 1;
}

int channel_key(unsigned i, const char *key, const char *value) {
    ChannelLimit &limit = Model.limits[i];
    if (plain_equal(key, "reverse")) {
        set_bit(limit.flags, CH_REVERSE, number(value) != 0);
    } else if (plain_equal(key, "failsafe")) {
        // A failsafe line with a number switches the failsafe on, even for 0; only the word "off"
        // switches it off.
        bool off = plain_equal(value, "off");
        set_bit(limit.flags, CH_FAILSAFE_EN, !off);
        // No value stays behind a failsafe that is off: the file could not
        // show it.
        limit.failsafe = off ? 0 : (int8_t)number(value);
    } else if (plain_equal(key, "min")) {
        // The file has the lower end as a negative number and the model its magnitude: "min=-100"
        // is stored as 100.
        limit.min = (uint8_t)-number(value);
    } else if (plain_equal(key, "template")) {
        return template_key(i, value);
    } else {
        return row_key(channel_rows, &limit, key, value);
    }
    return 1;
}

// A source starts a new mixer in the first free slot. Without a free slot,
// or without a source, the keys that follow are dropped rather than changing
// the mixer before.
int start_mixer(const char *value) {
    // Deselected before the checks, so that a line that fails cannot leave the previous mixer open
    // to the keys that follow.
    current_mixer = -1;
    uint8_t src = INPUT_SourceByName(value);
    if (!INPUT_SourceNumber(src)) return 0;
    for (int i = 0; i < NUM_MIXERS; i++) {
        // A source of 0 marks a free slot. Filling from the lowest one keeps the mixers in file
        // order when the table starts out empty.
        if (Model.mixers[i].src) continue;
        Model.mixers[i].src = src;
        current_mixer = i;
        return 1;
    }
    return 0;
}

int mixer_key(const char *key, const char *value) {
    if (plain_equal(key, "src")) return start_mixer(value);
    // The failed src line has reported the error already, so its remaining keys are passed over as
    // accepted.
    if (current_mixer < 0) return 1;
    MixerEntry &mixer = Model.mixers[current_mixer];
    if (plain_equal(key, "dest")) {
        uint8_t dest = INPUT_SourceByName(value);
        // A destination must be an output or virtual channel, the sources from SRC_CH1 up to
        // SRC_PPM1. It is stored counting from 0, so SRC_CH1 becomes 0.
        if (dest < SRC_CH1 || dest >= SRC_PPM1) return 0;
        mixer.dest = (uint8_t)(dest - SRC_CH1);
    } else if (plain_equal(key, "usetrim")) {
        mixer.usetrim = number(value) != 0;
    } else if (plain_equal(key, "muxtype")) {
        int mux = find_word(value, mux_names);
        // The table has seven words, so the highest index is 6 and the mask loses nothing.
        if (mux >= 0) mixer.mux = (uint8_t)mux & 0xF;
    } else if (plain_equal(key, "curvetype")) {
        int type = find_name(value, 0, CURVE_LAST + 1, CURVE_FileName);
        if (type >= 0) mixer.curve.type = (uint8_t)type & 0x7F;
    } else if (plain_equal(key, "points")) {
        read_list(value, mixer.curve.points, MAX_POINTS);
    } else if (plain_equal(key, "smooth")) {
        mixer.curve.smooth = number(value) != 0;
    } else {
        return row_key(mixer_rows, &mixer, key, value);
    }
    return 1;
}

int virtchan_key(unsigned i, const char *key, const char *value) {
    if (plain_equal(key, "name")) {
        strlcpy(Model.virtname[i], value, sizeof(Model.virtname[i]));
        return 1;
    }
    if (plain_equal(key, "template")) return template_key(NUM_OUT_CHANNELS + i, value);
    return 0;
}

// In channel mode a PPM input replaces an output channel (index), in stick
// mode an input (source byte).
int ppm_map_key(const char *number_text, const char *value) {
    // How the value is stored depends on the mode, so the mode line has to come before the map
    // lines; write_ppmin writes it first.
    long long n = number(number_text);
    // An input number outside the table is skipped without an error.
    if (n < 1 || n > MAX_PPM_IN_CHANNELS) return 1;
    unsigned src = INPUT_SourceByName(value);
    int8_t &map = Model.ppm_map[n - 1];
    if (Model.ppmin_mode == PPM_IN_CHANNEL) {
        // A channel is stored counting from 0, so SRC_CH1 + 2 becomes 2. A source below the
        // channels becomes -1, which write_ppmin takes as not mapped.
        unsigned source = INPUT_SourceNumber(src);
        map = source >= SRC_CH1 ? (int8_t)(source - SRC_CH1) : (int8_t)-1;
    } else {
        // The source byte keeps its bits in the signed field: 130 is held as -126, and the uint8_t
        // cast in write_ppmin makes it 130 again.
        map = (int8_t)src;
    }
    return 1;
}

int ppmin_key(const char *key, const char *value) {
    if (plain_equal(key, "mode")) {
        int mode = find_word(value, ppmin_modes, lenient_equal);
        // Four words give indexes 0 to 3, which fit the two bits of the mask.
        if (mode >= 0) Model.ppmin_mode = (uint8_t)mode & 0x3;
    } else if (plain_equal(key, "num_channels")) {
        long long n = number(value);
        // Six bits hold 63 at most. Larger counts are refused, because the mask below would turn
        // 64 into 0.
        if (n < 0 || n > 63) return 0;
        Model.ppmin_channels = (uint8_t)n & 0x3F;
    } else if (plain_equal(key, "switch")) {
        Model.ppmin_switch = INPUT_SourceByName(value);
    } else if (strncasecmp(key, PPM_MAP, sizeof(PPM_MAP) - 1) == 0) {
        // What follows the prefix is the input number, so "map3" passes on "3".
        return ppm_map_key(key + sizeof(PPM_MAP) - 1, value);
    } else {
        return row_key(ppmin_rows, &Model, key, value);
    }
    return 1;
}

int trim_key(unsigned i, const char *key, const char *value) {
    TrimDef &trim = Model.trims[i];
    if (plain_equal(key, "src")) {
        trim.src = INPUT_SourceByName(value);
    } else if (plain_equal(key, "switch")) {
        // The file names the switch without its position, so the trim gets the first position. An
        // unknown name leaves the field alone.
        int sw = source_by_switch_name(value);
        if (sw >= 0) trim.sw = (uint8_t)sw;
    } else if (plain_equal(key, "value")) {
        read_list(value, trim.value, NUM_TRIM_ELEMS);
    } else {
        return row_key(trim_rows, &trim, key, value);
    }
    return 1;
}

// Ties a key to its bit in swash_invert; swash_key and write_swash share the table, so one new row
// serves both directions.
struct InvertKey {
    const char *key;
    uint8_t bit;
};
constexpr InvertKey swash_inverts[] = {
    {"ele_inv", SWASH_INV_ELEVATOR},
    {"ail_inv", SWASH_INV_AILERON},
    {"col_inv", SWASH_INV_COLLECTIVE},
};

int swash_key(const char *key, const char *value) {
    if (plain_equal(key, "type")) {
        int type = find_name(value, 0, NUM_SWASH_TYPES, MIXER_SwashType);
        if (type >= 0) Model.swash_type = (SwashType)type;
        return 1;
    }
    for (const InvertKey &invert : swash_inverts) {
        if (!plain_equal(key, invert.key)) continue;
        // The line can set the bit but not clear it, so a value of 0 relies on the bits having
        // been cleared before the file was read.
        if (number(value)) Model.swash_invert |= invert.bit;
        return 1;
    }
    return row_key(swash_rows, &Model, key, value);
}

int timer_key(unsigned i, const char *key, const char *value) {
    TimerDef &timer = Model.timers[i];
    if (plain_equal(key, "type")) {
        int kind = find_name(value, 0, NUM_TIMER_KINDS, TIMER_KindName);
        if (kind >= 0) timer.kind = (TimerKind)kind;
        return 1;
    }
    // The time and val keys are stored whatever the timer's kind, so they may come before or after
    // the type line.
    return row_key(timer_rows, &timer, key, value);
}

int telemalarm_key(unsigned i, const char *key, const char *value) {
    if (plain_equal(key, "source")) {
        char buf[NAME_LEN];
        // The search starts at 1 because 0 in telem_alarm_src stands for an alarm that is not in
        // use.
        int n = find_name(value, 1, TELEMETRY_GetNumTelemSrc() + 1,
                          [&](unsigned v) { return TELEMETRY_ShortName(buf, sizeof(buf), v); });
        if (n < 0) return 0;
        Model.telem_alarm_src[i] = (uint8_t)n;
    } else if (plain_equal(key, "above")) {
        // One byte holds the direction of the alarms, one bit for each: alarm 3 has index 2 and
        // uses the bit of value 4.
        set_bit(Model.telem_alarm_above, (uint8_t)(1 << i), number(value) != 0);
    } else if (plain_equal(key, "value")) {
        Model.telem_alarm_value[i] = (int32_t)number(value);
    } else {
        return 0;
    }
    return 1;
}

int datalog_key(const char *key, const char *value) {
    DatalogConfig &log = Model.datalog;
    if (plain_equal(key, "switch")) {
        log.switch_src = INPUT_SourceByName(value);
    } else if (plain_equal(key, "rate")) {
        int rate = find_name(value, 0, DLOG_NUM_RATES, DATALOG_RateString, lenient_equal);
        if (rate >= 0) log.rate = (uint8_t)rate;
    } else if (plain_equal(key, "source")) {
        char buf[NAME_LEN];
        int item = find_name(
            value, 0, DLOG_NUM_ITEMS,
            [&](unsigned i) { return DATALOG_Source(buf, sizeof(buf), i); }, lenient_equal);
        // The source key may occur many times, adding one item each time. Item 10 sets bit 2 of
        // byte 1.
        if (item >= 0) log.source_bits[item / 8] |= (uint8_t)(1 << (item % 8));
    }
    return 1;
}

// The key names a source (its entry) or "Auto" (entry 0).
int safety_key(const char *key, const char *value) {
    unsigned entry = 0;
    if (!plain_equal(key, SAFETY_AUTO)) {
        uint8_t src = INPUT_SourceByName(key);
        // Entries are indexed by the plain source, so an inverted one has no place in the table.
        if (!src || INPUT_IsInverted(src)) return 0;
        entry = src;
    }
    // Setting "none" stores 0, which write_safety leaves out.
    int mode = find_word(value, safety_values);
    if (mode < 0) return 0;
    Model.safety[entry] = (uint8_t)mode;
    return 1;
}

// ---- Layout ----

// The numbers at the start of an element value, and the text after them.
struct ElemValue {
    // Only the first count entries are filled; the rest are uninitialised and must not be read.
    unsigned numbers[MAX_ELEM_NUMBERS];
    unsigned count;
    // Points into the parsed value, so it is usable only while that string lives.
    const char *text;
};

// False for a malformed number part: an empty or negative number, or more
// numbers than any kind takes. A separator before the text is no number.
bool parse_elem_value(const char *p, ElemValue &out) {
    out.count = 0;
    while (isdigit((unsigned char)*p) || *p == '-') {
        // Checked before a digit is read, so a sixth number fails here and the array is not
        // overrun.
        if (*p == '-' || out.count == MAX_ELEM_NUMBERS) return false;
        unsigned v = 0;
        for (; isdigit((unsigned char)*p); p++)
            v = std::min(v * 10 + (unsigned)(*p - '0'), 100000u);
        // The clamp above keeps long digit strings from wrapping round to a small number; 100000
        // is still far beyond MAX_COORD and is refused later as a position.
        out.numbers[out.count++] = v;
        // Without a comma the numbers end here. In "10,20,abc" the loop takes 10 and 20, steps
        // over the second comma and leaves "abc" as the text.
        if (*p != ',') break;
        p++;
    }
    // Catches an empty number, as in "10,,20", where the step past the first comma lands on the
    // second.
    if (*p == ',' || *p == '-') return false;
    out.text = p;
    return true;
}

// A box source by name: the clock, timers, telemetry values, channels.
// -1 for a PPM input, which a box cannot show.
int box_source_by_name(const char *name) {
    char buf[NAME_LEN];
    int src = find_name(
        name, BOX_CLOCK, BOX_LAST + 1,
        [&](unsigned s) { return GetBoxSourceReal(buf, sizeof(buf), s); }, lenient_equal);
    if (src >= 0) return src;
    // A name that is neither a box source nor a PPM input gives BOX_NONE, so the box keeps its
    // place on the page.
    return INPUT_SourceNumber(INPUT_SourceByName(name)) >= SRC_PPM1 ? -1 : (int)BOX_NONE;
}

// A bar graph shows a channel 1...26, or nothing; -1 for other sources.
int bar_source_by_name(const char *name) {
    // Channels count from 1 here because 0 means no source; SRC_CH1 becomes 1, and write_element
    // does the reverse.
    uint8_t src = INPUT_SourceByName(name);
    if (!src) return 0;
    return src >= SRC_CH1 && src < SRC_PPM1 ? (int)(src - SRC_CH1 + 1) : -1;
}

int toggle_source_by_name(const char *name) {
    bool inverted = name[0] == '!';
    // The exclamation mark is no part of the switch name, so it is taken off for the search and
    // put back as the inversion.
    int src = source_by_switch_name(inverted ? name + 1 : name);
    // An unknown name (-1) and the empty source (0) both end as 0, so the toggle is kept without a
    // source instead of being refused.
    return src > 0 ? INPUT_SetInverted((unsigned)src, inverted) : 0;
}

// layout_element places a Made element, skips an Ignored line without an error and reports
// OutOfRange as an error.
enum class Element { Made, Ignored, OutOfRange };

// The element a line of this kind describes. A line with the wrong count of
// numbers for its kind is ignored.
Element make_element(unsigned type, const ElemValue &v, LayoutElement &elem) {
    // Indexed by element type, so the order must follow the ELEM_ values. The 5 stands for a
    // toggle's position and icons, the 3 for a trim's position and trim number.
    static constexpr unsigned counts[ELEM_LAST + 1] = {2, 2, 5, 2, 3, 3, 2, 2, 2};
    // This check is also what makes the reads of v.numbers below hit filled entries.
    if (v.count != counts[type]) return Element::Ignored;
    int src = 0;
    switch (type) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX: src = box_source_by_name(v.text); break;
    case ELEM_TOGGLE:
        src = toggle_source_by_name(v.text);
        for (unsigned i = 0; i < NUM_TOGGLE_ICONS; i++) elem.extra[i] = (uint8_t)v.numbers[2 + i];
        break;
    case ELEM_BAR: src = bar_source_by_name(v.text); break;
    case ELEM_VTRIM:
    // Trims count from 1 and 0 is accepted as none; a higher number than there are trims is
    // refused.
    case ELEM_HTRIM: src = v.numbers[2] <= NUM_TRIMS ? (int)v.numbers[2] : -1; break;
    default: break;
    }
    if (src < 0) return Element::OutOfRange;
    elem.type = type & 0xF;
    elem.src = (uint8_t)src;
    unsigned x = v.numbers[0], y = v.numbers[1];
    // Tested before storing, so the masks below cannot fold a large position into a small one. A
    // small layout's offset is already included.
    if (x > MAX_COORD || y > MAX_COORD) return Element::OutOfRange;
    elem.x = x & MAX_COORD;
    elem.y = y & MAX_COORD;
    return Element::Made;
}

// The large layout wins over the small one, whichever comes first.
bool take_layout_section(bool small) {
    // Called once for each usable element, not at the section header. False means that the element
    // has to be dropped.
    if (small) {
        if (seen_res == SEEN_LARGE) return false;
        if (!seen_res) seen_res = SEEN_SMALL;
    } else if (seen_res != SEEN_LARGE) {
        // The first large element throws out the small ones collected so far. Quick pages lie
        // outside elem and survive.
        if (seen_res == SEEN_SMALL) memset(Model.layout.elem, 0, sizeof(Model.layout.elem));
        seen_res = SEEN_LARGE;
    }
    return true;
}

// The section is claimed only after the element has proved usable, so a large section with nothing
// but faulty lines does not wipe a small layout. Malformed lines are skipped without an error.
int layout_element(unsigned type, const char *value, bool small) {
    ElemValue v;
    if (!parse_elem_value(value, v)) return 1;
    // The count test avoids adding to numbers that were not filled. A small element at 10,20 ends
    // up at 90,36.
    if (small && v.count >= 2) {
        v.numbers[0] += SMALL_LAYOUT_DX;
        v.numbers[1] += SMALL_LAYOUT_DY;
    }
    // Zeroed so that kinds without icons leave no stray bytes in extra.
    LayoutElement elem{};
    Element made = make_element(type, v, elem);
    // Gives 1 for an ignored line and 0, an error, for one that is out of range.
    if (made != Element::Made) return made == Element::Ignored;
    // Nothing at all at 0,0 would end the list.
    if (ELEM_IsEmpty(elem) || !take_layout_section(small)) return 1;
    // Takes the first empty slot; when the table is full the element is dropped without an error.
    for (LayoutElement &slot : Model.layout.elem) {
        if (!ELEM_IsEmpty(slot)) continue;
        slot = elem;
        break;
    }
    return 1;
}

int quickpage_key(const char *number_text, const char *value) {
    long long n = number(number_text);
    // Page numbers outside the table are skipped without an error.
    if (n < 1 || n > NUM_QUICKPAGES) return 1;
    int page = find_name(value, 0, PAGE_COUNT, PAGE_GetName, lenient_equal);
    if (page >= 0) Model.layout.quickpage[n - 1] = (uint8_t)page;
    return 1;
}

int layout_key(const char *section, const char *key, const char *value) {
    // Tested before the resolution, so quick pages are taken from a section of any size beginning
    // with "gui-".
    if (strncasecmp(key, QUICKPAGE, sizeof(QUICKPAGE) - 1) == 0)
        return quickpage_key(key + sizeof(QUICKPAGE) - 1, value);
    bool small = plain_equal(section, SECTION_GUI_SMALL);
    // Layouts for other screen sizes are accepted and ignored.
    if (!small && !plain_equal(section, SECTION_GUI)) return 1;
    int type = find_name(key, 0, ELEM_LAST + 1, GetElemName, lenient_equal);
    return type < 0 ? 1 : layout_element((unsigned)type, value, small);
}

bool is_layout_section(const char *section) {
    return strncasecmp(section, SECTION_GUI_PREFIX, sizeof(SECTION_GUI_PREFIX) - 1) == 0;
}

// ---- Sections ----

struct NamedSection {
    const char *name;
    bool prefix; // any section whose name begins with it
    int (*handle)(const char *key, const char *value);
};
// The prefix match lets names such as "mixer1" and "safety1" through; the others must match in
// full.
constexpr NamedSection named_sections[] = {
    {SECTION_RADIO, false, radio_key},  {SECTION_PROTO_OPTS, false, PROTOCOL_ReadOption},
    {SECTION_MIXER, true, mixer_key},   {SECTION_PPMIN, false, ppmin_key},
    {SECTION_SWASH, false, swash_key},  {SECTION_DATALOG, false, datalog_key},
    {SECTION_SAFETY, true, safety_key},
};

// "channel1" ... "channel16" and the like.
struct NumberedSection {
    const char *prefix;
    // Highest number that reaches the handler, and the size of the table it indexes.
    unsigned count;
    int (*handle)(unsigned index, const char *key, const char *value);
};
// None of these prefixes begins another, so the order of the rows does not matter.
constexpr NumberedSection numbered_sections[] = {
    {SECTION_CHANNEL, NUM_OUT_CHANNELS, channel_key},
    {SECTION_VIRTCHAN, NUM_VIRT_CHANNELS, virtchan_key},
    {SECTION_TRIM, NUM_TRIMS, trim_key},
    {SECTION_TIMER, NUM_TIMERS, timer_key},
    {SECTION_TELEMALARM, NUM_TELEM_ALARMS, telemalarm_key},
};

bool has_prefix(const char *text, const char *prefix) {
    return strncasecmp(text, prefix, strlen(prefix)) == 0;
}

// Sections numbered 1...count; a number above count is silently ignored,
// one below 1 (or none) puts every key in error.
int numbered_key(const NumberedSection &kind, const char *number_text, const char *key,
                 const char *value) {
    // Refuses a section without a number, and also one with a sign, which number() alone would
    // accept.
    if (!isdigit((unsigned char)*number_text)) return 0;
    long long n = number(number_text);
    if (n < 1) return 0;
    if (n > kind.count) return 1;
    // The file counts from 1 and the handlers from 0, so "channel1" arrives as index 0.
    return kind.handle((unsigned)n - 1, key, value);
}

// Finds the function for the section by trying the layout, the named sections and the numbered
// ones in that order; the first match takes the key.
int model_handler(void *, const char *section, const char *key, const char *value) {
    // Keys before the first section header arrive with an empty section name.
    if (!*section) return top_key(key, value);
    if (is_layout_section(section)) return layout_key(section, key, value);
    for (const NamedSection &kind : named_sections)
        if (kind.prefix ? has_prefix(section, kind.name) : plain_equal(section, kind.name))
            return kind.handle(key, value);
    for (const NumberedSection &kind : numbered_sections)
        if (has_prefix(section, kind.prefix))
            return numbered_key(kind, section + strlen(kind.prefix), key, value);
    // An unknown section makes each of its keys an error.
    return 0;
}

// Keys outside the layout sections count as handled, so a complete model file can serve as a
// layout file.
int layout_handler(void *, const char *section, const char *key, const char *value) {
    return is_layout_section(section) ? layout_key(section, key, value) : 1;
}

// Resets what handlers remember between keys, so one file cannot affect the next. Callers take a
// result of 0 as success.
int read_file(const char *path, IniHandler handler) {
    seen_res = 0;
    current_mixer = -1;
    return CONFIG_IniParse(path, handler, nullptr);
}

// ---- Writing ----

class Writer {
public:
    // The file is borrowed: the writer neither opens nor closes it.
    explicit Writer(FILE *fh) : fh_(fh) {}

    void section(const char *name) { tfp_fprintf(fh_, "[%s]\n", name); }
    void section(const char *name, unsigned n) { tfp_fprintf(fh_, "[%s%u]\n", name, n); }
    void blank() { tfp_fprintf(fh_, "\n"); }
    // A null value drops the whole line, which is how numbers without a word in their table, as
    // reported by word_of, stay out of the file.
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
            // Loaded with its sign, so that -5 in one byte compares and prints as -5 and not as
            // 251.
            long long value = CONFIG_LoadField(static_cast<const uint8_t *>(record) + row.offset,
                                               row.size, row.is_signed);
            // Leaves out default values and the rows that their section writes itself.
            if (!row.has_default || value == row.def) continue;
            if (row.kind == Kind::Number) number(row.key, value);
            if (row.kind == Kind::Source) source(row.key, (unsigned)value);
            if (row.kind == Kind::Key) text(row.key, INPUT_ButtonName((unsigned)value));
        }
    }
    // For lines that text() and number() cannot form, such as lists of numbers.
    FILE *file() const { return fh_; }

private:
    FILE *fh_;
};

// Has to come before the first section header, since top_key is given only keys that have no
// section.
void write_top(Writer &w) {
    w.text("name", Model.name);
    w.rows(top_rows, &Model);
    w.text("mixermode", STDMIXER_ModeName(Model.mixermode));
    if (Model.icon[0]) {
        const char *icon = Model.icon;
        // The reader puts the directory in front again, so it is taken off here; a path from
        // elsewhere is written as it is.
        w.text("icon", strncmp(icon, ICON_DIR, ICON_DIR_LEN) == 0 ? icon + ICON_DIR_LEN : icon);
    }
    if (Model.type) w.text("type", word_of(model_types, Model.type));
}

void write_radio(Writer &w) {
    w.section(SECTION_RADIO);
    // A protocol number outside the known range gives no line.
    w.text("protocol", Model.protocol < PROTOCOL_COUNT ? PROTOCOL_Name(Model.protocol) : nullptr);
    w.rows(radio_rows, &Model);
    w.text("tx_power", word_of(tx_powers, Model.tx_power));
    w.blank();
}

void write_protocol_options(Writer &w) {
    const char *key;
    char value[NAME_LEN];
    unsigned i = 0;
    for (; PROTOCOL_OptionText(i, &key, value, sizeof(value)); i++) {
        // The header waits for the first option, so a protocol without options leaves no empty
        // section.
        if (i == 0) w.section(SECTION_PROTO_OPTS);
        w.text(key, value);
    }
    if (i) w.blank();
}

// The src line must come first: it makes the reader open a new slot, and the keys after it apply
// to that slot.
void write_mixer(Writer &w, const MixerEntry &m) {
    w.section(SECTION_MIXER);
    w.source("src", m.src);
    // Reverses the subtraction in mixer_key, so index 0 is written as the source SRC_CH1.
    w.source("dest", m.dest + SRC_CH1);
    w.rows(mixer_rows, &m);
    // Written only when trim is off; without the line the reader leaves the field as the cleared
    // slot has it.
    if (!m.usetrim) w.number("usetrim", 0);
    if (m.mux) w.text("muxtype", word_of(mux_names, m.mux));
    // Curve type 0 is left out, and with it the points and the smoothing.
    if (!m.curve.type) return;
    w.text("curvetype", CURVE_FileName(m.curve.type));
    // Writes as many points as the curve uses, not the whole array, and no line when it uses none.
    if (unsigned n = CURVE_NumPoints(&m.curve)) {
        tfp_fprintf(w.file(), "points=");
        for (unsigned i = 0; i < n; i++) tfp_fprintf(w.file(), i ? ",%d" : "%d", m.curve.points[i]);
        tfp_fprintf(w.file(), "\n");
    }
    if (m.curve.smooth) w.number("smooth", 1);
}

// The mixers of one channel index, in slot order; whether there were any.
bool write_mixers(Writer &w, unsigned channel) {
    bool any = false;
    for (const MixerEntry &m : Model.mixers) {
        // Mixers are written grouped by channel, so their slots can change after the next read,
        // while the order within a channel stays the same.
        if (!INPUT_SourceNumber(m.src) || m.dest != channel) continue;
        write_mixer(w, m);
        any = true;
    }
    return any;
}

// Compares the whole record with a fresh default one, so a difference in a single field is enough
// to call for a section.
bool is_default_limit(const ChannelLimit &limit) {
    ChannelLimit def{};
    MIXER_SetDefaultLimit(&def);
    return memcmp(&limit, &def, sizeof(def)) == 0;
}

void write_channel(Writer &w, unsigned i) {
    const ChannelLimit &limit = Model.limits[i];
    // A channel at its defaults gets no section of its own, but its mixers still have to be
    // written.
    if (is_default_limit(limit) && !Model.templates[i]) {
        if (write_mixers(w, i)) w.blank();
        return;
    }
    w.section(SECTION_CHANNEL, i + 1);
    if (limit.flags & CH_REVERSE) w.number("reverse", 1);
    w.rows(channel_rows, &limit);
    // Written even when the value is 0, because the presence of the line is what switches the
    // failsafe on.
    if (limit.flags & CH_FAILSAFE_EN) w.number("failsafe", limit.failsafe);
    // Gets back the sign that channel_key removed: 100 is written as -100, and the default 150 is
    // left out.
    if (limit.min != DEFAULT_TRAVEL) w.number("min", -(int)limit.min);
    if (Model.templates[i]) w.text("template", word_of(template_kinds, Model.templates[i]));
    // The mixers open sections of their own, so the channel's keys have to be complete by now or
    // they would be read as mixer keys.
    write_mixers(w, i);
    w.blank();
}

void write_virtchan(Writer &w, unsigned i) {
    // Virtual channels follow the outputs in the numbering that templates and mixer destinations
    // share.
    unsigned channel = NUM_OUT_CHANNELS + i;
    // The name need not be terminated inside its field.
    char name[VIRT_NAME_LEN + 1] = {};
    memcpy(name, Model.virtname[i], VIRT_NAME_LEN);
    if (name[0] || Model.templates[channel]) {
        w.section(SECTION_VIRTCHAN, i + 1);
        if (name[0]) w.text("name", name);
        if (Model.templates[channel])
            w.text("template", word_of(template_kinds, Model.templates[channel]));
    }
    // Independent of the section above, so the mixers of an unnamed virtual channel without a
    // template are kept.
    if (write_mixers(w, channel)) w.blank();
}

void write_ppmin(Writer &w) {
    unsigned mode = Model.ppmin_mode;
    if (mode == PPM_IN_OFF) return;
    w.section(SECTION_PPMIN);
    // Comes first because ppm_map_key needs the mode to interpret the map lines.
    w.text("mode", ppmin_modes[mode]);
    w.number("num_channels", Model.ppmin_channels);
    // The switch and the map belong to the channel and stick modes; "extend" writes neither.
    bool mapped = mode == PPM_IN_CHANNEL || mode == PPM_IN_STICK;
    if (mapped) w.source("switch", Model.ppmin_switch);
    w.rows(ppmin_rows, &Model);
    for (unsigned i = 0; mapped && i < MAX_PPM_IN_CHANNELS; i++) {
        int map = Model.ppm_map[i];
        if (map == -1) continue;
        // Room for "map", up to four digits and the terminator.
        char key[8];
        tfp_snprintf(key, sizeof(key), "%s%u", PPM_MAP, i + 1);
        // The cast turns a source byte held as a negative number back into 0 to 255; in channel
        // mode index 2 is written as SRC_CH1 + 2.
        w.source(key, (uint8_t)(mode == PPM_IN_CHANNEL ? map + (int)SRC_CH1 : map));
    }
    w.blank();
}

void write_trim(Writer &w, unsigned i) {
    const TrimDef &trim = Model.trims[i];
    // A trim without a source counts as unused, so its other settings are not written.
    if (!trim.src) return;
    w.section(SECTION_TRIM, i + 1);
    // The sticks are sources 1 to NUM_STICKS and are written with their names from tx_stick_names,
    // whose index starts at 0.
    if (trim.src >= 1 && trim.src <= NUM_STICKS)
        w.text("src", tx_stick_names[trim.src - 1]);
    else
        w.source("src", trim.src);
    w.rows(trim_rows, &trim);
    if (trim.sw) {
        char buf[NAME_LEN];
        w.text("switch", INPUT_SourceNameAbbrevSwitchReal(buf, sizeof(buf), trim.sw));
    }
    const int8_t *v = trim.value;
    // The format has six fixed places, so it has to change together with NUM_TRIM_ELEMS. A list of
    // zeros is left out.
    if (std::any_of(v, v + NUM_TRIM_ELEMS, [](int8_t x) { return x != 0; }))
        tfp_fprintf(w.file(), "value=%d,%d,%d,%d,%d,%d\n", v[0], v[1], v[2], v[3], v[4], v[5]);
}

// With type 0 nothing is written, so inversions and mix values set without a swash type are not
// kept in the file.
void write_swash(Writer &w) {
    if (!Model.swash_type) return;
    w.section(SECTION_SWASH);
    w.text("type",
           Model.swash_type < NUM_SWASH_TYPES ? MIXER_SwashType(Model.swash_type) : nullptr);
    for (const InvertKey &invert : swash_inverts)
        if (Model.swash_invert & invert.bit) w.number(invert.key, 1);
    w.rows(swash_rows, &Model);
}

void write_timer(Writer &w, unsigned i) {
    const TimerDef &timer = Model.timers[i];
    // A timer with kind 0 and no source counts as unused and gets no section.
    if (!timer.src && !timer.kind) return;
    w.section(SECTION_TIMER, i + 1);
    if (timer.kind) w.text("type", TIMER_KindName(timer.kind));
    w.rows(timer_rows, &timer);
    // A start time is written for the two countdown kinds alone; other kinds lose it on saving.
    bool countdown = timer.kind == TIMERKIND_COUNTDOWN || timer.kind == TIMERKIND_COUNTDOWN_PROP;
    if (countdown && timer.start_time) w.number("time", timer.start_time);
    // Only a permanent timer carries its running value over in the file.
    if (timer.kind == TIMERKIND_PERMANENT && timer.val) w.number("val", timer.val);
}

void write_telemalarm(Writer &w, unsigned i) {
    if (!Model.telem_alarm_src[i]) return;
    char buf[NAME_LEN];
    w.section(SECTION_TELEMALARM, i + 1);
    w.text("source", TELEMETRY_ShortName(buf, sizeof(buf), Model.telem_alarm_src[i]));
    if (Model.telem_alarm_above & (1 << i)) w.number("above", 1);
    // Written even when it is 0, unlike the direction above it.
    w.number("value", Model.telem_alarm_value[i]);
}

void write_datalog(Writer &w) {
    const DatalogConfig &log = Model.datalog;
    w.section(SECTION_DATALOG);
    w.source("switch", log.switch_src);
    w.text("rate", DATALOG_RateString(log.rate));
    // Gives one source line for each bit that is set; datalog_key gathers them again.
    for (unsigned item = 0; item < DLOG_NUM_ITEMS; item++) {
        if (!(log.source_bits[item / 8] & (1 << (item % 8)))) continue;
        char buf[NAME_LEN];
        w.text("source", DATALOG_Source(buf, sizeof(buf), item));
    }
}

void write_safety(Writer &w) {
    w.section(SECTION_SAFETY);
    for (unsigned entry = 0; entry < NUM_SAFETY; entry++) {
        const char *mode = word_of(safety_values, Model.safety[entry]);
        // Skips "none" as well as numbers that have no word.
        if (!Model.safety[entry] || !mode) continue;
        char buf[NAME_LEN];
        tfp_fprintf(w.file(), "%s=%s\n", entry ? source_name(buf, entry) : SAFETY_AUTO, mode);
    }
}

void write_element(Writer &w, const LayoutElement &elem) {
    const char *name = GetElemName(elem.type);
    unsigned x = elem.x, y = elem.y, src = elem.src;
    char buf[NAME_LEN];
    FILE *fh = w.file();
    switch (elem.type) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX:
        tfp_fprintf(fh, "%s=%u,%u,%s\n", name, x, y, GetBoxSourceReal(buf, sizeof(buf), src));
        break;
    case ELEM_TOGGLE: {
        // A switch with two positions has no use for a third icon, so 0 is written in its place to
        // keep the five numbers the reader expects.
        bool two_positions = INPUT_NumSwitchPos(INPUT_SourceNumber(src)) == 2;
        tfp_fprintf(fh, "%s=%u,%u,%u,%u,%u,%s\n", name, x, y, elem.extra[0], elem.extra[1],
                    two_positions ? 0u : elem.extra[2],
                    INPUT_SourceNameAbbrevSwitchReal(buf, sizeof(buf), src));
        break;
    }
    // Turns the bar's channel number back into a source, so 1 becomes SRC_CH1, while 0 stays no
    // source.
    case ELEM_BAR:
        tfp_fprintf(fh, "%s=%u,%u,%s\n", name, x, y,
                    source_name(buf, src ? (uint8_t)(src + SRC_CH1 - 1) : 0));
        break;
    case ELEM_VTRIM:
    case ELEM_HTRIM: tfp_fprintf(fh, "%s=%u,%u,%u\n", name, x, y, src); break;
    case ELEM_MODELICO:
    case ELEM_BATTERY:
    case ELEM_TXPOWER: tfp_fprintf(fh, "%s=%u,%u\n", name, x, y); break;
    default: break;
    }
}

// Writes the large section whichever kind was read. Small layouts were shifted on reading, so
// their positions already suit it and are not shifted again.
void write_layout(Writer &w) {
    w.section(SECTION_GUI);
    for (const LayoutElement &elem : Model.layout.elem) {
        // The first empty slot ends the list, so elements behind a gap would not be saved.
        if (ELEM_IsEmpty(elem)) break;
        write_element(w, elem);
    }
    for (unsigned i = 0; i < NUM_QUICKPAGES; i++) {
        unsigned page = Model.layout.quickpage[i];
        if (!page) continue;
        char key[16];
        tfp_snprintf(key, sizeof(key), "%s%u", QUICKPAGE, i + 1);
        w.text(key, PAGE_GetName(page));
    }
}

// The order matters to the reader: top keys come before the first section, and the protocol comes
// before its options.
void write_model(FILE *fh) {
    Writer w(fh);
    write_top(w);
    write_radio(w);
    write_protocol_options(w);
    for (unsigned i = 0; i < NUM_OUT_CHANNELS; i++) write_channel(w, i);
    for (unsigned i = 0; i < NUM_VIRT_CHANNELS; i++) write_virtchan(w, i);
    write_ppmin(w);
    for (unsigned i = 0; i < NUM_TRIMS; i++) write_trim(w, i);
    write_swash(w);
    for (unsigned i = 0; i < NUM_TIMERS; i++) write_timer(w, i);
    for (unsigned i = 0; i < NUM_TELEM_ALARMS; i++) write_telemalarm(w, i);
    write_datalog(w);
    write_safety(w);
    write_layout(w);
}

// ---- Model files ----

void model_path(char *path, size_t len, int number) {
    // Number 0 is the default file; 3, for example, gives "models/model3.ini".
    if (number == 0)
        tfp_snprintf(path, len, "%s", DEFAULT_MODEL_FILE);
    else
        tfp_snprintf(path, len, "models/model%d.ini", number);
}

// Covers the bytes of the whole structure, so changes in fields that are not written to the file
// count too.
uint32_t model_crc() {
    return Crc(&Model, sizeof(Model));
}

// A model read without a layout takes the default one, keeping its own
// quick pages if it chose any.
void default_layout() {
    uint8_t quickpage[NUM_QUICKPAGES];
    // Saved first because CONFIG_ReadLayout clears the whole layout, quick pages included.
    memcpy(quickpage, Model.layout.quickpage, sizeof(quickpage));
    CONFIG_ReadLayout(DEFAULT_LAYOUT_FILE);
    // One page set by the model is enough to keep its whole set; otherwise the pages of the
    // default layout stay.
    if (std::any_of(quickpage, quickpage + NUM_QUICKPAGES, [](uint8_t q) { return q != 0; }))
        memcpy(Model.layout.quickpage, quickpage, sizeof(quickpage));
}

// What a template replaces, back to the defaults of a cleared model.
void clear_mixer_part() {
    memset(Model.mixers, 0, sizeof(Model.mixers));
    memset(Model.templates, 0, sizeof(Model.templates));
    memset(Model.trims, 0, sizeof(Model.trims));
    Model.swash_type = SWASH_TYPE_NONE;
    Model.swash_invert = 0;
    // Comes after the clearing, which would otherwise wipe what it sets.
    MIXER_ApplyModelDefaults();
}

} // namespace

// Loads a model and puts it into use. The file is read into a cleared model, gaps are filled, the
// checksum is taken, and PPM input and standard mixer are set up last.
int CONFIG_ReadModel(int number) {
    crc32 = 0;
    Transmitter.current_model = (uint8_t)number;
    // Has to come before reading, because a key missing from the file means its default and not
    // the value of the previous model.
    MIXER_ClearModel();
    auto_map = 0;
    char path[PATH_LEN];
    model_path(path, sizeof(path), number);
    // The result is not used: a file that cannot be read leaves the cleared model, which the steps
    // below complete.
    read_file(path, model_handler);
    // Elements fill the table from the start, so an empty first slot means that there are none.
    if (ELEM_IsEmpty(Model.layout.elem[0])) default_layout();
    // Overrides whatever power the file asked for.
    if (!PROTOCOL_HasPowerAmp(Model.protocol)) Model.tx_power = POWER_WITHOUT_AMPLIFIER;
    MIXER_SetMixers(nullptr, 0);
    // Waits for the complete file, since the automap line may stand before the mixers.
    if (auto_map) RemapChannelsForProtocol(EATRG);
    TIMER_Init();
    MIXER_RegisterTrimButtons();
    DATALOG_UpdateState();
    // Taken after the default layout, the power and the remapping are in place, so these do not
    // count as changes by the user.
    crc32 = model_crc();
    // Named and normalised after the checksum: such a model is saved next time.
    if (!Model.name[0]) tfp_snprintf(Model.name, sizeof(Model.name), "Model%d", number);
    if (Model.ppmin_mode == PPM_IN_OFF)
        PPMin_Stop();
    else
        PPMin_Start();
    STDMIXER_Preset();
    return 1;
}

// Leaves the stored checksum alone; CONFIG_SaveModelIfNeeded updates it after a successful write.
int CONFIG_WriteModel(int number) {
    char path[PATH_LEN];
    model_path(path, sizeof(path), number);
    return CONFIG_WriteIniFile(path, write_model);
}

int CONFIG_IsModelChanged() {
    return model_crc() != crc32;
}

int CONFIG_SaveModelIfNeeded() {
    int number = CONFIG_GetCurrentModel();
    // Model 0 is the shipped default that resetting a model loads.
    if (number == 0 || !CONFIG_IsModelChanged()) return 1;
    // On failure the old checksum stays, so the model still counts as changed and the next call
    // tries again.
    if (!CONFIG_WriteModel(number)) return 0;
    crc32 = model_crc();
    return 1;
}

// The current number has to be remembered and put back, because reading model 0 makes that the
// current one, and model 0 is not saved.
void CONFIG_ResetModel() {
    int number = CONFIG_GetCurrentModel();
    PROTOCOL_DeInit();
    CONFIG_ReadModel(0);
    Transmitter.current_model = (uint8_t)number;
    // Set after the checksum was taken, so a name different from the default file's marks the
    // model as changed and the reset gets saved.
    tfp_snprintf(Model.name, sizeof(Model.name), "Model%d", number);
}

bool CONFIG_ReadTemplate(const char *name) {
    char path[PATH_LEN];
    // A printed length that reaches the buffer size means the path was cut, and a cut path could
    // name another file.
    if (!is_base_name(name) ||
        (size_t)tfp_snprintf(path, sizeof(path), "%s%s", TEMPLATE_DIR, name) >= sizeof(path))
        return false;
    // A template that is not there changes nothing.
    if (!fexists(path)) return false;
    clear_mixer_part();
    // A request left over from the last model read would otherwise remap this template's channels.
    auto_map = 0;
    // Uses the full model handler, so a template can also change settings outside the part cleared
    // above.
    if (read_file(path, model_handler) != 0) return false;
    MIXER_SetMixers(nullptr, 0);
    if (auto_map) RemapChannelsForProtocol(EATRG);
    MIXER_RegisterTrimButtons();
    STDMIXER_Preset();
    if (Model.mixermode == MIXERMODE_STANDARD) STDMIXER_SetChannelOrderByProtocol();
    return true;
}

// The old layout, quick pages included, is gone even if the file cannot be read; the result is
// then 0.
int CONFIG_ReadLayout(const char *path) {
    memset(&Model.layout, 0, sizeof(Model.layout));
    return read_file(path, layout_handler) == 0;
}

int CONFIG_GetCurrentModel() {
    return Transmitter.current_model;
}

// A type outside the table gets the first icon.
const char *CONFIG_GetIcon(unsigned type) {
    return default_icons[type < sizeof(default_icons) / sizeof(default_icons[0]) ? type : 0];
}

const char *CONFIG_GetCurrentIcon() {
    if (!Model.icon[0]) return CONFIG_GetIcon(Model.type);
    // An icon that was chosen but is not on the disk gives the "no icon" picture, not the one for
    // the model's type.
    return fexists(Model.icon) ? Model.icon : NO_ICON;
}

// Turns a bare file name into its path, so "a.bmp" becomes "modelico/a.bmp". The path is built
// aside and must fit both a model's icon field and the caller's buffer; on failure the result is
// null and the buffer stays untouched.
char *CONFIG_ParseIconName(char *buf, size_t len, const char *name) {
    char path[MODEL_ICON_LEN];
    if (!is_base_name(name) ||
        (size_t)tfp_snprintf(path, sizeof(path), "%s%s", ICON_DIR, name) >= sizeof(path) ||
        strlen(path) >= len)
        return nullptr;
    // The extra byte copies the terminator.
    return (char *)memcpy(buf, path, strlen(path) + 1);
}

// An unknown word gives 0, the same as "heli".
unsigned CONFIG_ParseModelType(const char *text) {
    return (unsigned)std::max(0, find_word(text, model_types));
}
