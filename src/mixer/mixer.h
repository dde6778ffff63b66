#pragma once
// The mixer engine: inputs to output channels every 5 ms.
#include <cstdint>

#include "mixer/model.h"

extern int32_t Channels[NUM_OUT_CHANNELS];

void MIXER_Init();
void MIXER_CalcChannels();
