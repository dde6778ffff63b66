#pragma once
// The mixer engine: inputs to output channels every 5 ms.
#include <cstdint>

#include "controls/inputs.h"
#include "mixer/model.h"

extern int32_t Channels[NUM_OUT_CHANNELS];

void MIXER_Init();
void MIXER_CalcChannels();
// The value of every source number 0...65 as the last cycle left it.
int32_t *MIXER_GetInputs();
// The stick-mode mapping between physical sticks and stick functions; it
// is its own inverse. Anything but inputs 1...4 maps to itself.
unsigned MIXER_MapChannel(unsigned input);
