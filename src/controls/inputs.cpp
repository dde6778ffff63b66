/*
 * Converts between source numbers and names, groups switch inputs into switches, steps selectors
 * over the sources and detects moved controls. input_table is the base of it all: source_name
 * builds names from its rows, and neighbouring rows with the same name form one switch, positions
 * ascending from 0. Name lookup runs source_name in reverse, through a cached list of its results.
 * Stepping passes over inputs marked in Transmitter.absent_inputs, and INPUT_CheckChanges compares
 * readings with those remembered in changes.
 */
#include "controls/inputs.h"

#include <array>
#include <cctype>
#include <cstring>

#include "config/language.h"
#include "config/tx.h"
#include "controls/value_step.h"
#include "mixer/mixer.h"
#include "platform/printf.h"
#include "platform/strings.h"

namespace {

struct InputInfo {
    const char *name;
    int8_t position; // -1 for analog inputs
};

// By input number; entry 0 stands for "no input".
constexpr InputInfo input_table[NUM_INPUTS + 1] = {
    {"", -1},
    {_tr_noop("AIL"), -1},
    {_tr_noop("ELE"), -1},
    {_tr_noop("THR"), -1},
    {_tr_noop("RUD"), -1},
    {_tr_noop("AUX2"), -1},
    {_tr_noop("AUX3"), -1},
    {_tr_noop("AUX4"), -1},
    {_tr_noop("AUX5"), -1},
    {_tr_noop("AUX6"), -1},
    {_tr_noop("AUX7"), -1},
    {_tr_noop("RUD DR"), 0},
    {_tr_noop("RUD DR"), 1},
    {_tr_noop("RUD DR"), 2},
    {_tr_noop("ELE DR"), 0},
    {_tr_noop("ELE DR"), 1},
    {_tr_noop("ELE DR"), 2},
    {_tr_noop("AIL DR"), 0},
    {_tr_noop("AIL DR"), 1},
    {_tr_noop("AIL DR"), 2},
    {_tr_noop("GEAR"), 0},
    {_tr_noop("GEAR"), 1},
    {_tr_noop("MIX"), 0},
    {_tr_noop("MIX"), 1},
    {_tr_noop("MIX"), 2},
    {_tr_noop("FMODE"), 0},
    {_tr_noop("FMODE"), 1},
    {_tr_noop("FMODE"), 2},
    {_tr_noop("HOLD"), 0},
    {_tr_noop("HOLD"), 1},
    {_tr_noop("TRN"), 0},
    {_tr_noop("TRN"), 1},
};

constexpr const char *button_names[NUM_KEYS + 1] = {
    _tr_noop("None"),    _tr_noop("TRIMLV-"), _tr_noop("TRIMLV+"), _tr_noop("TRIMRV-"),
    _tr_noop("TRIMRV+"), _tr_noop("TRIMLH-"), _tr_noop("TRIMLH+"), _tr_noop("TRIMRH-"),
    _tr_noop("TRIMRH+"), _tr_noop("TRIM_L-"), _tr_noop("TRIM_L+"), _tr_noop("TRIM_R-"),
    _tr_noop("TRIM_R+"), _tr_noop("Left"),    _tr_noop("Right"),   _tr_noop("Down"),
    _tr_noop("Up"),      _tr_noop("Enter"),   _tr_noop("Exit"),
};

struct SourceAlias {
    const char *name;
    uint8_t src;
};
// Tried only after the generated names and the stick names. A switch named without a position
// means its position 1: "DR" and "AIL DR" both give 18, "GEAR" gives 21.
constexpr SourceAlias source_aliases[] = {
    {"DR", INP_AIL_DR0 + 1},     {"AIL DR", INP_AIL_DR0 + 1}, {"RUD DR", INP_RUD_DR0 + 1},
    {"ELE DR", INP_ELE_DR0 + 1}, {"GEAR", INP_GEAR1},         {"DR0", INP_AIL_DR0},
    {"DR1", INP_AIL_DR0 + 1},
};

enum class Virt { ModelName, Number };
enum class Switch { WithPosition, Abbreviated };

// An analog entry holds the reading last reported, divided by 128, not the one last seen. Inputs
// count from 1, so entry 0 stays idle.
struct ChangeState {
    int8_t last_analogs[NUM_ANALOG_INPUTS + 1];
    uint32_t last_switches; // bit n - 11 for switch input n
};
ChangeState changes;

// Numbers above 31 fall back to entry 0, so channels and PPM sources count as having no switch
// position. The invert bit must be stripped first: 145, which is 17 inverted, would land there
// too.
const InputInfo &input_info(unsigned input) {
    return input_table[input <= NUM_INPUTS ? input : 0];
}

// Bit n of the mask stands for input n. The range test also keeps the shift below 32; source 0 and
// sources above 31 never count as absent.
bool is_ignored(unsigned input) {
    return input >= 1 && input <= NUM_INPUTS && (Transmitter.absent_inputs >> input) & 1;
}

const char *text(const char *s, bool translate) {
    return translate ? _tr(s) : s;
}

// Each branch turns the number into a count within its own range: 33 with the invert bit becomes
// "!Ch2", 48 "Virt1". Source 0 reads "None" even when inverted, and a virtual channel without a
// name of its own falls back to its number.
char *source_name(char *buf, size_t len, unsigned src, Virt virt, Switch sw, bool translate) {
    unsigned n = INPUT_SourceNumber(src);
    const char *inv = INPUT_IsInverted(src) ? "!" : "";
    if (n == 0) {
        tfp_snprintf(buf, len, "%s", text(_tr_noop("None"), translate));
    } else if (n <= NUM_INPUTS) {
        const InputInfo &info = input_info(n);
        const char *name = text(info.name, translate);
        if (info.position >= 0 && sw == Switch::WithPosition)
            tfp_snprintf(buf, len, "%s%s%d", inv, name, info.position);
        else
            tfp_snprintf(buf, len, "%s%s", inv, name);
    } else if (n < SRC_VIRT1) {
        tfp_snprintf(buf, len, "%s%s%d", inv, text(_tr_noop("Ch"), translate), n - NUM_INPUTS);
    } else if (n < SRC_PPM1) {
        unsigned v = n - SRC_VIRT1;
        // The model's name need not be terminated inside its field.
        char own[VIRT_NAME_LEN + 1] = {};
        memcpy(own, Model.virtname[v], VIRT_NAME_LEN);
        if (virt == Virt::ModelName && own[0])
            tfp_snprintf(buf, len, "%s%s", inv, own);
        else
            tfp_snprintf(buf, len, "%s%s%d", inv, text(_tr_noop("Virt"), translate), v + 1);
    } else {
        tfp_snprintf(buf, len, "%s%s%d", inv, text(_tr_noop("PPM"), translate), n - SRC_PPM1 + 1);
    }
    return buf;
}

// Case-insensitive, and a space matches an underscore.
bool same_name(const char *a, const char *b) {
    return mapstrcasecmp(a, b) == 0;
}

// The untranslated name of every source, as files write them; made once,
// since a model file looks a name up for every source key it has.
using RealNames = std::array<std::array<char, 16>, NUM_SOURCES + 1>;
// Numbered virtual channels and untranslated text make the list independent of the loaded model
// and language, so it never has to be rebuilt.
const RealNames &real_names() {
    static const RealNames names = [] {
        RealNames t{};
        for (unsigned n = 0; n <= NUM_SOURCES; n++)
            source_name(t[n].data(), t[n].size(), n, Virt::Number, Switch::WithPosition, false);
        return t;
    }();
    return names;
}

// The first match wins, so a generated name takes precedence over a stick name or an alias. The
// result 0 means either "None" or an unknown name.
unsigned source_number_by_name(const char *name) {
    const RealNames &names = real_names();
    for (unsigned n = 0; n <= NUM_SOURCES; n++)
        if (same_name(name, names[n].data())) return n;
    for (unsigned i = 0; i < NUM_STICKS; i++)
        if (same_name(name, tx_stick_names[i])) return i + 1;
    for (const auto &alias : source_aliases)
        if (same_name(name, alias.name)) return alias.src;
    return 0;
}

// One step of a selector with the text selector's rule, bounded to 0...65.
unsigned step_source(unsigned n, int direction, bool *changed) {
    return (unsigned)GUI_TextSelectHelper((int)n, 0, NUM_SOURCES, direction, 1, 1, changed);
}

// Ends in both directions, because neither 0 nor 32 can be ignored. With 30 and 31 absent, a step
// up from 29 lands on 32.
unsigned skip_ignored(unsigned n, int direction) {
    int step = direction > 0 ? 1 : -1;
    while (is_ignored(n)) n = step_source(n, step, nullptr);
    return n;
}

bool switch_positive(unsigned input) {
    return CHAN_ReadInput((int)input) > 0;
}

} // namespace

