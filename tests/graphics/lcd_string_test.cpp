/*
 * Draws and measures text with fonts built in memory, then checks the widths, the ink on the
 * virtual screen and the log of drawn texts. The usual path is to describe glyphs as rows of '.'
 * and '#', turn them into font bytes, write those under a temporary media directory, get a slot
 * number for the name and select that slot before printing. The selected font, the slot names and
 * the screen are global, so the fixture resets them before each test. Selecting a font that cannot
 * be used keeps the former one, which is why several tests compare LCD_GetFont() with the slot
 * they asked for.
 */
#include "graphics/lcd_string.h"

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>

#include "platform/lcd.h"
#include "support/files.h"
#include "support/graphics_fixtures.h"
#include "support/screen.h"
#include "support/virtual_target.h"
#include <sys/stat.h>
#include <time.h>

namespace {

// The two must differ, since masks and counts tell drawn pixels from untouched ones by colour
// alone.
constexpr uint16_t PAPER = 0x0000, INK = 0xFFFF;

// Rows are plain strings, so a caller can ink single pixels afterwards; left as they are, the
// glyph has a size but draws nothing.
FontGlyph blank(int height, int width) {
    return {std::vector<std::string>((size_t)height, std::string((size_t)width, '.'))};
}
FontGlyph solid(int height, int width) {
    return {std::vector<std::string>((size_t)height, std::string((size_t)width, '#'))};
}

// A, B and an empty C, 5 pixels high.
const std::vector<FontGlyph> LETTERS = {
    {{".#.", "#.#", "###", "#.#", "#.#"}},
    {{"##.", "#.#", "##.", "#.#", "##."}},
    {{"", "", "", "", ""}},
};

class Text : public testing::Test {
protected:
    void SetUp() override {
        TEST_InstallVirtualTarget();
        TEST_FillScreen(PAPER);
        // A registered name keeps its slot, so without this a test would inherit names from the
        // one before it and the slot numbers would not start at 1.
        memset(FontNames, 0, sizeof(FontNames));
        LCD_SetFont(0);
        LCD_SetFontColor(INK);
        cd = std::make_unique<ChangeDir>(dir.path());
    }
    // gtest runs this before the fixture's members are destroyed, so the font is deselected while
    // its directory still exists.
    void TearDown() override { LCD_SetFont(0); }

    // Writes the font file and returns its slot number without selecting it. A name used before
    // gets the same slot, so a second call replaces the file behind a number already handed out.
    // Names must differ within their first 8 characters, and a full table gives 0.
    unsigned install(const std::string &name, const std::string &bytes) {
        dir.write("media/" + name + ".fon", bytes);
        return FONT_GetFromString(name.c_str());
    }
    // Code points 65 to 67 map in order to the three glyphs. A and B each advance 3 + 1 = 4
    // pixels, the figure behind most positions checked below.
    unsigned letters() { return install("letters", TEST_MakeFont(5, {{65, 67}}, LETTERS)); }
    uint16_t width_of(const char *text) {
        uint16_t w, h;
        LCD_GetStringDimensions(text, &w, &h);
        return w;
    }

    // Declared before cd, so it is destroyed after it: members go in reverse order, and cd was
    // made from this directory's path.
    TempDir dir;
    std::unique_ptr<ChangeDir> cd;
};

TEST_F(Text, CodePointsFindTheirGlyphThroughTheRanges) {
    // Glyph k is (k % 13) + 1 pixels wide, so a width names the glyph.
    std::vector<FontGlyph> glyphs;
    // 95 glyphs serve 32 to 126 and 64 serve 1040 to 1103. Glyphs are numbered on across ranges,
    // so 1040 is glyph 95, which is 95 % 13 + 1 = 5 pixels wide.
    for (int k = 0; k < 95 + 64; k++) glyphs.push_back(blank(8, k % 13 + 1));
    unsigned font = install("ranges", TEST_MakeFont(8, {{32, 126}, {1040, 1103}}, glyphs));
    ASSERT_EQ(LCD_SetFont(font), 0u);
    ASSERT_EQ(LCD_GetFont(), font);
    // Code points before, between or after the ranges fall back to glyph 0, 1 pixel wide.
    const struct {
        uint32_t code_point;
        int glyph;
    } cases[] = {{32, 0},  {65, 33}, {126, 94}, {1040, 95},  {1103, 158},
                 {200, 0}, {31, 0},  {1104, 0}, {0x1F600, 0}};
    for (const auto &c : cases) {
        uint16_t w = 0, h = 0;
        LCD_GetCharDimensions(c.code_point, &w, &h);
        EXPECT_EQ(w, c.glyph % 13 + 1) << "code point " << c.code_point;
        EXPECT_EQ(h, 8);
    }
}

TEST_F(Text, StringsMeasureOnePixelAfterEveryCharacter) {
    LCD_SetFont(install("five", TEST_MakeFont(9, {{65, 66}}, {blank(9, 5), blank(9, 5)})));
    uint16_t w, h;
    LCD_GetStringDimensions("AB", &w, &h);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 9);
    LCD_GetStringDimensions("A\nABA", &w, &h);
    // The widest line counts: ABA takes 3 * (5 + 1) = 18 pixels, A alone 6. The height is two
    // lines of 9 with 2 pixels between them.
    EXPECT_EQ(w, 18);
    EXPECT_EQ(h, 2 * 9 + 2);
    // An empty string has no width but is still one line high.
    LCD_GetStringDimensions("", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 9);
}

