#pragma once
// The tone capture of the headless front end: a mono 16-bit WAV file that
// grows as samples arrive and appears under its name when closed. A FIFO or
// device is written as a stream, its header giving the largest length.
#include <cstdint>

#include "platform/files.h"

// The format's sizes are 32 bits: the RIFF size (36 + the data) caps the data.
constexpr uint32_t WAV_MAX_FRAMES = (UINT32_MAX - 36) / 2;

struct WavWriter {
    ReplaceFile file;
    uint32_t frames;
    uint32_t max_frames; // where the recording stops
    bool full;           // it stopped there: later samples are dropped
};
// max_frames above the format's limit is taken as the limit.
bool WAV_Open(WavWriter *wav, const char *path, uint32_t max_frames = WAV_MAX_FRAMES);
// False once the recording is full.
bool WAV_Append(WavWriter *wav, const float *stereo, unsigned frames);
bool WAV_Close(WavWriter *wav);
