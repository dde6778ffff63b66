#include "config/model_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

#include "config/language.h"
#include "config/layout.h"
#include "config/model_format.h"
#include "config/tx.h"
#include "mixer/curves.h"
#include "mixer/mixer_standard.h"
#include "mixer/remap_channels.h"
#include "mixer/trim.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/stubs.h"
#include "protocol/options.h"
#include "services/datalog.h"
#include "services/telemetry.h"
#include "services/timer.h"

using namespace model_file;

namespace {

int top_key(const char *key, const char *value) {
    if (plain_equal(key, "name")) {
        strlcpy(Model.name, value, sizeof(Model.name));
    } else if (plain_equal(key, "mixermode")) {
        int mode = find_name(value, 0, NUM_MIXER_MODES, STDMIXER_ModeName);
        if (mode >= 0) Model.mixermode = (MixerMode)mode;
    } else if (plain_equal(key, "icon")) {
        if (!*value)
            Model.icon[0] = '\0';
        else if (!CONFIG_ParseIconName(Model.icon, sizeof(Model.icon), value))
            return 0;
    } else if (plain_equal(key, "type")) {
        int type = find_word(value, model_types);
        if (type < 0) return 0;
        Model.type = (ModelType)type;
    } else if (plain_equal(key, "automap")) {
        auto_map = CONFIG_ParseNumber(value) != 0;
    } else if (!plain_equal(key, "template")) {
        return row_key(top_rows, &Model, key, value);
    }
    return 1;
}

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
        int power = find_word(value, tx_powers);
        if (power >= 0) Model.tx_power = (TxPower)power;
        return 1;
    }
    return row_key(radio_rows, &Model, key, value);
}

// A template kind by name; an unknown name leaves the channel as it was.
int template_key(unsigned channel, const char *value) {
    int kind = find_word(value, template_kinds);
    if (kind >= 0) Model.templates[channel] = (uint8_t)kind;
    return 1;
}

