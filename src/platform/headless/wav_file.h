#pragma once
// The tone capture of the headless front end: a mono 16-bit WAV file that
// grows as samples arrive and appears under its name when closed.
#include <cstdint>

#include "platform/files.h"

struct WavWriter {
    ReplaceFile file;
    uint32_t frames;
};
bool WAV_Open(WavWriter *wav, const char *path);
void WAV_Append(WavWriter *wav, const float *stereo, unsigned frames);
bool WAV_Close(WavWriter *wav);
