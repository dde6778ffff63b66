/*
 * Writes the global Model out as the text of a model file, one writer function per kind of
 * section, and decides whether a save is due. CONFIG_SaveModelIfNeeded compares the checksum crc32
 * with the model as it stands, and CONFIG_WriteModel hands write_model to the file writer unless
 * kept_model bars that slot. Many writers leave out what is unset or at its default, so a short
 * file is normal. The order of keys and sections matters, because the reader acts on some keys at
 * once.
 */
#include "config/model_file.h"

#include <algorithm>
#include <cstring>

#include "config/model_format.h"
#include "config/tx.h"
#include "mixer/curves.h"
#include "mixer/mixer_standard.h"
#include "protocol/options.h"
#include "services/datalog.h"
#include "services/telemetry.h"
#include "services/timer.h"

using namespace model_file;

namespace {

void write_top(Writer &w) {
    w.text("name", Model.name);
    w.rows(top_rows, &Model);
    w.text("mixermode", STDMIXER_ModeName(Model.mixermode));
    if (Model.icon[0]) {
        const char *icon = Model.icon;
        // CONFIG_ParseIconName puts ICON_DIR in front again on reading, so the directory is cut
        // off here. An icon from elsewhere is written whole.
        w.text("icon", strncmp(icon, ICON_DIR, ICON_DIR_LEN) == 0 ? icon + ICON_DIR_LEN : icon);
    }
    if (Model.type) w.text("type", word_of(model_types, Model.type));
}

void write_radio(Writer &w) {
    w.section(SECTION_RADIO);
    w.text("protocol", Model.protocol < PROTOCOL_COUNT ? PROTOCOL_Name(Model.protocol) : nullptr);
    w.rows(radio_rows, &Model);
    w.text("tx_power", word_of(tx_powers, Model.tx_power));
    w.blank();
}

// Options are asked for by index until the protocol has no more. The header waits for the first
// one, so a protocol without options leaves no empty section.
void write_protocol_options(Writer &w) {
    const char *key;
    char value[NAME_LEN];
    unsigned i = 0;
    for (; PROTOCOL_OptionText(i, &key, value, sizeof(value)); i++) {
        if (i == 0) w.section(SECTION_PROTO_OPTS);
        w.text(key, value);
    }
    if (i) w.blank();
}

void write_mixer(Writer &w, const MixerEntry &m) {
    w.section(SECTION_MIXER);
    // The source goes first: on reading it claims a free slot, and keys ahead of it would land in
    // the mixer before.
    w.source("src", m.src);
    // The model counts channels from 0 while the file names a source, so 0 becomes SRC_CH1;
    // mixer_key subtracts it again.
    w.source("dest", m.dest + SRC_CH1);
    w.rows(mixer_rows, &m);
    if (!m.usetrim) w.number("usetrim", 0);
    if (m.mux) w.text("muxtype", word_of(mux_names, m.mux));
    if (!m.curve.type) return;
    w.text("curvetype", CURVE_FileName(m.curve.type));
    // The curve type decides how many points count, and only those are listed: three points of
    // -50, 0 and 50 give "points=-50,0,50".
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
    // Grouping by channel can renumber slots on the next load: if slot 0 feeds channel index 3 and
    // slot 1 feeds index 0, the latter is written, and so read, first.
    for (const MixerEntry &m : Model.mixers) {
        if (!INPUT_SourceNumber(m.src) || m.dest != channel) continue;
        write_mixer(w, m);
        any = true;
    }
    return any;
}

bool is_default_limit(const ChannelLimit &limit) {
    ChannelLimit def{};
    MIXER_SetDefaultLimit(&def);
    // The whole record is compared, so one field off its default is enough to get the channel a
    // section.
    return memcmp(&limit, &def, sizeof(def)) == 0;
}

void write_channel(Writer &w, unsigned i) {
    const ChannelLimit &limit = Model.limits[i];
    // A channel at its defaults needs no section, but its mixers have sections of their own and
    // must still be written.
    if (is_default_limit(limit) && !Model.templates[i]) {
        if (write_mixers(w, i)) w.blank();
        return;
    }
    w.section(SECTION_CHANNEL, i + 1);
    if (limit.flags & CH_REVERSE) w.number("reverse", 1);
    w.rows(channel_rows, &limit);
    // Written only when enabled, even at 0, since the reader switches the failsafe on for any
    // value other than "off".
    if (limit.flags & CH_FAILSAFE_EN) w.number("failsafe", limit.failsafe);
    // The lower limit is held as a positive amount and shown negative: 120 is written as -120,
    // which channel_key negates back.
    if (limit.min != DEFAULT_TRAVEL) w.number("min", -(int)limit.min);
    if (Model.templates[i]) w.text("template", word_of(template_kinds, Model.templates[i]));
    write_mixers(w, i);
    w.blank();
}

void write_virtchan(Writer &w, unsigned i) {
    // Virtual channels follow the outputs in the templates and in mixer destinations, but count
    // from 0 in virtname.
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
    if (write_mixers(w, channel)) w.blank();
}

void write_ppmin(Writer &w) {
    unsigned mode = Model.ppmin_mode;
    if (mode == PPM_IN_OFF) return;
    w.section(SECTION_PPMIN);
    // The mode must come before the map keys, because ppm_map_key looks at it to decide how to
    // store each source.
    w.text("mode", ppmin_modes[mode]);
    w.number("num_channels", Model.ppmin_channels);
    bool mapped = mode == PPM_IN_CHANNEL || mode == PPM_IN_STICK;
    if (mapped) w.source("switch", Model.ppmin_switch);
    w.rows(ppmin_rows, &Model);
    for (unsigned i = 0; mapped && i < MAX_PPM_IN_CHANNELS; i++) {
        int map = Model.ppm_map[i];
        // An input mapped to nothing holds -1 and gets no key.
        if (map == -1) continue;
        char key[8];
        tfp_snprintf(key, sizeof(key), "%s%u", PPM_MAP, i + 1);
        // In channel mode 0 stands for SRC_CH1. In stick mode the signed field holds a source
        // byte, and the cast restores it: -126 becomes 130.
        w.source(key, (uint8_t)(mode == PPM_IN_CHANNEL ? map + (int)SRC_CH1 : map));
    }
    w.blank();
}

void write_trim(Writer &w, unsigned i) {
    const TrimDef &trim = Model.trims[i];
    if (!trim.src) return;
    w.section(SECTION_TRIM, i + 1);
    if (trim.src >= 1 && trim.src <= NUM_STICKS)
        w.text("src", tx_stick_names[trim.src - 1]);
    else
        w.source("src", trim.src);
    w.rows(trim_rows, &trim);
    if (trim.sw) {
        char buf[NAME_LEN];
        // The reader looks this key up with source_by_switch_name, not INPUT_SourceByName, so it
        // needs this form of the name.
        w.text("switch", INPUT_SourceNameAbbrevSwitchReal(buf, sizeof(buf), trim.sw));
    }
    const int8_t *v = trim.value;
    // The list goes by position, so one value other than 0 brings out all six, as in
    // "value=0,0,5,0,0,0".
    if (std::any_of(v, v + NUM_TRIM_ELEMS, [](int8_t x) { return x != 0; }))
        tfp_fprintf(w.file(), "value=%d,%d,%d,%d,%d,%d\n", v[0], v[1], v[2], v[3], v[4], v[5]);
}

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
    // A stopwatch with only a reset switch is still a timer the user set up.
    if (!timer.src && !timer.kind && !timer.resetsrc) return;
    w.section(SECTION_TIMER, i + 1);
    if (timer.kind) w.text("type", TIMER_KindName(timer.kind));
    w.rows(timer_rows, &timer);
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
    // Each alarm has one bit: index 2 is bit value 4 and belongs to the section numbered 3.
    if (Model.telem_alarm_above & (1 << i)) w.number("above", 1);
    w.number("value", Model.telem_alarm_value[i]);
}

