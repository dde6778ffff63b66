/*
 * Holds the one global model record and gives callers default values and indexed access to its
 * parts. Clearing zeroes the whole record and then writes the defaults on top, so a field without
 * a default stays zero. The template and limit accessors check the channel index, while the two
 * array getters hand out pointers straight into the record.
 */
#include "mixer/model.h"

#include <cstring>

ModelRecord Model;

namespace {

constexpr uint8_t DEFAULT_SCALE = 100;
constexpr int8_t DEFAULT_SCALAR = 100;
constexpr uint8_t DEFAULT_SWASHMIX = 60;
constexpr uint16_t DEFAULT_CENTER_PW = 1500;
constexpr uint16_t DEFAULT_DELTA_PW = 400;

} // namespace

void MIXER_ClearModel() {
    // Field by field would leave the padding as it was, and the checksum
    // covers the padding too.
    memset(&Model, 0, sizeof(Model));
    MIXER_ApplyModelDefaults();
}

void MIXER_ApplyModelDefaults() {
    for (auto &mix : Model.swashmix) mix = DEFAULT_SWASHMIX;
    for (auto &m : Model.mixers) {
        m.scalar = DEFAULT_SCALAR;
        m.usetrim = 1;
    }
    for (auto &limit : Model.limits) MIXER_SetDefaultLimit(&limit);
    for (auto &trim : Model.trims) trim.step = 1;
    // Channels count from 0 here, so "not assigned" has to be -1.
    for (auto &map : Model.ppm_map) map = -1;
    Model.centerpw = DEFAULT_CENTER_PW;
    Model.deltapw = DEFAULT_DELTA_PW;
}

MixerEntry *MIXER_GetAllMixers() {
    return Model.mixers;
}

TrimDef *MIXER_GetAllTrims() {
    return Model.trims;
}

uint8_t MIXER_GetTemplate(unsigned channel) {
    return channel < NUM_TEMPLATES ? Model.templates[channel] : MIXERTEMPLATE_NONE;
}

void MIXER_SetTemplate(unsigned channel, uint8_t kind) {
    if (channel < NUM_TEMPLATES) Model.templates[channel] = kind;
}

void MIXER_GetLimit(unsigned channel, ChannelLimit *out) {
    if (channel < NUM_OUT_CHANNELS)
        *out = Model.limits[channel];
    else
        *out = ChannelLimit{};
}

void MIXER_SetLimit(unsigned channel, const ChannelLimit *in) {
    if (channel < NUM_OUT_CHANNELS) Model.limits[channel] = *in;
}

// Writes only the travel and scale fields; flags, safety, failsafe, speed and subtrim keep what
// they held.
void MIXER_SetDefaultLimit(ChannelLimit *limit) {
    limit->max = DEFAULT_TRAVEL;
    limit->min = DEFAULT_TRAVEL;
    limit->scale = DEFAULT_SCALE;
    limit->scale_neg = 0;
}

// Sources count from 1 and channels from 0, so channel 2 gets source 3. The mux and usetrim fields
// are left as they were.
void MIXER_InitMixer(MixerEntry *mixer, unsigned channel) {
    mixer->src = (uint8_t)(channel + 1);
    mixer->dest = (uint8_t)channel;
    mixer->scalar = DEFAULT_SCALAR;
    mixer->offset = 0;
    mixer->sw = 0;
    mixer->curve.type = CURVE_EXPO;
    for (auto &p : mixer->curve.points) p = 0;
}
