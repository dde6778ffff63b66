#pragma once
// Trims: small corrections moved by pairs of keys, with tones that tell
// the distance from centre; a trim slot can also act as a switch.
#include <cstdint>

#include "mixer/model.h"

// Steps 191...194 turn a trim into a switch.
constexpr uint8_t TRIM_ONOFF = 191, TRIM_TOGGLE = 192, TRIM_MOMENTARY = 193, TRIM_3POS = 194;
constexpr uint8_t TRIM_MAX_STEP = 190;

// The value of trim i (0...9) that its switch selects now.
int8_t &MIXER_GetTrim(unsigned i);
// That value on the channel scale.
int32_t MIXER_GetTrimValue(unsigned i);
// The trim the mixer adds to a source number: the first slot that trims
// it, 0 when none does.
int32_t MIXER_GetSourceTrim(unsigned source);
bool MIXER_SourceHasTrim(unsigned source);
// MIXER_GetSourceTrim of every source number 0...65 at once, for one pass
// over the slots instead of one a lookup: what a mixer cycle uses.
struct SourceTrims {
    int32_t value[NUM_TRIMS + 1]; // of each slot; the last, 0, trims nothing
    const uint8_t *slot;          // by source number: its slot, or NUM_TRIMS
    int32_t of(unsigned source) const { return value[slot[source]]; }
};
void MIXER_GetSourceTrims(SourceTrims *trims);
// Listens to every key the trims name; call whenever the trims change.
void MIXER_RegisterTrimButtons();
// The trim keys' event handler; always consumes the event.
unsigned MIXER_UpdateTrim(uint32_t buttons, uint8_t flags, void *data);
