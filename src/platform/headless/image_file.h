#pragma once
// Output files of the headless front end, each written beside its final
// name first and renamed into place.
#include <cstdint>
#include <cstdio>

// An 8-bit RGB image, rows top first. false when the file cannot be written.
bool IMAGE_WritePng(const char *path, const uint8_t *rgb, int width, int height);

// A mono 16-bit WAV file that grows as samples arrive.
struct WavWriter {
    FILE *fh;
    uint32_t frames;
    char path[512];
    char tmp[520];
};
bool WAV_Open(WavWriter *wav, const char *path);
void WAV_Append(WavWriter *wav, const float *stereo, unsigned frames);
bool WAV_Close(WavWriter *wav);
