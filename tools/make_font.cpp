// Renders a TrueType font into the firmware's bitmap font format (.fon):
// hinted monochrome glyphs of one pixel size, stored column by column.
//
//   make_font FONT.ttf PIXEL_SIZE OUT.fon
//
// Every glyph cell is the font's line height tall with the baseline at the
// ascender; its width is the advance less the spacing pixel the firmware
// adds after each character, widened where ink reaches further.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Range {
    uint16_t first, last;
};

// Latin, Latin-1, Cyrillic (with the Ukrainian ghe), and the dashes, quotes
// and ellipsis that translations use.
constexpr Range RANGES[] = {
    {0x0020, 0x007E}, {0x00A0, 0x00FF}, {0x0400, 0x045F}, {0x0490, 0x0491}, {0x2013, 0x2026},
};
constexpr size_t GLYPH_LIMIT = 80; // bytes the firmware reads of one glyph

struct Glyph {
    std::vector<uint8_t> columns;
};

[[noreturn]] void fail(const std::string &what) {
    fprintf(stderr, "make_font: %s\n", what.c_str());
    exit(1);
}

bool ink(const FT_Bitmap &bm, int x, int y) {
    const uint8_t *row = bm.buffer + y * bm.pitch;
    return row[x / 8] & (0x80 >> (x % 8));
}

Glyph render(FT_Face face, uint32_t code, int height, int ascender, int *clipped) {
    Glyph g;
    if (FT_Get_Char_Index(face, code) == 0) fail("no glyph for U+" + std::to_string(code));
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
        fail("cannot render U+" + std::to_string(code));
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap &bm = slot->bitmap;
    int advance = (int)((slot->advance.x + 32) >> 6);
    int left = std::max(0, slot->bitmap_left);
    int width = std::max({advance - 1, left + (int)bm.width, 1});
    int bytes = (height + 7) / 8;
    g.columns.assign((size_t)width * bytes, 0);
    int top = ascender - slot->bitmap_top; // cell row of the bitmap's first row
    for (int y = 0; y < (int)bm.rows; y++) {
        for (int x = 0; x < (int)bm.width; x++) {
            if (!ink(bm, x, y)) continue;
            int row = top + y;
            if (row < 0 || row >= height) {
                (*clipped)++;
                continue;
            }
            g.columns[(size_t)(left + x) * bytes + row / 8] |= (uint8_t)(1 << (row % 8));
        }
    }
    return g;
}

void put16(std::vector<uint8_t> &out, unsigned v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void put24(std::vector<uint8_t> &out, size_t v) {
    if (v >= (1u << 24)) fail("font too large for 24-bit offsets");
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
    out.push_back((v >> 16) & 0xFF);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        fputs("usage: make_font FONT.ttf PIXEL_SIZE OUT.fon\n", stderr);
        return 2;
    }
    int pixels = atoi(argv[2]);
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib)) fail("cannot start FreeType");
    if (FT_New_Face(lib, argv[1], 0, &face)) fail(std::string("cannot open ") + argv[1]);
    if (pixels <= 0 || FT_Set_Pixel_Sizes(face, 0, pixels)) fail("bad pixel size");
    int ascender = (int)(face->size->metrics.ascender >> 6);
    int height = ascender - (int)(face->size->metrics.descender >> 6);
    if (height < 1 || height > 255) fail("bad line height");

    std::vector<Glyph> glyphs;
    int clipped = 0;
    for (const Range &r : RANGES)
        for (uint32_t c = r.first; c <= r.last; c++)
            glyphs.push_back(render(face, c, height, ascender, &clipped));

    std::vector<uint8_t> out;
    out.push_back((uint8_t)height);
    for (const Range &r : RANGES) {
        put16(out, r.first);
        put16(out, r.last);
    }
    put16(out, 0);
    put16(out, 0);
    size_t offset = out.size() + 3 * (glyphs.size() + 1);
    size_t widest = 0;
    for (const Glyph &g : glyphs) {
        put24(out, offset);
        offset += g.columns.size();
        widest = std::max(widest, g.columns.size());
    }
    put24(out, offset);
    for (const Glyph &g : glyphs) out.insert(out.end(), g.columns.begin(), g.columns.end());

    std::ofstream(argv[3], std::ios::binary).write((const char *)out.data(), (long)out.size());
    printf("%s: height %d, %zu glyphs, %zu bytes, %d ink pixels outside the cell%s\n", argv[3],
           height, glyphs.size(), out.size(), clipped,
           widest > GLYPH_LIMIT ? ", some glyphs wider than the firmware draws" : "");
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