void write_datalog(Writer &w) {
    const DatalogConfig &log = Model.datalog;
    w.section(SECTION_DATALOG);
    w.source("switch", log.switch_src);
    w.text("rate", DATALOG_RateString(log.rate));
    for (unsigned item = 0; item < DLOG_NUM_ITEMS; item++) {
        // The key "source" repeats once for each logged item, and the reader adds up the bits.
        // Item 10 is bit 2 of byte 1.
        if (!(log.source_bits[item / 8] & (1 << (item % 8)))) continue;
        char buf[NAME_LEN];
        w.text("source", DATALOG_Source(buf, sizeof(buf), item));
    }
}

void write_safety(Writer &w) {
    w.section(SECTION_SAFETY);
    for (unsigned entry = 0; entry < NUM_SAFETY; entry++) {
        const char *mode = word_of(safety_values, Model.safety[entry]);
        if (!Model.safety[entry] || !mode) continue;
        char buf[NAME_LEN];
        tfp_fprintf(w.file(), "%s=%s\n", entry ? source_name(buf, entry) : SAFETY_AUTO, mode);
    }
}

void write_model(FILE *fh) {
    Writer w(fh);
    write_top(w);
    // The radio section stays ahead of the protocol options: reading the protocol key clears all
    // options, so any read earlier would be lost.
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

} // namespace

int CONFIG_WriteModel(int number) {
    char path[PATH_LEN];
    model_path(path, sizeof(path), number);
    // This slot's file was found unusable when it was read, so it is left as it is rather than
    // replaced by what was loaded in its place.
    if (number == kept_model) return CONFIG_RefuseSave(path);
    return CONFIG_WriteIniFile(path, write_model);
}

int CONFIG_IsModelChanged() {
    return model_crc() != crc32;
}

int CONFIG_SaveModelIfNeeded() {
    int number = CONFIG_GetCurrentModel();
    // Model 0 is the shipped default that resetting a model loads.
    if (number == 0 || !CONFIG_IsModelChanged()) return 1;
    if (!CONFIG_WriteModel(number)) return 0;
    // Renewed only after a successful write, so a failed save still counts as changed and is tried
    // again on the next call.
    crc32 = model_crc();
    return 1;
}