TEST_F(Text, GlyphWidthIsItsLengthOverTheBytesOfAColumn) {
    LCD_SetFont(install("twelve", TEST_MakeFont(12, {{65, 65}}, {blank(12, 7)})));
    uint16_t w, h;
    LCD_GetCharDimensions('A', &w, &h);
    EXPECT_EQ(w, 7); // 14 bytes, 2 a column
    EXPECT_EQ(h, 12);
}

TEST_F(Text, OnlyInkPixelsAreDrawnWithTheSpacingPixelBetween) {
    LCD_SetFont(letters());
    LCD_PrintStringXY(1, 1, "AB");
    // The mask starts one pixel up and left of the text, so its blank border shows that nothing
    // spills over. A covers x 1 to 3, the spacing pixel is x 4 and B starts at x 5.
    const std::vector<std::string> expected = {
        ".........", "..#..##..", ".#.#.#.#.", ".###.##..", ".#.#.#.#.", ".#.#.##..", ".........",
    };
    EXPECT_EQ(TEST_Mask(0, 0, 9, 7, INK), expected);
    // A and B have 10 ink pixels each, counted over the whole screen.
    EXPECT_EQ(TEST_CountOther(PAPER), 20);
    // Background pixels of a glyph keep what was there.
    TEST_FillScreen(0x07E0);
    LCD_PrintStringXY(1, 1, "A");
    EXPECT_TRUE(TEST_PixelIs(1, 1, 0x07E0));
    EXPECT_TRUE(TEST_PixelIs(2, 1, INK));
}

TEST_F(Text, CursorMovesByGlyphsAndLineFeeds) {
    LCD_SetFont(letters());
    LCD_PrintStringXY(10, 20, "CA\nB");
    // C is empty but still advances its width + 1.
    EXPECT_EQ(TEST_Mask(11, 20, 3, 1, INK), std::vector<std::string>{".#."});
    // A line feed returns to the x the string started at and goes down the height plus 2: 20 + 5 +
    // 2 = 27.
    EXPECT_EQ(TEST_Mask(10, 27, 3, 1, INK), std::vector<std::string>{"##."});
    TEST_FillScreen(PAPER);
    LCD_SetXY(30, 40);
    LCD_PrintChar('A');
    LCD_PrintChar(10);
    LCD_PrintChar('A');
    // Does not move the cursor: the next A lands at x 34 on the line at y 47, straight after the A
    // printed there before, not beside this B.
    LCD_PrintCharXY(100, 100, 'B');
    LCD_PrintChar('A');
    EXPECT_EQ(TEST_Mask(30, 40, 8, 1, INK), std::vector<std::string>{".#......"});
    EXPECT_EQ(TEST_Mask(30, 47, 8, 1, INK), std::vector<std::string>{".#...#.."});
    EXPECT_EQ(TEST_Mask(100, 100, 3, 1, INK), std::vector<std::string>{"##."});
}

TEST_F(Text, TextOffTheLeftEdgeIsClipped) {
    LCD_SetFont(letters());
    LCD_PrintStringXY(-2, 0, "AB");
    const std::vector<std::string> expected = {"..##.", "#.#.#", "#.##.", "#.#.#", "#.##."};
    // A starts at x -2, so only its last column is visible, at x 0, and B begins at x 2. That
    // leaves 4 ink pixels of A and 10 of B, the 14 counted next.
    EXPECT_EQ(TEST_Mask(0, 0, 5, 5, INK), expected);
    EXPECT_EQ(TEST_CountOther(PAPER), 14);
}

