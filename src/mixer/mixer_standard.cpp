#include "mixer/mixer_standard.h"

#include <cstdio>

#include "config/language.h"
#include "controls/inputs.h"
#include "mixer/mixer.h"
#include "platform/clock.h"
#include "platform/notice.h"
#include "protocol/protocol.h"
#include "services/timer.h"

MappedSimpleChannels mapped_std_channels;

namespace {

constexpr uint8_t VIRT1 = NUM_OUT_CHANNELS, VIRT2 = VIRT1 + 1, VIRT3 = VIRT1 + 2,
                  VIRT10 = NUM_CHANNELS - 1;
constexpr unsigned MAX_ROLE_MIXERS = 4;

bool is_replace_mixer(const MixerEntry &m) {
    return INPUT_SourceNumber(m.src) != 0 && m.mux == MUX_REPLACE;
}

const uint8_t *protocol_map() {
    const uint8_t *map = PROTOCOL_ChannelMap(PROTOCOL_Current());
    return map ? map : EATRG;
}

bool is_output(unsigned channel) {
    return channel < NUM_OUT_CHANNELS;
}

// Writes one role's mixers: mixer i (i >= 1) follows position i of the
// role's switch, so that the replace mode lets the current position's
// mixer win; a pitch hold mixer (its switch inverted) stays last. A role
// without a switch or without mixers is left as it is.
int save_switch(unsigned channel, unsigned role, unsigned hold_switch) {
    unsigned first = INPUT_GetFirstSwitch(INPUT_SourceNumber(mapped_std_channels.switches[role]));
    int positions = INPUT_NumSwitchPos(first);
    if (positions < 2) return 0;
    MixerEntry list[MAX_ROLE_MIXERS + 1];
    unsigned read = MIXER_GetMixers(channel, list, MAX_ROLE_MIXERS);
    if (read == 0) return 0;
    bool has_hold = hold_switch && read > 2 && INPUT_IsInverted(list[read - 1].sw);
    MixerEntry hold = list[read - 1];
    if (has_hold) read--;
    list[0].sw = 0;
    for (unsigned i = 1; i < (unsigned)positions; i++) {
        if (read < i + 1) list[i] = list[i - 1];
        list[i].sw = (uint8_t)(first + i);
    }
    unsigned count = (unsigned)positions;
    if (has_hold) {
        list[count] = hold;
        list[count++].sw = INPUT_SetInverted(hold_switch, true);
    }
    int written = MIXER_SetMixers(list, count);
    // The role keeps its mixers as they were; the pilot must know that the
    // switch now chosen is not the one they follow.
    if (!written) {
        fprintf(stderr,
                "standard mixer: the mixers of channel index %u could not be rewritten: the mixer "
                "list is full\n",
                channel);
        NOTICE_Warning(_tr("Standard Mixer"),
                       _tr("The mixer list is full: a switch assignment was not changed."));
    }
    return written;
}

// The last safety switch and value of output channels 1...3.
struct Safety {
    uint8_t sw = 0;
    int16_t value = 0;
};

Safety take_roles_from_map(const uint8_t *map) {
    Safety safety;
    for (uint8_t i = 0; i < 3; i++) {
        if (Model.limits[i].safetysw)
            safety = {Model.limits[i].safetysw, Model.limits[i].safetyval};
        if (map[i] == INP_THROTTLE) mapped_std_channels.throttle = i;
        if (map[i] == INP_AILERON) mapped_std_channels.aile = i;
        if (map[i] == INP_ELEVATOR) mapped_std_channels.elev = i;
    }
    return safety;
}

void move_throttle_mixers() {
    for (MixerEntry &m : Model.mixers) {
        if (INPUT_SourceNumber(m.src) == 0) continue;
        if (m.dest == VIRT10)
            m.src = 0;
        else if (m.mux == MUX_REPLACE && m.src == INP_THROTTLE && is_output(m.dest))
            m.dest = mapped_std_channels.throttle;
    }
}

// The roles of the standard pattern on the current protocol's order, and
// the default switch of each.
void preset_roles() {
    MappedSimpleChannels &m = mapped_std_channels;
    m.aile = VIRT1;
    m.elev = VIRT2;
    const uint8_t *map = protocol_map();
    for (uint8_t i = 0; i < 3; i++) {
        if (map[i] != INP_THROTTLE) continue;
        m.throttle = i;
        break;
    }
    m.rudd = 3;
    m.pitch = VIRT3;
    m.gear = 4;
    m.aux2 = 6;
    const uint8_t switches[SWITCHFUNC_LAST] = {INP_FMOD0,   INP_GEAR0,   INP_MIX0,
                                               INP_AIL_DR0, INP_ELE_DR0, INP_FMOD0};
    for (unsigned i = 0; i < SWITCHFUNC_LAST; i++) m.switches[i] = switches[i];
}

} // namespace

const char *STDMIXER_ModeName(unsigned mode) {
    return mode ? _tr("Standard") : _tr("Advanced");
}

void STDMIXER_Reset() {
    mapped_std_channels = {};
}

void STDMIXER_Preset() {
    if (Model.mixermode != MIXERMODE_STANDARD) return;
    preset_roles();
    STDMIXER_InitSwitches();
    STDMIXER_SaveSwitches();
}

