/*
 * Checks the LCD drawing functions by drawing on a virtual target and comparing the pixels with
 * what is expected. Shapes come from one table of text masks, which one test uses for exact pixels
 * and another for the area reported as changed. Image tests write BMP files into a temporary
 * directory, draw them and compare the whole screen with a formula for each pixel; they run once
 * read from the file and once from the decoded-image cache. Each test starts from a screen of one
 * known colour, so a stray pixel shows as well as a missing one.
 */
#include "graphics/lcd_gfx.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>

#include "graphics/usb_logo.h"
#include "platform/lcd.h"
#include "support/files.h"
#include "support/graphics_fixtures.h"
#include "support/screen.h"
#include "support/virtual_target.h"
#include <sys/stat.h>
#include <time.h>

namespace {

// SENTINEL is neither black nor white, so a pixel drawn black can be told from one never touched.
// PAPER is black and could not show that.
constexpr uint16_t PAPER = 0x0000, INK = 0xFFFF, SENTINEL = 0x1234;

class LcdGfx : public testing::Test {
protected:
    void SetUp() override {
        TEST_InstallVirtualTarget();
        TEST_FillScreen(PAPER);
    }
};

// ---- shapes, as masks of the pixels they set ----

struct ShapeCase {
    const char *name;
    std::function<void()> draw;
    int x, y; // top-left of the mask
    // One string for each row, with '#' where INK is expected. There must be at least one row and
    // all must be equally long, because the width is taken from the first.
    std::vector<std::string> mask;
};

int ink_in(const std::vector<std::string> &mask) {
    int n = 0;
    for (const std::string &row : mask)
        for (char c : row) n += c == '#';
    return n;
}

// The masks also fix what happens at the edges. A dashed line of length 10 and spacing 2 sets its
// pixels 2, 3, 6 and 7. Started at x = -3, these fall on -1, 0, 3 and 4, which gives "#..##..":
// the pattern counts from the line's own start, not from the screen edge. Boxes without width or
// height and negative sizes must draw nothing.
const ShapeCase SHAPES[] = {
    {"dashed line starts with a gap",
     [] { LCD_DrawDashedHLine(0, 0, 10, 2, INK); },
     0,
     0,
     {"..##..##.."}},
    {"dashed vertical line",
     [] { LCD_DrawDashedVLine(0, 0, 6, 1, INK); },
     0,
     0,
     {".", "#", ".", "#", ".", "#"}},
    {"dashed line with spacing 0 is solid",
     [] { LCD_DrawDashedHLine(0, 0, 5, 0, INK); },
     0,
     0,
     {"#####"}},
    {"dashed line off the left edge keeps its phase",
     [] { LCD_DrawDashedHLine(-3, 0, 10, 2, INK); },
     0,
     0,
     {"#..##.."}},
    {"line", [] { LCD_DrawLine(0, 0, 4, 2, INK); }, 0, 0, {"##...", "..##.", "....#"}},
    {"steep line",
     [] { LCD_DrawLine(2, 4, 0, 0, INK); },
     0,
     0,
     {"#..", "#..", ".#.", ".#.", "..#"}},
    {"line from off the top-left", [] { LCD_DrawLine(-2, -1, 2, 1, INK); }, 0, 0, {"##.", "..#"}},
    {"line from far off the screen",
     [] { LCD_DrawLine(-1000000, -1000000, 3, 3, INK); },
     0,
     0,
     {"#...", ".#..", "..#.", "...#"}},
    {"rectangle",
     [] { LCD_DrawRect(1, 1, 4, 3, INK); },
     0,
     0,
     {"......", ".####.", ".#..#.", ".####.", "......"}},
    {"rectangle of no width", [] { LCD_DrawRect(1, 1, 0, 3, INK); }, 0, 0, {"...", "..."}},
    {"filled rectangle off the top-left",
     [] { LCD_FillRect(-2, -1, 4, 3, INK); },
     0,
     0,
     {"##.", "##.", "..."}},
    {"filled rectangle of negative height", [] { LCD_FillRect(0, 0, 4, -3, INK); }, 0, 0, {"...."}},
    {"line off the right edge",
     [] { LCD_DrawFastHLine(LCD_WIDTH - 2, 0, 5, INK); },
     LCD_WIDTH - 3,
     0,
     {".##"}},
    {"circle of radius 0", [] { LCD_DrawCircle(2, 2, 0, INK); }, 1, 1, {"...", ".#.", "..."}},
    {"circle",
     [] { LCD_DrawCircle(2, 2, 2, INK); },
     0,
     0,
     {".###.", "#...#", "#...#", "#...#", ".###."}},
    {"circle around the origin",
     [] { LCD_DrawCircle(0, 0, 3, INK); },
     0,
     0,
     {"...#", "...#", "..#.", "##.."}},
    {"filled circle",
     [] { LCD_FillCircle(2, 2, 2, INK); },
     0,
     0,
     {".###.", "#####", "#####", "#####", ".###."}},
    {"rounded rectangle",
     [] { LCD_DrawRoundRect(0, 0, 7, 6, 2, INK); },
     0,
     0,
     {".#####.", "#.....#", "#.....#", "#.....#", "#.....#", ".#####."}},
    {"rounded rectangle with a radius over half the box",
     [] { LCD_DrawRoundRect(0, 0, 6, 4, 10, INK); },
     0,
     0,
     {".####.", "#....#", "#....#", ".####."}},
    {"filled rounded rectangle with a radius over half the box",
     [] { LCD_FillRoundRect(0, 0, 6, 4, 10, INK); },
     0,
     0,
     {".####.", "######", "######", ".####."}},
    {"rounded rectangle of no height",
     [] { LCD_FillRoundRect(0, 0, 6, 0, 2, INK); },
     0,
     0,
     {"......"}},
    {"triangle on one row",
     [] { LCD_FillTriangle(3, 1, 0, 1, 5, 1, INK); },
     0,
     0,
     {"......", "######", "......"}},
    {"filled triangle",
     [] { LCD_FillTriangle(0, 0, 4, 0, 0, 4, INK); },
     0,
     0,
     {"#####", "####.", "###..", "##...", "#...."}},
    {"filled triangle off the left edge",
     [] { LCD_FillTriangle(-2, 0, 2, 0, -2, 4, INK); },
     0,
     0,
     {"###", "##.", "#..", "...", "..."}},
    {"triangle outline",
     [] { LCD_DrawTriangle(0, 0, 4, 0, 0, 4, INK); },
     0,
     0,
     {"#####", "#..#.", "#.#..", "##...", "#...."}},
};

TEST_F(LcdGfx, ShapesSetExactlyTheirPixels) {
    for (const ShapeCase &c : SHAPES) {
        SCOPED_TRACE(c.name);
        TEST_FillScreen(PAPER);
        c.draw();
        int rows = (int)c.mask.size(), cols = (int)c.mask[0].size();
        // The mask is compared first, then the pixels that differ from PAPER are counted over the
        // whole screen. For "rectangle" both counts must be 10; a higher one means that something
        // was drawn beyond the mask or in another colour.
        EXPECT_EQ(TEST_Mask(c.x, c.y, cols, rows, INK), c.mask);
        EXPECT_EQ(TEST_CountOther(PAPER), ink_in(c.mask)) << "pixels outside the mask";
    }
}

// What a shape draws is within the area the next update shows: else the
// window would keep the old pixels there.
TEST_F(LcdGfx, ShapesAreShownWhereTheyDrew) {
    for (const ShapeCase &c : SHAPES) {
        SCOPED_TRACE(c.name);
        // Repainted for each case, because a pixel the shape before had already set would not
        // change again and so could not be caught.
        TEST_FillScreen(PAPER);
        EXPECT_EQ(TEST_ChangedOutsideShown(c.draw), 0);
    }
    // The screen is not repainted between these three, so the rows are copied on a screen that
    // already holds the line and the circle.
    EXPECT_EQ(TEST_ChangedOutsideShown([] { LCD_DrawLine(479, 0, 0, 271, INK); }), 0);
    EXPECT_EQ(TEST_ChangedOutsideShown([] { LCD_DrawCircle(300, 200, 40, PAPER ^ 0xFFFF); }), 0);
    EXPECT_EQ(TEST_ChangedOutsideShown([] { LCD_CopyRows(100, 50, 160, 20, 60); }), 0);
}

TEST_F(LcdGfx, HugeShapesFinishAndDrawOnlyWhatIsOnScreen) {
    // The outline passes more than a million pixels away, so none of it is visible. The filled
    // circle would cover the screen by geometry, yet the test expects nothing: a radius of 70000
    // is not drawn at all.
    LCD_DrawCircle(0, 0, 1 << 20, INK);
    LCD_FillCircle(0, 0, 70000, INK);
    EXPECT_EQ(TEST_CountOther(PAPER), 0);
    // The ends are 4000000000 apart, more than a signed 32-bit number holds, so this fails if the
    // difference is taken in int. Row 10 must be set over its whole width and nothing else.
    LCD_DrawLine(-2000000000, 10, 2000000000, 10, INK);
    EXPECT_EQ(TEST_CountOther(PAPER), LCD_WIDTH);
    TEST_FillScreen(PAPER);
    // The top edge is 4000000000 wide and the tip lies equally far below. At row 0, halfway down,
    // the triangle still reaches about 1000000000 to each side, so every pixel of the screen is
    // inside.
    LCD_FillTriangle(-2000000000, -2000000000, 2000000000, -2000000000, 0, 2000000000, INK);
    EXPECT_EQ(TEST_CountOther(PAPER), LCD_WIDTH * LCD_HEIGHT);
}

TEST_F(LcdGfx, ClearFillsTheScreen) {
    // The colour differs from the PAPER that SetUp leaves, so a pixel that was skipped would be
    // counted.
    LCD_Clear(0xF800);
    EXPECT_EQ(TEST_CountOther(0xF800), 0);
}

TEST_F(LcdGfx, UsbLogoIsWhiteOnBlackInItsBox) {
    // The data starts with six bytes: width, height and length, each with the high byte first.
    int w = (usb_logo[0] << 8) | usb_logo[1], h = (usb_logo[2] << 8) | usb_logo[3];
    int length = (usb_logo[4] << 8) | usb_logo[5];
    ASSERT_EQ(w, 300);
    ASSERT_EQ(h, 134);
    ASSERT_EQ(length, 622);
    ASSERT_EQ(sizeof(usb_logo), 6u + (size_t)length);
    int pixels = 0;
    // The low seven bits of each data byte are a number of pixels. Together they must give 300 *
    // 134 = 40200, or the picture would end short of its box or run past it.
    for (int i = 0; i < length; i++) pixels += usb_logo[6 + i] & 0x7F;
    EXPECT_EQ(pixels, w * h);

    TEST_FillScreen(SENTINEL);
    LCD_DrawUSBLogo(LCD_WIDTH, LCD_HEIGHT);
    int white = 0;
    for (int y = 0; y < LCD_HEIGHT; y++)
        for (int x = 0; x < LCD_WIDTH; x++) {
            // The logo is centred: (480 - 300) / 2 = 90 from the left and (272 - 134) / 2 = 69
            // from the top.
            bool inside = x >= 90 && x < 390 && y >= 69 && y < 69 + 134;
            if (!inside) {
                ASSERT_TRUE(TEST_PixelIs(x, y, SENTINEL)) << x << "," << y;
                continue;
            }
            ASSERT_TRUE(TEST_PixelIs(x, y, 0) || TEST_PixelIs(x, y, 0xFFFF)) << x << "," << y;
            white += TEST_PixelIs(x, y, 0xFFFF);
        }
    // An all-black box would pass the checks above, so a good number of white pixels is required
    // too.
    EXPECT_GT(white, 1000);
}

// ---- BMP images ----

uint16_t pattern(int x, int y) {
    // Neighbours differ, by 37 along a row and 1021 down a column before the mask, so a picture
    // that is shifted or has its rows mixed up does not match. Bit 15 is always clear: as ARGB1555
    // a pixel is transparent until a test sets 0x8000.
    return (uint16_t)((x * 37 + y * 1021 + 5) & 0x7FFF);
}

// As the screen shows an ARGB1555 pixel.
uint16_t argb_to_screen(uint16_t p) {
    // Red and green move up one bit to their RGB565 places and blue stays. The alpha bit drops
    // out, and bit 5, the lowest of the six green bits, is left at 0.
    return (uint16_t)(((p & 0x7FE0) << 1) | (p & 0x1F));
}

// Every image case runs twice: with files just written, which are read as
// they are drawn, and with files last changed an hour ago, which are drawn
// from the decoded-image cache. Both must give the same pixels.
class LcdImage : public LcdGfx, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        LcdGfx::SetUp();
        // Emptied so that no image kept from an earlier test can stand in for a file of this one.
        LCD_ImageCacheReset();
        TEST_FillScreen(SENTINEL);
    }
    // Files are looked at once a millisecond: each one written is drawn
    // from the next.
    std::string write(const std::string &name, const std::string &bytes) {
        dir.write(name, bytes);
        // Ageing has to follow the write, which sets the modification time to now.
        if (GetParam()) age(name, 3600);
        TEST_Advance(1);
        return dir.file(name);
    }
    // Sets the file's modification time the given seconds into the past.
    void age(const std::string &name, int seconds) {
        // Entry 0 is the access time and entry 1 the modification time; both are set. A failed
        // ASSERT leaves only this function, and the calling test goes on.
        timespec times[2];
        clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= seconds;
        times[1] = times[0];
        ASSERT_EQ(utimensat(AT_FDCWD, dir.file(name).c_str(), times, 0), 0);
    }
    // Every screen pixel of the rectangle shows expected(column, row); every
    // other pixel is untouched.
    void expect_drawn(int x, int y, int w, int h,
                      const std::function<uint16_t(int, int)> &expected) {
        // The whole screen is visited, so one call checks both the picture and everything around
        // it. With w and h of 0 no pixel is inside and the screen must be untouched. The first
        // wrong pixel ends the check, which spares the log thousands of lines.
        for (int sy = 0; sy < LCD_HEIGHT; sy++)
            for (int sx = 0; sx < LCD_WIDTH; sx++) {
                bool inside = sx >= x && sx < x + w && sy >= y && sy < y + h;
                uint16_t want = inside ? expected(sx - x, sy - y) : SENTINEL;
                ASSERT_TRUE(TEST_PixelIs(sx, sy, want)) << "at " << sx << "," << sy;
            }
    }
    TempDir dir;
};

