// The frame buffer's pixel stream: window, direction, wrap, clipping, colour.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "platform/lcd.h"
#include "support/virtual_target.h"

namespace {

// Draws through the LCD calls and reads the result back from lcd.image, three bytes per pixel in
// the order red, green, blue. The fixture installs the virtual target before LCD_Init, and its
// helpers turn a coordinate into a colour check. The fixed tests pin down where single pixels land
// and how the cursor moves. PixelRuns builds on that: it draws a case pixel by pixel as the
// reference, draws it again as a run, and compares image and cursor.
class PixelStream : public ::testing::Test {
protected:
    void SetUp() override {
        TEST_InstallVirtualTarget();
        LCD_Init();
    }
    // No bounds check: x and y must lie on the screen. With 480 columns, (10, 20) starts at byte
    // (20 * 480 + 10) * 3 = 28830.
    static Rgb at(int x, int y) {
        const uint8_t *p = &lcd.image[(y * LCD_WIDTH + x) * 3];
        return {p[0], p[1], p[2]};
    }
    static bool is(int x, int y, uint16_t color) {
        Rgb a = at(x, y), b = LCD_Expand(color);
        return a.r == b.r && a.g == b.g && a.b == b.b;
    }
};

// Each field moves to the top of its byte: 0x8410 holds red 16, green 32, blue 16, so 16 << 3, 32
// << 2 and 16 << 3 all give 128.
TEST(Rgb565, ExpandsWithTheLowBitsClear) {
    struct Case {
        uint16_t c;
        uint8_t r, g, b;
    } cases[] = {{0xFFFF, 248, 252, 248}, {0xF800, 248, 0, 0}, {0x07E0, 0, 252, 0},
                 {0x001F, 0, 0, 248},     {0x0000, 0, 0, 0},   {0x8410, 128, 128, 128}};
    for (const auto &c : cases) {
        Rgb e = LCD_Expand(c.c);
        EXPECT_EQ(e.r, c.r);
        EXPECT_EQ(e.g, c.g);
        EXPECT_EQ(e.b, c.b);
    }
}

TEST_F(PixelStream, DownwardWindowFillsRowsLeftToRight) {
    LCD_DrawStart(10, 20, 12, 21, 0);
    // The counter sits in the red field, so each pixel has its own colour. The window is three
    // columns wide, so the fourth pixel opens row 21.
    for (uint16_t c = 1; c <= 6; c++) LCD_DrawPixel((uint16_t)(c << 11));
    LCD_DrawStop();
    EXPECT_TRUE(is(10, 20, 1 << 11));
    EXPECT_TRUE(is(12, 20, 3 << 11));
    EXPECT_TRUE(is(10, 21, 4 << 11));
    EXPECT_TRUE(is(12, 21, 6 << 11));
    EXPECT_TRUE(lcd.changed);
}

TEST_F(PixelStream, UpwardWindowStartsAtTheBottomRow) {
    LCD_DrawStart(0, 5, 1, 6, 1);
    for (uint16_t c = 1; c <= 4; c++) LCD_DrawPixel((uint16_t)(c << 11));
    EXPECT_TRUE(is(0, 6, 1 << 11));
    EXPECT_TRUE(is(1, 6, 2 << 11));
    EXPECT_TRUE(is(0, 5, 3 << 11));
    EXPECT_TRUE(is(1, 5, 4 << 11));
}

TEST_F(PixelStream, WrapAtTheLastColumnStepsTheRow) {
    LCD_DrawStart(478, 0, 479, 10, 0);
    LCD_DrawPixel(0xF800);
    LCD_DrawPixel(0xF800);
    LCD_DrawPixel(0x001F); // back to column 478, next row
    EXPECT_TRUE(is(479, 0, 0xF800));
    EXPECT_TRUE(is(478, 1, 0x001F));
}

TEST_F(PixelStream, PixelsOffTheScreenAreSkippedButTheCursorMoves) {
    LCD_DrawStart(478, 271, 481, 272, 0);
    // The window is four columns wide, two of them off the screen, so eight pixels are two full
    // rows and y goes from 271 to 273.
    for (int i = 0; i < 8; i++) LCD_DrawPixel(0xFFFF);
    EXPECT_TRUE(is(478, 271, 0xFFFF));
    EXPECT_TRUE(is(479, 271, 0xFFFF));
    EXPECT_EQ(lcd.y, 273); // two rows passed, nothing was written off the screen
    LCD_DrawPixelXY(480, 0, 0xFFFF);
    LCD_DrawPixelXY(0, 272, 0xFFFF);
    EXPECT_TRUE(is(0, 0, 0));
}

TEST_F(PixelStream, PixelXYMakesItsColumnTheWindowsLeftEdge) {
    LCD_DrawStart(0, 0, 9, 9, 0);
    LCD_DrawPixelXY(9, 3, 0xF800); // the cursor wraps to column 9, row 4
    // Lands at column 9, not 0: the call above moved the left edge but kept the right one.
    LCD_DrawPixel(0x07E0);
    EXPECT_TRUE(is(9, 3, 0xF800));
    EXPECT_TRUE(is(9, 4, 0x07E0));
}

TEST_F(PixelStream, ForceUpdateShowsOnlyAfterADraw) {
    lcd.changed = false;
    LCD_ForceUpdate();
    EXPECT_FALSE(lcd.changed);
    LCD_DrawStart(0, 0, 0, 0, 0);
    LCD_DrawPixel(1);
    LCD_DrawStop();
    EXPECT_TRUE(lcd.changed);
    LCD_ForceUpdate();
    EXPECT_FALSE(lcd.changed);
}

// Runs write exactly what as many single pixels would: same wrap, same
// direction, same clipping, the cursor left at the same place.
struct RunCase {
    const char *name;
    uint16_t x0, y0, x1, y1;
    int dir;
    int place_x, place_y; // a DrawPixelXY before the run, or -1
    // Counts the placed pixel too, so a placed case leaves n - 1 for the run.
    unsigned n;
};

const RunCase RUNS[] = {
    {"inside one row", 10, 10, 50, 20, 0, -1, -1, 7},
    {"over several rows", 10, 10, 14, 20, 0, -1, -1, 23},
    {"upward", 10, 10, 14, 20, 1, -1, -1, 23},
    {"whole screen", 0, 0, 479, 271, 0, -1, -1, 480 * 272},
    {"whole rows and a part", 0, 100, 479, 271, 0, -1, -1, 480 * 3 + 17},
    {"past the bottom of the screen", 0, 270, 479, 275, 0, -1, -1, 480 * 5},
    {"window past the right edge", 470, 5, 490, 8, 0, -1, -1, 70},
    {"upward past the top", 0, 0, 3, 5, 1, -1, -1, 30},
    {"placed beyond the right column", 0, 0, 9, 9, 0, 12, 3, 5},
    {"placed inside", 0, 0, 9, 9, 0, 4, 2, 15},
};

class PixelRuns : public PixelStream, public ::testing::WithParamInterface<RunCase> {
protected:
    // The product wraps modulo 2^32 and the cast keeps bits 7 to 22, so index 1 gives 0x6EF3.
    // Neighbours differ, which makes a shifted or swapped pixel show up.
    static uint16_t color_of(unsigned i) { return (uint16_t)(i * 2654435761u >> 7); }
    // Draws the case one pixel at a time (single) or as runs, from a
    // cleared frame buffer.
    static void draw(const RunCase &c, bool single, bool one_colour) {
        // Without this, pixels of the previous draw would hide ones the run failed to write.
        memset(lcd.image, 0, sizeof(lcd.image));
        LCD_DrawStart(c.x0, c.y0, c.x1, c.y1, c.dir);
        unsigned first = 0;
        if (c.place_x >= 0) {
            LCD_DrawPixelXY((uint16_t)c.place_x, (uint16_t)c.place_y, color_of(0));
            first = 1;
        }
        // Static to keep it off the stack. The whole-screen case fills it exactly; a case with a
        // larger n would write past its end.
        static uint16_t colors[480 * 272];
        for (unsigned i = first; i < c.n; i++) colors[i] = one_colour ? 0xF81F : color_of(i);
        if (single)
            for (unsigned i = first; i < c.n; i++) LCD_DrawPixel(colors[i]);
        else if (one_colour)
            LCD_DrawPixelRun(0xF81F, c.n - first);
        else
            LCD_DrawPixelRow(colors + first, c.n - first);
        LCD_DrawStop();
    }
};

TEST_P(PixelRuns, WriteWhatSinglePixelsWould) {
    static uint8_t expected[sizeof(lcd.image)];
    for (bool one_colour : {true, false}) {
        draw(GetParam(), true, one_colour);
        memcpy(expected, lcd.image, sizeof(expected));
        // The second draw's LCD_DrawStart moves the cursor, so it is saved here.
        uint16_t x = lcd.x, y = lcd.y;
        draw(GetParam(), false, one_colour);
        EXPECT_EQ(memcmp(expected, lcd.image, sizeof(expected)), 0) << (one_colour ? "run" : "row");
        EXPECT_EQ(lcd.x, x);
        EXPECT_EQ(lcd.y, y);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PixelRuns, ::testing::ValuesIn(RUNS),
                         [](const ::testing::TestParamInfo<RunCase> &p) {
                             std::string name = p.param.name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique: "inside one row" becomes
                             // inside_one_row.
                             for (char &ch : name)
                                 if (!isalnum((unsigned char)ch)) ch = '_';
                             return name;
                         });

} // namespace
