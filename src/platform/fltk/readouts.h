#pragma once
// The window's read-outs: inputs 1...31, then output channels 1...12.
#include <cstddef>
#include <cstdint>

#include "platform/channels.h"

enum { NUM_READOUT_CHANNELS = 12, NUM_READOUTS = NUM_INPUTS + NUM_READOUT_CHANNELS };

void READOUT_Label(int n, char *buf, size_t len);
void READOUT_Value(int n, char *buf, size_t len);
// The value behind read-out n (10000 = 100 %), and its text: the percentage
// with two decimals, right-aligned in six characters before the sign.
int32_t READOUT_Raw(int n);
void READOUT_Format(int32_t value, char *buf, size_t len);