TEST_P(LcdImage, WholeImageCoversExactlyItsBox) {
    std::string path = write("a.bmp", TEST_MakeBmp(BMP_RGB565, 100, 50, pattern));
    LCD_DrawImageFromFile(10, 10, path.c_str());
    expect_drawn(10, 10, 100, 50, pattern);
}

TEST_P(LcdImage, WindowOutsideTheImageDrawsNothing) {
    std::string path = write("a.bmp", TEST_MakeBmp(BMP_RGB565, 100, 50, pattern));
    // Each window leaves the 100 x 50 image in one way: the first ends at column 60 + 50 = 110,
    // the second at row 41 + 10 = 51, the third starts at column -1. None may be drawn even in
    // part.
    LCD_DrawWindowedImageFromFile(10, 10, path.c_str(), 50, -1, 60, 0);
    LCD_DrawWindowedImageFromFile(10, 10, path.c_str(), -1, 10, 0, 41);
    LCD_DrawWindowedImageFromFile(10, 10, path.c_str(), 10, 10, -1, 0);
    expect_drawn(0, 0, 0, 0, pattern);
}

TEST_P(LcdImage, WindowOfEachFormatAndWidth) {
    struct Case {
        const char *name;
        BmpHeader header;
        int width, height;
    };
    // The odd widths test the padding of rows to a multiple of 4 bytes: 7 pixels take 14 bytes and
    // are stored in 16, so a reader that ignores this slips by a pixel with each row.
    const Case cases[] = {
        {"bit fields", BMP_RGB565, 33, 9}, {"raw", BMP_RAW, 33, 9},
        {"odd width", BMP_RGB565, 7, 5},   {"odd width raw", BMP_RAW, 5, 3},
        {"ARGB1555", BMP_ARGB1555, 33, 9}, {"ARGB1555 odd width", BMP_ARGB1555, 7, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The alpha mask in the header tells the formats apart. With it, bit 15 is set in every
        // source pixel so that all are opaque, and the expected colours go through argb_to_screen.
        bool argb = c.header.masks[3] == 0x8000;
        auto source = [argb](int x, int y) {
            return (uint16_t)(argb ? pattern(x, y) | 0x8000 : pattern(x, y));
        };
        auto shown = [argb](int x, int y) {
            return argb ? argb_to_screen(pattern(x, y) | 0x8000) : pattern(x, y);
        };
        // Every case reuses the name, so an image kept from the case before would show as wrong
        // pixels.
        std::string path = write("w.bmp", TEST_MakeBmp(c.header, c.width, c.height, source));
        TEST_FillScreen(SENTINEL);
        LCD_DrawImageFromFile(3, 4, path.c_str());
        expect_drawn(3, 4, c.width, c.height, shown);
        TEST_FillScreen(SENTINEL);
        // Starting at column 2 and row 1, this leaves out two columns on the left, one on the
        // right and one row above and below. Of 33 x 9 pixels, 30 x 7 are drawn, so all four
        // limits of the window are tested.
        int w = c.width - 3, h = c.height - 2;
        LCD_DrawWindowedImageFromFile(20, 30, path.c_str(), w, h, 2, 1);
        expect_drawn(20, 30, w, h, [&](int x, int y) { return shown(x + 2, y + 1); });
    }
}

TEST_P(LcdImage, ArgbPixelsKeepTheirPlaceAroundTransparentOnes) {
    // Holes in every arrangement: at row starts and ends, runs, whole rows.
    auto opaque = [](int x, int y) {
        // Row 4 is all transparent and row 6 all opaque. In the others about one pixel in five
        // stands out: rows 3 and 7 are mostly holes with single opaque pixels, the rest mostly
        // opaque with single holes, such as columns 0, 5 and 10 in row 0.
        if (y == 4) return false;
        if (y == 6) return true;
        return ((x * 7 + y * 13) % 5 == 0) == (y % 4 == 3);
    };
    auto source = [&](int x, int y) {
        // Transparent pixels keep their colour bits, so one drawn by mistake shows a colour and
        // not the sentinel.
        return (uint16_t)(opaque(x, y) ? pattern(x, y) | 0x8000 : pattern(x, y) & 0x7FFF);
    };
    std::string path = write("t.bmp", TEST_MakeBmp(BMP_ARGB1555, 13, 9, source));
    LCD_DrawImageFromFile(5, 6, path.c_str());
    expect_drawn(5, 6, 13, 9, [&](int x, int y) {
        return opaque(x, y) ? argb_to_screen(pattern(x, y) | 0x8000) : SENTINEL;
    });
    TEST_FillScreen(SENTINEL);
    // Covers image rows 2 to 7 and so includes both the empty and the full row, now starting in
    // the middle of each.
    LCD_DrawWindowedImageFromFile(0, 0, path.c_str(), 9, 6, 3, 2);
    expect_drawn(0, 0, 9, 6, [&](int x, int y) {
        return opaque(x + 3, y + 2) ? argb_to_screen(pattern(x + 3, y + 2) | 0x8000) : SENTINEL;
    });
}

TEST_P(LcdImage, ArgbWhiteLosesTheLowestGreenBit) {
    std::string path = write("w.bmp", TEST_MakeBmp(BMP_ARGB1555, 2, 1, [](int x, int) {
                                 return (uint16_t)(x ? 0x7FFF : 0xFFFF);
                             }));
    LCD_DrawImageFromFile(0, 0, path.c_str());
    // 0xFFFF gives (0x7FE0 << 1) | 0x1F = 0xFFDF, one green step short of full white. The second
    // pixel has the same colour bits without alpha and must not be drawn.
    EXPECT_TRUE(TEST_PixelIs(0, 0, 0xFFDF));
    EXPECT_TRUE(TEST_PixelIs(1, 0, SENTINEL));
}

TEST_P(LcdImage, BadHeadersAreRefused) {
    // Each case changes one property of a valid header, so that a refusal can be traced to it.
    auto header = [](auto change) {
        BmpHeader s = BMP_RGB565;
        change(s);
        return s;
    };
    struct Case {
        const char *name;
        BmpHeader header;
        int32_t width, height;
    };
    const Case cases[] = {
        {"signature", header([](BmpHeader &s) { s.signature[1] = 'X'; }), 8, 8},
        {"two planes", header([](BmpHeader &s) { s.planes = 2; }), 8, 8},
        {"24 bits", header([](BmpHeader &s) { s.bits = 24; }), 8, 8},
        {"run-length compression", header([](BmpHeader &s) { s.compression = 1; }), 8, 8},
        {"ARGB masks without alpha",
         header([](BmpHeader &s) { s.masks[0] = 0x7C00, s.masks[1] = 0x03E0, s.masks[3] = 0; }), 8,
         8},
        {"other blue mask", header([](BmpHeader &s) { s.masks[2] = 0x001E; }), 8, 8},
        {"zero width", BMP_RGB565, 0, 8},
        {"zero height", BMP_RGB565, 8, 0},
        {"negative width", BMP_RGB565, -8, 8},
        {"rows top-down", BMP_RGB565, 8, -8},
        {"huge width", BMP_RGB565, 0x7FFFFFFF, 8},
        {"huge height", BMP_RGB565, 8, 70000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = write("bad.bmp", TEST_MakeBmp(c.header, c.width, c.height, pattern));
        LCD_DrawImageFromFile(0, 0, path.c_str());
        // Unlike a missing file, a bad one leaves no black box even when a size is given.
        LCD_DrawWindowedImageFromFile(0, 0, path.c_str(), 4, 4, 0, 0);
        EXPECT_EQ(TEST_CountOther(SENTINEL), 0);
        // Two different starting values, to show that a failed call writes to neither.
        uint16_t w = 1, h = 2;
        // The size query is held to fail only for a wrong signature or a size that does not fit
        // the 16-bit results. For the other cases, such as 24 bits, only the drawing is checked.
        if (c.width <= 0 || c.height <= 0 || c.width > 0xFFFF || c.height > 0xFFFF ||
            c.header.signature[1] != 'M') {
            EXPECT_FALSE(LCD_ImageDimensions(path.c_str(), &w, &h));
            EXPECT_EQ(w, 1);
            EXPECT_EQ(h, 2);
        }
    }
    // The file ends after 30 bytes, in the middle of the header.
    std::string path = write("short.bmp", TEST_MakeBmp(BMP_RGB565, 8, 8, pattern).substr(0, 30));
    LCD_DrawImageFromFile(0, 0, path.c_str());
    EXPECT_EQ(TEST_CountOther(SENTINEL), 0);
}

TEST_P(LcdImage, DataOffsetBeyondTheFileDrawsNothing) {
    BmpHeader header = BMP_RGB565;
    std::string bytes = TEST_MakeBmp(header, 4, 4, pattern);
    // Bytes 10 to 13 of a BMP file hold the offset of the pixel data. Here it becomes 0xF0F0F0F0,
    // which is far past the end and negative if read as a signed number.
    bytes[10] = bytes[11] = bytes[12] = bytes[13] = (char)0xF0;
    LCD_DrawImageFromFile(0, 0, write("far.bmp", bytes).c_str());
    EXPECT_EQ(TEST_CountOther(SENTINEL), 0);
}

TEST_P(LcdImage, MissingFileLeavesABlackBoxOnlyForAGivenSize) {
    // Without a file, a whole-image draw has no size and leaves the screen alone; the windowed
    // call brings its own 20 x 10 and fills that with black.
    LCD_DrawImageFromFile(0, 0, dir.file("none.bmp").c_str());
    EXPECT_EQ(TEST_CountOther(SENTINEL), 0);
    LCD_DrawWindowedImageFromFile(5, 6, dir.file("none.bmp").c_str(), 20, 10, 0, 0);
    expect_drawn(5, 6, 20, 10, [](int, int) { return (uint16_t)0; });
}

TEST_P(LcdImage, ShortFileStopsAtTheLastWholeRow) {
    std::string bytes = TEST_MakeBmp(BMP_RGB565, 10, 10, pattern);
    // 70 bytes of header, then 20 for each row: 10 pixels of 2 bytes, with no padding needed. BMP
    // stores the bottom row first, so the four whole rows are image rows 6 to 9 and must still
    // appear at their own places.
    bytes.resize(70 + 4 * 20 + 7); // four bottom rows and part of a fifth
    LCD_DrawImageFromFile(0, 0, write("cut.bmp", bytes).c_str());
    expect_drawn(0, 6, 10, 4, [](int x, int y) { return pattern(x, y + 6); });
}

TEST_P(LcdImage, ImagesPartlyOffTheScreenAreClipped) {
    std::string wide = write("wide.bmp", TEST_MakeBmp(BMP_RGB565, 600, 3, pattern));
    LCD_DrawImageFromFile(0, 0, wide.c_str());
    expect_drawn(0, 0, LCD_WIDTH, 3, pattern);
    TEST_FillScreen(SENTINEL);
    // Columns 100 to 579 of the 600 are visible, and the first two of the three rows.
    LCD_DrawImageFromFile(-100, LCD_HEIGHT - 2, wide.c_str());
    expect_drawn(0, LCD_HEIGHT - 2, LCD_WIDTH, 2, [](int x, int y) { return pattern(x + 100, y); });
    TEST_FillScreen(SENTINEL);
    std::string argb = write("argb.bmp", TEST_MakeBmp(BMP_ARGB1555, 6, 5, [](int x, int y) {
                                 return (uint16_t)(pattern(x, y) | (x == 3 ? 0 : 0x8000));
                             }));
    // Image columns 2 to 5 and rows 3 and 4 remain. The transparent column 3 lands on screen
    // column 1, so clipping must not shift the holes.
    LCD_DrawImageFromFile(-2, -3, argb.c_str());
    expect_drawn(0, 0, 4, 2, [](int x, int y) {
        return x == 1 ? SENTINEL : argb_to_screen(pattern(x + 2, y + 3) | 0x8000);
    });
}

TEST_P(LcdImage, DimensionsAndTransparency) {
    std::string argb = write("a.bmp", TEST_MakeBmp(BMP_ARGB1555, 48, 22, pattern));
    std::string rgb = write("b.bmp", TEST_MakeBmp(BMP_RGB565, 7, 300, pattern));
    // Longer than a header, so it is refused for its content and not for its length.
    std::string text = write("c.bmp", "not an image at all, but long enough to be read as a header "
                                      "block of seventy bytes");
    uint16_t w = 0, h = 0;
    EXPECT_TRUE(LCD_ImageDimensions(argb.c_str(), &w, &h));
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 22);
    EXPECT_TRUE(LCD_ImageDimensions(rgb.c_str(), &w, &h));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 300);
    EXPECT_FALSE(LCD_ImageDimensions(text.c_str(), &w, &h));
    EXPECT_FALSE(LCD_ImageDimensions(dir.file("none.bmp").c_str(), &w, &h));
    // Still the 7 of the last successful call: the two failed ones left it alone.
    EXPECT_EQ(w, 7);
    EXPECT_TRUE(LCD_ImageIsTransparent(argb.c_str()));
    EXPECT_FALSE(LCD_ImageIsTransparent(rgb.c_str()));
    EXPECT_FALSE(LCD_ImageIsTransparent(text.c_str()));
    EXPECT_FALSE(LCD_ImageIsTransparent(dir.file("none.bmp").c_str()));
}