// Glyphs drawn whole, cut at every edge, over lines, from a font held whole
// and from one read glyph by glyph: all within the area the next update
// shows.
TEST_F(Text, TextIsShownWhereItDrew) {
    unsigned held = letters();
    // At height 5 a column is one byte, so this glyph alone is 60000 bytes and makes the file too
    // large to hold. It takes code point 64, which leaves A, B and C at their usual places.
    std::vector<FontGlyph> glyphs = {blank(5, 60000)};
    glyphs.insert(glyphs.end(), LETTERS.begin(), LETTERS.end());
    unsigned unheld = install("huge", TEST_MakeFont(5, {{64, 67}}, glyphs));
    struct Place {
        int x, y;
        const char *text;
    };
    const Place places[] = {{100, 100, "ABAB"}, {-2, 0, "AB"},      {476, 30, "ABAB"},
                            {200, 269, "BA"},   {40, -3, "AB\nBA"}, {10, 20, "A\nB\nAB"}};
    for (unsigned font : {held, unheld}) {
        LCD_SetFont(font);
        for (const Place &p : places) {
            SCOPED_TRACE(testing::Message()
                         << font << " " << p.text << " at " << p.x << "," << p.y);
            // Counts pixels that changed outside the area reported for update; a single one would
            // stay invisible on the display until something else refreshed it.
            EXPECT_EQ(TEST_ChangedOutsideShown([&] { LCD_PrintStringXY(p.x, p.y, p.text); }), 0);
            EXPECT_EQ(TEST_ChangedOutsideShown([&] { LCD_PrintCharXY(p.x, p.y + 7, 'B'); }), 0);
        }
    }
}

TEST_F(Text, GlyphsLongerThanTheBufferAreCutButAdvanceInFull) {
    // 30 columns of 3 bytes: only 26 whole columns fit in 80 bytes.
    LCD_SetFont(install("wide", TEST_MakeFont(20, {{87, 87}}, {solid(20, 30)})));
    uint16_t w, h;
    LCD_GetCharDimensions('W', &w, &h);
    EXPECT_EQ(w, 30);
    LCD_PrintStringXY(0, 0, "WW");
    // The second W starts at x 31, the full width plus spacing. The first is inked up to x 25, so
    // x 26 to 30 hold its 4 cut columns and the spacing pixel.
    EXPECT_EQ(TEST_Mask(24, 0, 10, 1, INK), std::vector<std::string>{"##.....###"});
    EXPECT_EQ(TEST_CountOther(PAPER), 2 * 26 * 20);
    EXPECT_EQ(width_of("WW"), 62);
}

TEST_F(Text, FontsTooLargeToHoldAreReadGlyphByGlyph) {
    // A 60000-byte first glyph puts the letters far beyond what is read whole.
    std::vector<FontGlyph> glyphs = {blank(5, 60000)};
    glyphs.insert(glyphs.end(), LETTERS.begin(), LETTERS.end());
    LCD_SetFont(install("huge", TEST_MakeFont(5, {{64, 67}}, glyphs)));
    ASSERT_NE(LCD_GetFont(), 0u);
    LCD_PrintStringXY(1, 1, "AB");
    const std::vector<std::string> expected = {
        ".........", "..#..##..", ".#.#.#.#.", ".###.##..", ".#.#.#.#.", ".#.#.##..", ".........",
    };
    EXPECT_EQ(TEST_Mask(0, 0, 9, 7, INK), expected);
    // The first glyph still measures in full: 60000 + 1 for '@' and 3 + 1 for A, which fits in the
    // 16-bit width.
    EXPECT_EQ(width_of("@A"), 60001 + 4);
}