int channel_key(unsigned i, const char *key, const char *value) {
    ChannelLimit &limit = Model.limits[i];
    if (plain_equal(key, "reverse")) {
        set_bit(limit.flags, CH_REVERSE, CONFIG_ParseNumber(value) != 0);
    } else if (plain_equal(key, "failsafe")) {
        bool off = plain_equal(value, "off");
        set_bit(limit.flags, CH_FAILSAFE_EN, !off);
        // No value stays behind a failsafe that is off: the file could not
        // show it.
        limit.failsafe = off ? 0 : (int8_t)CONFIG_ParseNumber(value);
    } else if (plain_equal(key, "min")) {
        limit.min = (uint8_t)-CONFIG_ParseNumber(value);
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
    current_mixer = -1;
    uint8_t src = INPUT_SourceByName(value);
    if (!INPUT_SourceNumber(src)) return 0;
    for (int i = 0; i < NUM_MIXERS; i++) {
        if (Model.mixers[i].src) continue;
        Model.mixers[i].src = src;
        current_mixer = i;
        return 1;
    }
    return 0;
}

int mixer_key(const char *key, const char *value) {
    if (plain_equal(key, "src")) return start_mixer(value);
    if (current_mixer < 0) return 1;
    MixerEntry &mixer = Model.mixers[current_mixer];
    if (plain_equal(key, "dest")) {
        uint8_t dest = INPUT_SourceByName(value);
        if (dest < SRC_CH1 || dest >= SRC_PPM1) return 0;
        mixer.dest = (uint8_t)(dest - SRC_CH1);
    } else if (plain_equal(key, "usetrim")) {
        mixer.usetrim = CONFIG_ParseNumber(value) != 0;
    } else if (plain_equal(key, "muxtype")) {
        int mux = find_word(value, mux_names);
        if (mux >= 0) mixer.mux = (uint8_t)mux & 0xF;
    } else if (plain_equal(key, "curvetype")) {
        int type = find_name(value, 0, CURVE_LAST + 1, CURVE_FileName);
        if (type >= 0) mixer.curve.type = (uint8_t)type & 0x7F;
    } else if (plain_equal(key, "points")) {
        read_list(value, mixer.curve.points, MAX_POINTS);
    } else if (plain_equal(key, "smooth")) {
        mixer.curve.smooth = CONFIG_ParseNumber(value) != 0;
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
    long long n = CONFIG_ParseNumber(number_text);
    if (n < 1 || n > MAX_PPM_IN_CHANNELS) return 1;
    unsigned src = INPUT_SourceByName(value);
    int8_t &map = Model.ppm_map[n - 1];
    if (Model.ppmin_mode == PPM_IN_CHANNEL) {
        unsigned source = INPUT_SourceNumber(src);
        map = source >= SRC_CH1 ? (int8_t)(source - SRC_CH1) : (int8_t)-1;
    } else {
        map = (int8_t)src;
    }
    return 1;
}

int ppmin_key(const char *key, const char *value) {
    if (plain_equal(key, "mode")) {
        int mode = find_word(value, ppmin_modes, lenient_equal);
        if (mode >= 0) Model.ppmin_mode = (uint8_t)mode & 0x3;
    } else if (plain_equal(key, "num_channels")) {
        long long n = CONFIG_ParseNumber(value);
        if (n < 0 || n > 63) return 0;
        Model.ppmin_channels = (uint8_t)n & 0x3F;
    } else if (plain_equal(key, "switch")) {
        Model.ppmin_switch = INPUT_SourceByName(value);
    } else if (strncasecmp(key, PPM_MAP, sizeof(PPM_MAP) - 1) == 0) {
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
        int sw = source_by_switch_name(value);
        if (sw >= 0) trim.sw = (uint8_t)sw;
    } else if (plain_equal(key, "value")) {
        read_list(value, trim.value, NUM_TRIM_ELEMS);
    } else {
        return row_key(trim_rows, &trim, key, value);
    }
    return 1;
}

int swash_key(const char *key, const char *value) {
    if (plain_equal(key, "type")) {
        int type = find_name(value, 0, NUM_SWASH_TYPES, MIXER_SwashType);
        if (type >= 0) Model.swash_type = (SwashType)type;
        return 1;
    }
    for (const InvertKey &invert : swash_inverts) {
        if (!plain_equal(key, invert.key)) continue;
        if (CONFIG_ParseNumber(value)) Model.swash_invert |= invert.bit;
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
    return row_key(timer_rows, &timer, key, value);
}

int telemalarm_key(unsigned i, const char *key, const char *value) {
    if (plain_equal(key, "source")) {
        char buf[NAME_LEN];
        int n = find_name(value, 1, TELEMETRY_GetNumTelemSrc() + 1,
                          [&](unsigned v) { return TELEMETRY_ShortName(buf, sizeof(buf), v); });
        if (n < 0) return 0;
        Model.telem_alarm_src[i] = (uint8_t)n;
    } else if (plain_equal(key, "above")) {
        set_bit(Model.telem_alarm_above, (uint8_t)(1 << i), CONFIG_ParseNumber(value) != 0);
    } else if (plain_equal(key, "value")) {
        Model.telem_alarm_value[i] = (int32_t)CONFIG_ParseNumber(value);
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
        if (item >= 0) log.source_bits[item / 8] |= (uint8_t)(1 << (item % 8));
    }
    return 1;
}

// The key names a source (its entry) or "Auto" (entry 0).
int safety_key(const char *key, const char *value) {
    unsigned entry = 0;
    if (!plain_equal(key, SAFETY_AUTO)) {
        uint8_t src = INPUT_SourceByName(key);
        if (!src || INPUT_IsInverted(src)) return 0;
        entry = src;
    }
    int mode = find_word(value, safety_values);
    if (mode < 0) return 0;
    Model.safety[entry] = (uint8_t)mode;
    return 1;
}

// The sections of a model file.

struct NamedSection {
    const char *name;
    bool prefix; // any section whose name begins with it
    int (*handle)(const char *key, const char *value);
};
constexpr NamedSection named_sections[] = {
    {SECTION_RADIO, false, radio_key},  {SECTION_PROTO_OPTS, false, PROTOCOL_ReadOption},
    {SECTION_MIXER, true, mixer_key},   {SECTION_PPMIN, false, ppmin_key},
    {SECTION_SWASH, false, swash_key},  {SECTION_DATALOG, false, datalog_key},
    {SECTION_SAFETY, true, safety_key},
};

// "channel1" ... "channel16" and the like.
struct NumberedSection {
    const char *prefix;
    unsigned count;
    int (*handle)(unsigned index, const char *key, const char *value);
};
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
    if (!isdigit((unsigned char)*number_text)) return 0;
    long long n = CONFIG_ParseNumber(number_text);
    if (n < 1) return 0;
    if (n > kind.count) return 1;
    return kind.handle((unsigned)n - 1, key, value);
}

int model_handler(void *, const char *section, const char *key, const char *value) {
    if (!*section) return top_key(key, value);
    if (is_layout_section(section)) return layout_key(section, key, value);
    for (const NamedSection &kind : named_sections)
        if (kind.prefix ? has_prefix(section, kind.name) : plain_equal(section, kind.name))
            return kind.handle(key, value);
    for (const NumberedSection &kind : numbered_sections)
        if (has_prefix(section, kind.prefix))
            return numbered_key(kind, section + strlen(kind.prefix), key, value);
    return 0;
}

int layout_handler(void *, const char *section, const char *key, const char *value) {
    return is_layout_section(section) ? layout_key(section, key, value) : 1;
}

// A model read without a layout takes the default one, keeping its own
// quick pages if it chose any.
void default_layout() {
    uint8_t quickpage[NUM_QUICKPAGES];
    memcpy(quickpage, Model.layout.quickpage, sizeof(quickpage));
    CONFIG_ReadLayout(DEFAULT_LAYOUT_FILE);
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
    MIXER_ApplyModelDefaults();
}

} // namespace

int CONFIG_ReadModel(int number) {
    crc32 = 0;
    Transmitter.current_model = (uint8_t)number;
    MIXER_ClearModel();
    auto_map = 0;
    char path[PATH_LEN];
    model_path(path, sizeof(path), number);
    IniOutcome outcome;
    read_file(path, model_handler, &outcome);
    kept_model = outcome.unusable ? number : -1;
    if (outcome.unusable) CONFIG_ReportKeptFile(path, outcome);
    // The count stays as the file gives it (within what any protocol
    // carries): the protocol caps it when it starts, with the options it
    // really uses then, so loading and saving never changes it.
    if (Model.num_channels > PROTOCOL_MAX_CHANNELS) Model.num_channels = PROTOCOL_MAX_CHANNELS;
    if (ELEM_IsEmpty(Model.layout.elem[0])) default_layout();
    if (!PROTOCOL_HasPowerAmp(Model.protocol)) Model.tx_power = POWER_WITHOUT_AMPLIFIER;
    MIXER_SetMixers(nullptr, 0);
    if (auto_map) RemapChannelsForProtocol(EATRG);
    TIMER_Init();
    MIXER_RegisterTrimButtons();
    DATALOG_UpdateState();
    crc32 = model_crc();
    // Named and normalised after the checksum: such a model is saved next time.
    if (!Model.name[0]) tfp_snprintf(Model.name, sizeof(Model.name), "Model%d", number);
    if (Model.ppmin_mode == PPM_IN_OFF)
        PPMin_Stop();
    else
        PPMin_Start();
    STDMIXER_Preset();
    // A model that cannot be saved counts as changed only once it is edited.
    if (kept_model == number) crc32 = model_crc();
    return 1;
}

void CONFIG_ResetModel() {
    int number = CONFIG_GetCurrentModel();
    int kept = kept_model; // the same model slot: its file stays kept
    PROTOCOL_DeInit();
    CONFIG_ReadModel(0);
    kept_model = kept;
    Transmitter.current_model = (uint8_t)number;
    tfp_snprintf(Model.name, sizeof(Model.name), "Model%d", number);
}

namespace {

int automap_key(void *user, const char *section, const char *key, const char *value) {
    if (!section[0] && plain_equal(key, "automap"))
        *static_cast<bool *>(user) = CONFIG_ParseNumber(value) != 0;
    return 1;
}

// A template that asks for the automatic order is written in the EATRG
// order, and moving it to the protocol's moves the whole of outputs 1...5:
// the model's own data of those channels (their limits, safety, log bits
// and every reference to them, which a template leaves alone) must be in
// the EATRG order first, or it is moved as if it had been.
void put_model_in_template_order(const char *path) {
    bool automatic = false;
    IniOutcome outcome{};
    CONFIG_IniParse(path, automap_key, &automatic, &outcome);
    if (automatic) RemapChannels(PROTOCOL_ChannelMap(PROTOCOL_Current()), EATRG);
}

} // namespace

bool CONFIG_ReadTemplate(const char *name) {
    char path[PATH_LEN];
    if (!is_base_name(name) ||
        (size_t)tfp_snprintf(path, sizeof(path), "%s%s", TEMPLATE_DIR, name) >= sizeof(path))
        return false;
    // A template that is not there changes nothing.
    if (!fexists(path)) return false;
    put_model_in_template_order(path);
    clear_mixer_part();
    auto_map = 0;
    if (read_file(path, model_handler) != 0) return false;
    MIXER_SetMixers(nullptr, 0);
    if (auto_map) RemapChannelsForProtocol(EATRG);
    MIXER_RegisterTrimButtons();
    STDMIXER_Preset();
    if (Model.mixermode == MIXERMODE_STANDARD) STDMIXER_SetChannelOrderByProtocol();
    return true;
}

int CONFIG_ReadLayout(const char *path) {
    // A file that cannot be opened or read (reported by the reader) leaves
    // the layout as it was: cleared first, the model would lose its own
    // layout to a failed choice and save it lost.
    const LayoutConfig kept = Model.layout;
    memset(&Model.layout, 0, sizeof(Model.layout));
    int result = read_file(path, layout_handler);
    if (result < 0) Model.layout = kept;
    return result == 0;
}

int CONFIG_GetCurrentModel() {
    return Transmitter.current_model;
}

const char *CONFIG_GetIcon(unsigned type) {
    return default_icons[type < sizeof(default_icons) / sizeof(default_icons[0]) ? type : 0];
}

const char *CONFIG_GetCurrentIcon() {
    if (!Model.icon[0]) return CONFIG_GetIcon(Model.type);
    return fexists(Model.icon) ? Model.icon : NO_ICON;
}

char *CONFIG_ParseIconName(char *buf, size_t len, const char *name) {
    char path[MODEL_ICON_LEN];
    if (!is_base_name(name) ||
        (size_t)tfp_snprintf(path, sizeof(path), "%s%s", ICON_DIR, name) >= sizeof(path) ||
        strlen(path) >= len)
        return nullptr;
    return (char *)memcpy(buf, path, strlen(path) + 1);
}

unsigned CONFIG_ParseModelType(const char *text) {
    return (unsigned)std::max(0, find_word(text, model_types));
}