TEST_P(LcdImage, AReplacedFileIsDrawnAsItNowIs) {
    // The XOR flips eight bits in every pixel, so no single pixel can pass for the old image, and
    // bit 15 stays clear.
    auto other = [](int x, int y) { return (uint16_t)(pattern(x, y) ^ 0x5555); };
    std::string path = write("r.bmp", TEST_MakeBmp(BMP_RGB565, 20, 10, pattern));
    LCD_DrawImageFromFile(0, 0, path.c_str());
    // A file just written must not enter the cache; one an hour old must be in it after the first
    // draw.
    EXPECT_EQ(LCD_ImageCached(path.c_str()), GetParam());
    // Rewritten in place with the same size: only the modification time
    // tells (kept in the past, but not the same).
    write("r.bmp", TEST_MakeBmp(BMP_RGB565, 20, 10, other));
    // write has just aged the new file by an hour, like the first one, so a clearly different time
    // is set here.
    if (GetParam()) age("r.bmp", 1800);
    LCD_DrawImageFromFile(0, 0, path.c_str());
    expect_drawn(0, 0, 20, 10, other);
    // Replaced by another file with the same size and time: its identity.
    std::string next = write("next.bmp", TEST_MakeBmp(BMP_RGB565, 20, 10, pattern));
    if (GetParam()) age("next.bmp", 1800);
    ASSERT_EQ(rename(next.c_str(), path.c_str()), 0);
    // rename does not go through write, so the clock is moved here; within the same millisecond
    // the file would not be looked at again.
    TEST_Advance(1);
    LCD_DrawImageFromFile(0, 0, path.c_str());
    expect_drawn(0, 0, 20, 10, pattern);
    // Gone: the black box of a missing file.
    ASSERT_EQ(remove(path.c_str()), 0);
    TEST_Advance(1);
    LCD_DrawWindowedImageFromFile(0, 0, path.c_str(), 20, 10, 0, 0);
    expect_drawn(0, 0, 20, 10, [](int, int) { return (uint16_t)0; });
    // The file's absence must also drop its cached image, not just hide it.
    EXPECT_FALSE(LCD_ImageCached(path.c_str()));
}