TEST_F(Text, MissingOrMalformedFontsKeepThePreviousOne) {
    unsigned good = letters();
    ASSERT_EQ(LCD_SetFont(good), 0u);
    std::vector<std::pair<uint16_t, uint16_t>> twenty_one;
    for (uint16_t i = 1; i <= 21; i++) twenty_one.push_back({(uint16_t)(i * 2), (uint16_t)(i * 2)});
    // The layout is one height byte, 4 bytes per range, a {0, 0} pair, then 3-byte offsets from
    // the start of the file, one more than there are glyphs. With one range and two glyphs the
    // data starts at 1 + 8 + 9 = 18. Each case breaks one rule: "downward" has a glyph ending at
    // 19 that starts at 21, "inheader" points into the ranges, and "cuttable" lacks the last
    // offset.
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"height0", TEST_RawFont(0, {{65, 65}, {0, 0}}, {15, 18}, "abc")},
        {"noend", TEST_RawFont(5, twenty_one, {}, "")},
        {"cutrange", std::string("\x05\x41\x00", 3)},
        {"backward", TEST_RawFont(5, {{66, 65}, {0, 0}}, {15, 18}, "abc")},
        {"overlap", TEST_RawFont(5, {{65, 70}, {68, 72}, {0, 0}}, {}, "")},
        {"noglyphs", TEST_RawFont(5, {{0, 0}}, {8}, "")},
        {"downward", TEST_RawFont(5, {{65, 66}, {0, 0}}, {18, 21, 19}, "abc")},
        {"beyond", TEST_RawFont(5, {{65, 66}, {0, 0}}, {18, 21, 1000}, "abc")},
        {"inheader", TEST_RawFont(5, {{65, 66}, {0, 0}}, {5, 8, 11}, "abc")},
        {"cuttable", TEST_RawFont(5, {{65, 66}, {0, 0}}, {18, 21}, "")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        unsigned bad = install(c.name, c.bytes);
        ASSERT_NE(bad, 0u);
        // LCD_SetFont returns the slot selected before the call, whether or not the new one is
        // accepted, so the next line has to ask what is selected now.
        EXPECT_EQ(LCD_SetFont(bad), good);
        EXPECT_EQ(LCD_GetFont(), good);
        EXPECT_EQ(width_of("AB"), 8);
        memset(FontNames[bad - 1], 0, sizeof(FontNames[0])); // make room for the next case
    }
    // The same layout, well formed, is taken.
    unsigned sound = install("sound", TEST_RawFont(5, {{65, 66}, {0, 0}}, {18, 19, 21}, "abc"));
    EXPECT_EQ(LCD_SetFont(sound), good);
    EXPECT_EQ(LCD_GetFont(), sound);
    EXPECT_EQ(LCD_SetFont(good), sound);
    memset(FontNames[sound - 1], 0, sizeof(FontNames[0]));

    // A slot is given to a name even if it has no file; the lack of one only shows when the font
    // is selected.
    EXPECT_EQ(LCD_SetFont(FONT_GetFromString("absent")), good);
    EXPECT_EQ(LCD_GetFont(), good);
    EXPECT_EQ(LCD_SetFont(NUM_FONT_NAMES + 1), good);
    EXPECT_EQ(LCD_GetFont(), good);
    EXPECT_EQ(LCD_SetFont(0), good);
    EXPECT_EQ(LCD_SetFont(FONT_GetFromString("absent")), 0u);
    EXPECT_EQ(LCD_GetFont(), 0u);
}

TEST_F(Text, WithoutAFontNothingIsDrawnOrMeasured) {
    LCD_PrintStringXY(0, 0, "AB");
    LCD_PrintChar('A');
    // Starting from 9 proves that both values are written as 0 rather than left alone.
    uint16_t w = 9, h = 9;
    LCD_GetStringDimensions("AB", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(TEST_CountOther(PAPER), 0);
    EXPECT_TRUE(TEST_DrawnTexts().empty());
}

TEST_F(Text, FontNamesShareASlotWhateverTheirCase) {
    EXPECT_EQ(FONT_GetFromString("Big"), 1u);
    EXPECT_EQ(FONT_GetFromString("big"), 1u);
    EXPECT_EQ(FONT_GetFromString("verylongname"), 2u);
    EXPECT_EQ(FONT_GetFromString("VeryLongNameToo"), 2u); // the same first 8 characters
    EXPECT_STREQ(FontNames[1], "verylong");
    // Empty names and names with a path separator get 0 and use up no slot, as the loop below
    // still receives 3 first.
    EXPECT_EQ(FONT_GetFromString(""), 0u);
    EXPECT_EQ(FONT_GetFromString("../tx"), 0u);
    EXPECT_EQ(FONT_GetFromString("a\\b"), 0u);
    for (int i = 3; i <= NUM_FONT_NAMES; i++)
        EXPECT_EQ(FONT_GetFromString(("font" + std::to_string(i)).c_str()), (unsigned)i);
    // With the table full a new name gets 0, while names already in it are still found.
    EXPECT_EQ(FONT_GetFromString("another"), 0u);
    EXPECT_EQ(FONT_GetFromString("BIG"), 1u);
}

TEST_F(Text, Utf8Decoding) {
    // length is the number of bytes consumed. C3 A9 gives (3 << 6) + 0x29 = 0xE9. A bad lead byte
    // yields 0 and is skipped alone; a sequence cut short yields 0 and stops at the terminator, so
    // a caller never steps past the end.
    const struct {
        const char *text;
        uint32_t code_point;
        int length;
    } cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xD0\x96", 0x416, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF8\x88\x80\x80\x80", 0x200000, 5},
        {"\xFC\x84\x80\x80\x80\x80", 0x4000000, 6},
        {"\x80z", 0, 1},
        {"\xFE", 0, 1},
        {"\xFF", 0, 1},
        {"\xC3", 0, 1},
        {"\xE2\x82", 0, 2},
        {"", 0, 0},
    };
    for (const auto &c : cases) {
        uint32_t cp = 12345;
        const char *next = utf8_to_u32(c.text, &cp);
        EXPECT_EQ(cp, c.code_point) << c.text;
        EXPECT_EQ(next - c.text, c.length) << c.text;
    }
}