char *INPUT_SourceName(char *buf, size_t len, unsigned src) {
    return source_name(buf, len, src, Virt::ModelName, Switch::WithPosition, true);
}

char *INPUT_SourceNameReal(char *buf, size_t len, unsigned src) {
    return source_name(buf, len, src, Virt::Number, Switch::WithPosition, true);
}

char *INPUT_SourceNameAbbrevSwitch(char *buf, size_t len, unsigned src) {
    return source_name(buf, len, src, Virt::ModelName, Switch::Abbreviated, true);
}

char *INPUT_SourceNameAbbrevSwitchReal(char *buf, size_t len, unsigned src) {
    return source_name(buf, len, src, Virt::Number, Switch::Abbreviated, true);
}

bool INPUT_MapSourceName(unsigned index, const char **name, unsigned *src) {
    if (index >= sizeof(source_aliases) / sizeof(source_aliases[0])) return false;
    *name = source_aliases[index].name;
    *src = source_aliases[index].src;
    return true;
}

// "!Ch1" gives 32 with the invert bit, 160. The bit is set only on a match, so an unknown name
// stays 0 and not 128.
uint8_t INPUT_SourceByName(const char *name) {
    bool inverted = name[0] == '!';
    unsigned n = source_number_by_name(inverted ? name + 1 : name);
    return n ? INPUT_SetInverted(n, inverted) : 0;
}

