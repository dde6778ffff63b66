#pragma once
// PNG files in tests: reading screenshots back and comparing them with
// golden images under tests/. A mismatch writes the actual image beside the
// expected one, as NAME.actual.png, and when the sizes agree a difference
// image, NAME.diff.png (differing pixels red on a dimmed copy of the
// expected image). With ZUVE_UPDATE_GOLDEN=1 in the environment the actual
// image replaces the expected one instead (scripts/update-golden).
#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // rows top first
    const uint8_t *at(int x, int y) const {
        return &rgb[((size_t)y * (size_t)width + (size_t)x) * 3];
    }
};

bool TEST_ReadPng(const std::string &path, RgbImage *image);
bool TEST_WritePng(const std::string &path, const RgbImage &image);
// Empty when equal; otherwise what differs and the files written.
std::string TEST_CompareWithGolden(const std::string &actual_png, const std::string &golden_png);
