#pragma once
// PNG files in tests: reading screenshots back and comparing them with
// golden images under tests/ (a mismatch writes the actual image beside the
// expected one, as NAME.actual.png).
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
// Empty when equal; otherwise what differs (the actual image is kept).
std::string TEST_CompareWithGolden(const std::string &actual_png, const std::string &golden_png);
