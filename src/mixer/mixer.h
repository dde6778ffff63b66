#pragma once
// The mixer engine: every 5 ms, from the tick, the inputs become the 16
// output channels through the model's mixers, curves, trims, swash mixing
// and limits. Values are on the channel scale: 10000 is full travel.
#include <cstdint>

#include "controls/inputs.h"
#include "mixer/model.h"

// Limit stages, as bits of the stages argument; the cycle applies all.
constexpr unsigned APPLY_REVERSE = 1, APPLY_LIMITS = 2, APPLY_SAFETY = 4, APPLY_SUBTRIM = 8,
                   APPLY_SCALAR = 16, APPLY_SPEED = 128, APPLY_ALL = 255;

// The final outputs after limits, rewritten every cycle.
extern int32_t Channels[NUM_OUT_CHANNELS];
// PPM input: filled by the platform's capture (nothing on this target).
extern int32_t ppmChannels[MAX_PPM_IN_CHANNELS];
extern uint8_t ppmSync;

// Evaluation.
void MIXER_Init();
void MIXER_CalcChannels();
void MIXER_UpdateRawInputs();
void MIXER_EvalMixers(int32_t *values);
// previous: the destination's value of the last cycle, or null (no delay
// or beep without it).
void MIXER_ApplyMixer(MixerEntry *mixer, int32_t *values, const int32_t *previous);
int32_t MIXER_CreateCyclicOutput(const int32_t *values, unsigned n);
// limit is ignored (may be null) for a virtual channel; previous: the
// outputs of the last cycle, or null (no speed limit without them).
int32_t MIXER_ApplyLimits(unsigned channel, const ChannelLimit *limit, const int32_t *values,
                          const int32_t *previous, unsigned stages);
int32_t MIXER_GetChannel(unsigned channel, unsigned stages);
int32_t MIXER_GetSourceVal(unsigned source, unsigned stages);
bool MIXER_SourceAsBoolean(unsigned src);
// The value of every source number 0...65 as the last cycle left it.
int32_t *MIXER_GetInputs();
// Refreshes values[1...31] (indexed by input number) where the input moved
// by more than threshold; true when any did.
bool MIXER_GetCachedInputs(int32_t *values, int32_t threshold);
// The stick-mode mapping between physical sticks and stick functions; it
// is its own inverse. Anything but inputs 1...4 maps to itself.
unsigned MIXER_MapChannel(unsigned input);
// Plays the tone a beep mixer asked for in the tick; called by the main
// loop, since the tick must not start sound.
void MIXER_PlayPendingBeep();

// The mixer list.
// Copies the used mixers of one channel index, at most max; returns how many.
unsigned MIXER_GetMixers(unsigned channel, MixerEntry *out, unsigned max);
// Replaces the mixers of list[0]'s channel by the count given (0: only
// compacts and reorders). Returns 0, changing nothing, when they do not fit.
int MIXER_SetMixers(const MixerEntry *list, unsigned count);
// To be called after editing one of the model's mixer slots in place (its
// curve, scale, offset ...; anything but a slot is ignored): the tick then
// works out what depends only on the slot once, here, instead of every
// cycle until the list is next published.
void MIXER_MixerChanged(const MixerEntry *mixer);

// Names, translated.
const char *MIXER_TemplateName(unsigned kind);
const char *MIXER_SwashType(unsigned type);