const char *INPUT_ButtonName(unsigned key) {
    return key <= NUM_KEYS ? _tr(button_names[key]) : "";
}

int INPUT_SwitchPos(unsigned input) {
    return input_info(input).position;
}

// Counts up to the highest position present, gaps included: asked for input 17, it gives 2 when 19
// is absent, but 3 when only 18 is. The scan runs upward from the given input and ends at the
// first different name.
int INPUT_NumSwitchPos(unsigned input) {
    const InputInfo &info = input_info(input);
    if (info.position < 0) return 0;
    int highest = info.position;
    for (unsigned next = input + 1; next <= NUM_INPUTS; next++) {
        if (strcmp(input_info(next).name, info.name) != 0) break;
        if (!is_ignored(next)) highest = input_info(next).position;
    }
    return highest + 1;
}

// The positions of a switch are consecutive inputs, so 19 at position 2 leads back to 17.
unsigned INPUT_GetFirstSwitch(unsigned input) {
    int pos = INPUT_SwitchPos(input);
    return pos > 0 ? input - (unsigned)pos : input;
}

uint8_t INPUT_SelectInput(unsigned current, unsigned next, bool *changed) {
    if (changed) *changed = next != INPUT_SourceNumber(current);
    return INPUT_SetInverted(next, INPUT_IsInverted(current));
}

// Skipping continues in the direction of the step, so it can't return to the start, and the
// changed flag from the first step holds.
uint8_t INPUT_SelectSource(unsigned current, int direction, bool *changed) {
    unsigned n = step_source(INPUT_SourceNumber(current), direction, changed);
    n = skip_ignored(n, direction);
    return INPUT_SetInverted(n, INPUT_IsInverted(current));
}

// Unlike INPUT_SelectSource, this returns a plain source number without the invert bit.
uint8_t INPUT_SelectAbbrevSource(unsigned current, int direction) {
    unsigned n = step_source(INPUT_SourceNumber(current), direction, nullptr);
    n = skip_ignored(n, direction);
    return (uint8_t)INPUT_GetAbbrevSource(INPUT_SourceNumber(current), n, direction);
}

// Expects plain numbers without the invert bit. From 17 upward, candidate 18 is at position 1 of 3
// and jumps by 2 to 20; from 20 downward, candidate 19 drops by 2 to 17. Each landing place is
// checked again, as it may be absent. A candidate equal to current means the selector is at its
// end and stays there.
unsigned INPUT_GetAbbrevSource(unsigned current, unsigned candidate, int direction) {
    if (candidate == current || candidate == 0) return candidate;
    // A direction of 0 counts as a step down, as in the selectors; taken
    // literally it would never leave an ignored input.
    int step = direction > 0 ? 1 : -1;
    for (;;) {
        int pos = INPUT_SwitchPos(candidate);
        if (pos > 0)
            candidate = step > 0 ? candidate + (unsigned)(INPUT_NumSwitchPos(candidate) - pos)
                                 : candidate - (unsigned)pos;
        if (!is_ignored(candidate)) return candidate;
        candidate = (unsigned)((int)candidate + step);
    }
}

// An analog input counts as moved when its reading divided by 128 differs by more than 35 from the
// stored one: from 0, a reading of 4607 gives 35 and is not enough, 4608 gives 36. The stored
// value changes only then, so a slow movement adds up over many calls.
InputChange INPUT_CheckChanges() {
    unsigned found = 0;
    int32_t value = 0;
    for (unsigned i = 1; i <= NUM_ANALOG_INPUTS && !found; i++) {
        int32_t r = CHAN_ReadInput((int)i);
        int8_t s = (int8_t)(r >> 7);
        int diff = s - changes.last_analogs[i];
        if (diff > 35 || diff < -35) {
            found = MIXER_MapChannel(i);
            value = r;
            changes.last_analogs[i] = s;
        }
    }
    // Runs to the end even after a find, to keep every switch bit current. A switch turned on in
    // the same call as another reported control is therefore recorded but not reported later.
    // Turning off is only recorded.
    for (unsigned i = FIRST_SWITCH_INPUT; i <= NUM_INPUTS; i++) {
        uint32_t bit = 1u << (i - FIRST_SWITCH_INPUT);
        bool on = switch_positive(i);
        if (!found && on && !(changes.last_switches & bit)) {
            found = i;
            value = 10000;
        }
        changes.last_switches = on ? changes.last_switches | bit : changes.last_switches & ~bit;
    }
    return {found, value};
}
