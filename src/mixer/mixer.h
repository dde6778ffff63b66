#pragma once
// The mixer engine: inputs to output channels every 5 ms.
#include <cstdint>

#include "mixer/model.h"

extern int32_t Channels[NUM_OUT_CHANNELS];

void MIXER_Init();
void MIXER_CalcChannels();
// The source values of the current cycle, indexed by source number 0...65.
int32_t *MIXER_GetInputs();
// Output or virtual channel 0...25 through the limit stages selected by the bit set.
int32_t MIXER_GetChannel(unsigned channel, unsigned stages);