INSTANTIATE_TEST_SUITE_P(Images, LcdImage, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &param) {
                             return param.param ? "Cached" : "FromFile";
                         });

// The cache's bound: full-screen images beyond 8 MB push out the least
// recently drawn, and what was drawn last stays kept.
TEST_F(LcdGfx, TheImageCacheKeepsItsBoundAndTheRecentImages) {
    LCD_ImageCacheReset();
    TempDir dir;
    // One image takes 391680 bytes, so at most 21 fit in 8 MB and the last of the 24 must push
    // others out.
    constexpr int IMAGES = 24; // 24 x 480 x 272 x 3 bytes: 9.4 MB
    std::vector<std::string> paths;
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    for (int i = 0; i < IMAGES; i++) {
        std::string name = "full" + std::to_string(i) + ".bmp";
        // Image i is the pattern with i added, so a single pixel tells which image is on the
        // screen.
        dir.write(name, TEST_MakeBmp(BMP_RGB565, LCD_WIDTH, LCD_HEIGHT,
                                     [i](int x, int y) { return (uint16_t)(pattern(x, y) + i); }));
        paths.push_back(dir.file(name));
        ASSERT_EQ(utimensat(AT_FDCWD, paths.back().c_str(), times, 0), 0);
    }
    for (int i = 0; i < IMAGES; i++) {
        LCD_DrawImageFromFile(0, 0, paths[(size_t)i].c_str());
        // Drawn again after each other image, the first is never the least recently drawn and must
        // survive, although it is the oldest entry.
        if (i > 0) LCD_DrawImageFromFile(0, 0, paths[0].c_str()); // kept in use
        // Checked after every step, so that going over the limit for a while is caught too.
        EXPECT_LE(LCD_ImageCacheBytes(), (size_t)8 << 20);
    }
    EXPECT_TRUE(LCD_ImageCached(paths[0].c_str()));
    EXPECT_TRUE(LCD_ImageCached(paths[IMAGES - 1].c_str()));
    // Drawn once, right after the first image, so it is the first to be pushed out.
    EXPECT_FALSE(LCD_ImageCached(paths[1].c_str()));
    // The loop ends by drawing image 0, so the pixel has nothing added: 7 * 37 + 3 * 1021 + 5 =
    // 3327.
    EXPECT_TRUE(TEST_PixelIs(7, 3, pattern(7, 3)));
    // An image that was pushed out must be read from its file again and come out right, here 3328
    // at the same pixel.
    LCD_DrawImageFromFile(0, 0, paths[1].c_str());
    EXPECT_TRUE(TEST_PixelIs(7, 3, (uint16_t)(pattern(7, 3) + 1)));
}

} // namespace