// The roles and switches are set as a standard-mixer model on the current
// protocol would have them, so that a model still on the advanced mixer is
// judged on its own channels (the roles are all zero until a standard-mixer
// model was loaded, or belong to another model's protocol).
int STDMIXER_ValidateTraditionModel() {
    preset_roles();
    STDMIXER_InitSwitches();
    const MappedSimpleChannels &m = mapped_std_channels;
    unsigned pitch = 0, throttle = 0, gyro = 0, cyclic = 0;
    for (const MixerEntry &mixer : Model.mixers) {
        if (!is_replace_mixer(mixer)) continue;
        unsigned d = mixer.dest;
        if (d == VIRT10) return 0;
        if (d == m.pitch)
            pitch++;
        else if (d == m.throttle)
            throttle++;
        else if (d == m.gear || d == m.aux2)
            gyro++;
        else if (d == m.aile || d == m.elev || d == m.rudd)
            cyclic++;
    }
    unsigned swash_outputs = 0;
    for (unsigned ch = 0; ch < NUM_OUT_CHANNELS; ch++) {
        uint8_t kind = Model.templates[ch];
        swash_outputs +=
            kind == MIXERTEMPLATE_CYC1 || kind == MIXERTEMPLATE_CYC2 || kind == MIXERTEMPLATE_CYC3;
    }
    return throttle == 3 && (pitch == 3 || pitch == 4) && gyro >= 3 && cyclic == 9 &&
           swash_outputs == 3;
}

void STDMIXER_SetChannelOrderByProtocol() {
    CLOCK_ResetWatchdog();
    MappedSimpleChannels &m = mapped_std_channels;
    Safety safety = take_roles_from_map(protocol_map());
    Model.limits[m.throttle].safetysw = safety.sw;
    Model.limits[m.throttle].safetyval = safety.value;
    // A map without aileron or elevator among its first three leaves the
    // role on its virtual channel: there is no output limit to clear then.
    for (uint8_t ch : {m.aile, m.elev}) {
        if (!is_output(ch)) continue;
        Model.limits[ch].safetysw = 0;
        Model.limits[ch].safetyval = 0;
    }
    Model.templates[m.throttle] = MIXERTEMPLATE_COMPLEX;
    if (is_output(m.aile)) Model.templates[m.aile] = MIXERTEMPLATE_CYC1;
    if (is_output(m.elev)) Model.templates[m.elev] = MIXERTEMPLATE_CYC2;
    move_throttle_mixers();
    Model.templates[VIRT10] = MIXERTEMPLATE_NONE;
    m.aile = VIRT1;
    m.elev = VIRT2;
    for (unsigned t = 0; t < NUM_TIMERS; t++) {
        if (Model.timers[t].src) Model.timers[t].src = (uint8_t)(SRC_CH1 + m.throttle);
        TIMER_Reset(t);
    }
    MIXER_SetMixers(nullptr, 0); // drops the Virt10 mixers cleared above
    CLOCK_ResetWatchdog();
}

void STDMIXER_InitSwitches() {
    MappedSimpleChannels &m = mapped_std_channels;
    if (Model.limits[m.throttle].safetysw)
        m.switches[SWITCHFUNC_HOLD] =
            (uint8_t)INPUT_SourceNumber(Model.limits[m.throttle].safetysw);
    struct Rule {
        bool (*matches)(unsigned dest);
        unsigned role;
        bool done;
    };
    Rule rules[] = {
        {[](unsigned d) { return d == mapped_std_channels.gear || d == mapped_std_channels.aux2; },
         SWITCHFUNC_GYROSENSE, false},
        {[](unsigned d) { return d == mapped_std_channels.rudd; }, SWITCHFUNC_DREXP_RUD, false},
        {[](unsigned d) { return d == mapped_std_channels.aile; }, SWITCHFUNC_DREXP_AIL, false},
        {[](unsigned d) { return d == mapped_std_channels.elev; }, SWITCHFUNC_DREXP_ELE, false},
        {[](unsigned d) { return d == VIRT3; }, SWITCHFUNC_FLYMODE, false},
    };
    unsigned open = std::size(rules);
    for (const MixerEntry &mixer : Model.mixers) {
        if (!is_replace_mixer(mixer) || !mixer.sw) continue;
        for (Rule &rule : rules) {
            if (rule.done || !rule.matches(mixer.dest)) continue;
            m.switches[rule.role] = mixer.sw;
            rule.done = true;
            open--;
            break;
        }
        if (open == 0) break;
    }
}

void STDMIXER_SaveSwitches() {
    const MappedSimpleChannels &m = mapped_std_channels;
    save_switch(m.gear, SWITCHFUNC_GYROSENSE, 0);
    save_switch(m.aux2, SWITCHFUNC_GYROSENSE, 0);
    save_switch(m.aile, SWITCHFUNC_DREXP_AIL, 0);
    save_switch(m.elev, SWITCHFUNC_DREXP_ELE, 0);
    save_switch(m.rudd, SWITCHFUNC_DREXP_RUD, 0);
    save_switch(m.throttle, SWITCHFUNC_FLYMODE, 0);
    save_switch(m.pitch, SWITCHFUNC_FLYMODE,
                INPUT_GetFirstSwitch(INPUT_SourceNumber(m.switches[SWITCHFUNC_HOLD])));
}