TEST_F(Text, MalformedUtf8PrintsWhatItCan) {
    LCD_SetFont(letters());
    // The literal is split because a hex escape takes every hex digit after it, and "\x80A" would
    // be read as one escape.
    LCD_PrintStringXY(0, 0,
                      "\x80"
                      "A\xE2");
    auto printed = TEST_Mask(0, 0, 6, 5, INK);
    TEST_FillScreen(PAPER);
    LCD_PrintStringXY(0, 0, "A");
    EXPECT_EQ(printed, TEST_Mask(0, 0, 6, 5, INK));
    // Malformed bytes add neither width nor spacing, so only A's 4 pixels remain.
    EXPECT_EQ(width_of("\x80"
                       "A\xE2"),
              4);
    EXPECT_EQ(width_of(nullptr), 0);
    LCD_PrintString(nullptr);
}

TEST_F(Text, EveryStringDrawnIsReported) {
    LCD_SetFont(letters());
    LCD_PrintStringXY(5, 6, "AB");
    LCD_PrintString("A");
    LCD_PrintString("");
    // Not in the font, but the log keeps the character asked for, encoded as UTF-8, not the glyph
    // drawn in its place.
    LCD_PrintCharXY(7, 8, 0xE9);
    LCD_SetXY(1, 2);
    LCD_PrintChar(10);
    LCD_PrintChar(0x416);
    const auto &texts = TEST_DrawnTexts();
    // The empty string and the line feed leave no entry, though the line feed does move the cursor
    // for the last one.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].x, 5);
    EXPECT_EQ(texts[0].y, 6);
    EXPECT_EQ(texts[0].text, "AB");
    EXPECT_EQ(texts[1].x, 13); // after A, B and their spacing
    EXPECT_EQ(texts[1].text, "A");
    EXPECT_EQ(texts[2].x, 7);
    EXPECT_EQ(texts[2].y, 8);
    EXPECT_EQ(texts[2].text, "\xC3\xA9");
    EXPECT_EQ(texts[3].x, 1);
    EXPECT_EQ(texts[3].y, 2 + 5 + 2);
    EXPECT_EQ(texts[3].text, "\xD0\x96");
}

