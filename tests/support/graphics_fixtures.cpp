/*
 * Builds BMP and font files in memory as byte strings, low byte first. The font builder works out
 * the offsets and column bytes from drawn glyphs and leaves the layout to the raw builder, which
 * writes what it is given unchecked, so that tests can also make malformed files.
 */
#include "support/graphics_fixtures.h"

#include <cstdlib>

namespace {

void put16(std::string &s, uint32_t v) {
    s += (char)(v & 0xFF);
    s += (char)((v >> 8) & 0xFF);
}
void put24(std::string &s, uint32_t v) {
    put16(s, v & 0xFFFF);
    s += (char)((v >> 16) & 0xFF);
}
void put32(std::string &s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

} // namespace

std::string TEST_MakeBmp(BmpHeader header, int32_t width, int32_t height,
                         const std::function<uint16_t(int x, int y)> &pixel) {
    std::string s;
    s += header.signature[0];
    s += header.signature[1];
    put32(s, 0);
    put32(s, 0);
    put32(s, header.data_offset);
    // The size of this header: 40 bytes of fixed fields and 16 of masks. With the 14 bytes before
    // it that makes 70, the default data_offset.
    put32(s, 56);
    put32(s, (uint32_t)width);
    put32(s, (uint32_t)height);
    put16(s, header.planes);
    put16(s, header.bits);
    put32(s, header.compression);
    put32(s, 0);
    put32(s, 0);
    put32(s, 0);
    put32(s, 0);
    put32(s, 0);
    for (uint32_t m : header.masks) put32(s, m);
    // A larger data_offset is padded with zeros; a smaller one stands in the header, but the
    // pixels still follow the masks.
    s.resize(header.data_offset < s.size() ? s.size() : header.data_offset, '\0');
    int w = std::abs(width), h = std::abs(height);
    if (w == 0 || h == 0 || w > 4096 || h > 4096) return s;
    for (int y = h - 1; y >= 0; y--) {
        for (int x = 0; x < w; x++) put16(s, pixel(x, y));
        // Pads an odd row to 4 bytes: 3 pixels take 6 bytes and become 8.
        if (w % 2) put16(s, 0);
    }
    return s;
}

std::string TEST_RawFont(uint8_t height, const std::vector<std::pair<uint16_t, uint16_t>> &entries,
                         const std::vector<uint32_t> &offsets, const std::string &data) {
    std::string s(1, (char)height);
    for (auto [first, last] : entries) {
        put16(s, first);
        put16(s, last);
    }
    for (uint32_t o : offsets) put24(s, o);
    return s + data;
}

std::string TEST_MakeFont(int height, const std::vector<std::pair<uint16_t, uint16_t>> &ranges,
                          const std::vector<FontGlyph> &glyphs) {
    int bytes = (height - 1) / 8 + 1;
    std::string data;
    std::vector<uint32_t> offsets;
    // Offsets count from the start of the file, so the tables come first: one range and two
    // glyphs, each with an end entry, give 1 + 8 + 9 = 18.
    uint32_t at = 1 + 4 * ((uint32_t)ranges.size() + 1) + 3 * ((uint32_t)glyphs.size() + 1);
    for (const FontGlyph &g : glyphs) {
        offsets.push_back(at + (uint32_t)data.size());
        size_t width = g.rows.empty() ? 0 : g.rows[0].size();
        for (size_t x = 0; x < width; x++) {
            std::string column((size_t)bytes, '\0');
            // Glyphs are stored by column, top row in the lowest bit: row 10 is bit 2 of byte 1.
            // No row may be shorter than the first.
            for (size_t y = 0; y < g.rows.size(); y++)
                if (g.rows[y][x] == '#') column[y / 8] = (char)(column[y / 8] | (1 << (y % 8)));
            data += column;
        }
    }
    // One more offset marks where the last glyph ends.
    offsets.push_back(at + (uint32_t)data.size());
    std::vector<std::pair<uint16_t, uint16_t>> entries = ranges;
    entries.push_back({0, 0});
    return TEST_RawFont((uint8_t)height, entries, offsets, data);
}
