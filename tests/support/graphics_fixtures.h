#pragma once
// Small image and font files built in the tests.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct BmpHeader {
    uint32_t compression = 3;
    uint32_t masks[4] = {0xF800, 0x07E0, 0x001F, 0};
    uint16_t planes = 1, bits = 16;
    uint32_t data_offset = 70;
    char signature[2] = {'B', 'M'};
};
constexpr BmpHeader BMP_RGB565 = {};
constexpr BmpHeader BMP_RAW = {.compression = 0, .masks = {0, 0, 0, 0}};
constexpr BmpHeader BMP_ARGB1555 = {.masks = {0x7C00, 0x03E0, 0x001F, 0x8000}};

// A 16-bit BMP with the given header fields and size (written as they stand,
// even when absurd): pixel(x, y) with y counted from the top, rows stored
// bottom first and padded to 4 bytes, |width| x |height| of them (none when
// either is 0 or too large to be meant).
std::string TEST_MakeBmp(BmpHeader header, int32_t width, int32_t height,
                         const std::function<uint16_t(int x, int y)> &pixel);

// A font: height, ranges, and the glyphs of all ranges in order; each glyph
// is given as height rows of '#' (ink) and '.' of its width.
struct FontGlyph {
    std::vector<std::string> rows;
};
std::string TEST_MakeFont(int height, const std::vector<std::pair<uint16_t, uint16_t>> &ranges,
                          const std::vector<FontGlyph> &glyphs);
// The raw font layout for malformed files: height, range entries as they
// stand (the end entry included by the caller), offsets, data.
std::string TEST_RawFont(uint8_t height, const std::vector<std::pair<uint16_t, uint16_t>> &entries,
                         const std::vector<uint32_t> &offsets, const std::string &data);