// ASCII glyphs of a font held whole are drawn from their decoded masks; a
// font too large to hold is drawn bit by bit. The same glyphs in both must
// give the same frame buffer, over a background of every byte value, for
// every glyph width the blends handle differently, clipped at each edge
// and the last bytes of the frame buffer, and after a change of colour.
TEST_F(Text, DecodedGlyphsDrawAsTheFileSays) {
    // Letters take these widths in turn: A is 1 wide, L is 40 and M is 1 again. At height 12 a
    // 40-column glyph takes 2 * 40 = 80 bytes, the most that is drawn uncut.
    const int widths[] = {1, 2, 3, 5, 6, 10, 11, 21, 22, 32, 33, 40};
    for (int height : {5, 12}) {
        SCOPED_TRACE(height);
        std::vector<FontGlyph> glyphs;
        for (size_t g = 0; g < 26; g++) {
            int w = widths[g % std::size(widths)];
            FontGlyph glyph = blank(height, w);
            // Mixes ink and gaps and leaves one row empty, a different one from letter to letter.
            // For A at height 5, row 0 is the empty one, rows 1 to 3 are inked and row 4 is blank
            // because 20 % 4 is 0.
            for (int y = 0; y < height; y++)
                for (int x = 0; x < w; x++)
                    if ((x * 7 + y * 5 + (int)g * 3) % 4 != 0 && y != (int)g % height)
                        glyph.rows[(size_t)y][(size_t)x] = '#';
            glyphs.push_back(glyph);
        }
        glyphs.push_back(solid(height, 4)); // code point 0x416
        std::string font = TEST_MakeFont(height, {{65, 90}, {0x416, 0x416}}, glyphs);
        std::string padded = font + std::string(40000, '\0'); // beyond what is read whole
        // In the last string A, K and B advance 2, 34 and 3 pixels, so L starts in the last column
        // of the screen, with its bottom row on the last line.
        const struct {
            int x, y;
            const char *text;
        } strings[] = {
            {3, 4, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
            {0, 20, "LKJIH\nGFEDCBA \xD0\x96Z"},
            {-7, 40, "ABCDEF"},
            {440, 60, "KLMNOPQ"},
            {100, -3, "ACEGIK"},
            {200, LCD_HEIGHT - 4, "BDFHJL"},
            {LCD_WIDTH - 50, LCD_HEIGHT - height, "XKLW"},
            {LCD_WIDTH - 40, LCD_HEIGHT - height, "AKBL"},
        };
        auto draw = [&](const std::string &name, const std::string &bytes) {
            // Both runs start with no names and no selected font, so the second cannot draw with
            // what the first selected.
            memset(FontNames, 0, sizeof(FontNames));
            LCD_SetFont(0);
            LCD_SetFont(install(name, bytes));
            EXPECT_NE(LCD_GetFont(), 0u);
            // 31 is odd, so any 256 bytes in a row take 256 different values. Both runs start from
            // the same pattern.
            for (size_t i = 0; i < sizeof(lcd.image); i++) lcd.image[i] = (uint8_t)(i * 31 + 7);
            for (uint16_t color : {(uint16_t)0xF81F, (uint16_t)0x07E0}) {
                LCD_SetFontColor(color);
                for (const auto &t : strings) {
                    LCD_PrintStringXY(t.x + color % 3, t.y, t.text);
                    LCD_PrintCharXY(t.x + 9, t.y + 1, (uint8_t)t.text[0]);
                }
            }
            return std::vector<uint8_t>(lcd.image, lcd.image + sizeof(lcd.image));
        };
        std::vector<uint8_t> bit_by_bit = draw("padded", padded), decoded = draw("held", font);
        size_t differ = 0;
        for (size_t i = 0; i < decoded.size(); i++) differ += decoded[i] != bit_by_bit[i];
        EXPECT_EQ(differ, 0u);
    }
}

// A font held in memory is read again once its file changes.
TEST_F(Text, AHeldFontIsReadAgainWhenItsFileChanges) {
    // Sets the access and modification times back by the given seconds. A failed assertion here
    // leaves only the lambda, not the test.
    auto age = [&](int seconds) {
        timespec times[2];
        clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= seconds;
        times[1] = times[0];
        ASSERT_EQ(utimensat(AT_FDCWD, dir.file("media/held.fon").c_str(), times, 0), 0);
    };
    unsigned font = install("held", TEST_MakeFont(5, {{65, 67}}, LETTERS));
    age(3600);
    LCD_SetFont(font);
    // Deselecting first makes the later LCD_SetFont a fresh selection, the point at which the
    // changed file has to be noticed.
    LCD_SetFont(0);
    // Same size, other ink: only the modification time tells.
    std::vector<FontGlyph> other = LETTERS;
    other[0] = {{"###", "#.#", "#.#", "#.#", "###"}};
    install("held", TEST_MakeFont(5, {{65, 67}}, other));
    // Half an hour away from the first stamp, so the two differ however coarsely the file system
    // keeps time.
    age(1800);
    TEST_Advance(1);
    LCD_SetFont(font);
    LCD_PrintStringXY(0, 0, "A");
    // The top row tells the files apart: the old A has ".#." there, the new one "###".
    EXPECT_EQ(TEST_Mask(0, 0, 3, 2, INK), (std::vector<std::string>{"###", "#.#"}));
}

} // namespace
