#pragma once
// Screenshots of the headless front end, written beside their final name
// first and renamed into place.
#include <cstdint>

// An 8-bit RGB image, rows top first. false when the file cannot be written.
bool IMAGE_WritePng(const char *path, const uint8_t *rgb, int width, int height);
