// The shipped configuration directory: every image and font the pages use
// is accepted by the readers at the size its user expects.
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "graphics/lcd_gfx.h"
#include "graphics/lcd_string.h"
#include "platform/lcd.h"
#include "support/files.h"
#include "support/screen.h"
#include "support/virtual_target.h"

namespace {

// Fills the screen before a draw, so that pixels of another colour show that the image reached it.
constexpr uint16_t SENTINEL = 0x1234;

// The file must measure cell_w * cols by cell_h * rows exactly. The arrows, 16 by 16 in 4 columns
// and 2 rows, make a file of 64 by 32.
struct ShippedImage {
    const char *path;
    int cell_w, cell_h; // what the widget draws at a time
    int cols, rows;     // cells in the file; 0 columns: as many as fit
};

// Paths are relative to the configuration directory that the fixture makes current. An icon with
// two rows stacks its cells, so the exit icon is 32 wide and 2 * 31 = 62 high.
const ShippedImage IMAGES[] = {
    // Page header icons: normal and pressed cells.
    {"media/exit.bmp", 32, 31, 1, 2},
    {"media/options.bmp", 32, 31, 1, 2},
    {"media/prevpage.bmp", 32, 31, 1, 2},
    {"media/nextpage.bmp", 32, 31, 1, 2},
    {"media/modelico.bmp", 32, 31, 1, 2},
    {"media/chansico.bmp", 32, 31, 1, 2},
    {"media/orderico.bmp", 32, 31, 1, 2},
    {"media/lay_add.bmp", 32, 31, 1, 2},
    {"media/lay_cfg.bmp", 32, 31, 1, 2},
    // Buttons by type.
    {"media/btn96_24.bmp", 96, 24, 1, 2},
    {"media/btn48_24.bmp", 48, 24, 1, 2},
    {"media/btn96_16.bmp", 96, 16, 1, 2},
    {"media/btn64_16.bmp", 64, 16, 1, 2},
    {"media/btn48_16.bmp", 48, 16, 1, 2},
    {"media/btn32_16.bmp", 32, 16, 1, 2},
    // Value selectors: the centre fields and the arrows (up, down, right, left).
    {"media/spin192.bmp", 192, 16, 1, 1},
    {"media/spin96.bmp", 96, 16, 1, 1},
    {"media/spinp96.bmp", 96, 16, 1, 1},
    {"media/spin64.bmp", 64, 16, 1, 1},
    {"media/spinp64.bmp", 64, 16, 1, 1},
    {"media/spin32.bmp", 32, 16, 1, 1},
    {"media/spinp32.bmp", 32, 16, 1, 1},
    {"media/arrows16.bmp", 16, 16, 4, 2},
    // Main page header and elements.
    {"media/bat.bmp", 48, 22, 1, 1},
    {"media/txpower.bmp", 48, 24, 8, 1},
    {"media/toggle0.bmp", 32, 31, 0, 1},
    {"media/toggle1.bmp", 32, 31, 0, 1},
    {"media/toggle2.bmp", 32, 31, 0, 1},
    {"media/noicon.bmp", 96, 96, 1, 1},
    {"modelico/heli.bmp", 96, 96, 1, 1},
    {"modelico/plane.bmp", 96, 96, 1, 1},
    {"modelico/multi.bmp", 96, 96, 1, 1},
    // The model menu of the standard mixer.
    {"media/mnumodel.bmp", 48, 47, 1, 2},
    {"media/mnurvrse.bmp", 48, 47, 1, 2},
    {"media/mnusubtr.bmp", 48, 47, 1, 2},
    {"media/mnutradj.bmp", 48, 47, 1, 2},
    {"media/mnuswash.bmp", 48, 47, 1, 2},
    {"media/mnuexpdr.bmp", 48, 47, 1, 2},
    {"media/mnuthrcv.bmp", 48, 47, 1, 2},
    {"media/mnupitcv.bmp", 48, 47, 1, 2},
    {"media/mnugyro.bmp", 48, 47, 1, 2},
    {"media/mnutrim.bmp", 48, 47, 1, 2},
    {"media/mnuswtch.bmp", 48, 47, 1, 2},
    {"media/mnuthrhd.bmp", 48, 47, 1, 2},
    {"media/mnufail.bmp", 48, 47, 1, 2},
    {"media/mnutimer.bmp", 48, 47, 1, 2},
    {"media/mnutelem.bmp", 48, 47, 1, 2},
    {"media/mnulog.bmp", 48, 47, 1, 2},
    {"media/mnucfg.bmp", 48, 47, 1, 2},
    // The page background.
    {"media/zuve12.bmp", 480, 272, 1, 1},
};

struct ShippedFont {
    const char *name;
    int max_height; // the smallest box it is drawn in
};

// The names double as file names without directory or extension, and are short enough to stay
// distinct in the 8 characters a slot keeps.
const ShippedFont FONTS[] = {
    {"normal", 15}, // 16-pixel buttons and selectors
    {"bold", 15},   {"narrow", 15},
    {"small", 13},  {"tiny", 10}, // 10-pixel value labels of the channel monitor
    {"large", 18},                // 24-pixel small boxes and the model name
    {"big", 24},                  // 39-pixel big boxes
};

// Both ends are included.
struct CodeRange {
    uint32_t first, last;
};
// Printable ASCII, the upper part of Latin-1 and Cyrillic. The space and the no-break space, 0x20
// and 0xA0, are left out.
constexpr CodeRange TEXT_RANGES[] = {{0x21, 0x7E}, {0xA1, 0xFF}, {0x401, 0x45F}};

// Works on the real files in the source tree instead of a temporary directory, and only reads
// them. The slot table is emptied before each test so that the fonts always find room.
class ShippedConfig : public testing::Test {
protected:
    void SetUp() override {
        TEST_InstallVirtualTarget();
        memset(FontNames, 0, sizeof(FontNames));
        LCD_SetFont(0);
        cd = std::make_unique<ChangeDir>(std::string(ZUVE_SOURCE_DIR) + "/filesystem/zuve12");
    }
    void TearDown() override { LCD_SetFont(0); }
    std::unique_ptr<ChangeDir> cd;
};

TEST_F(ShippedConfig, ImagesHaveTheirSizeAndEveryCellDraws) {
    for (const ShippedImage &i : IMAGES) {
        SCOPED_TRACE(i.path);
        uint16_t w = 0, h = 0;
        // Ends the whole test if an image cannot be read, as the size checks below would have
        // nothing to go on; the EXPECT checks let the loop go on to the next image.
        ASSERT_TRUE(LCD_ImageDimensions(i.path, &w, &h));
        // A strip with 0 columns takes the count from its own width: a toggle file 160 wide would
        // give 160 / 32 = 5 cells.
        int cols = i.cols ? i.cols : w / i.cell_w;
        if (i.cols) {
            EXPECT_EQ(w, i.cell_w * i.cols);
        }
        EXPECT_GT(cols, 0);
        // For strips of open length this is the real width check, since the division above drops
        // any remainder.
        EXPECT_EQ(w % i.cell_w, 0);
        EXPECT_EQ(h, i.cell_h * i.rows);
        for (int r = 0; r < i.rows; r++)
            for (int c = 0; c < cols; c++) {
                // Refilled for every cell, or pixels left by the one before would count for this
                // one.
                TEST_FillScreen(SENTINEL);
                // The last two arguments pick the cell by its top left corner in the file: column
                // 3, row 1 of the arrows starts at 48, 16.
                LCD_DrawWindowedImageFromFile(0, 0, i.path, i.cell_w, i.cell_h, c * i.cell_w,
                                              r * i.cell_h);
                EXPECT_GT(TEST_CountOther(SENTINEL), 0) << c << "," << r;
            }
    }
}

TEST_F(ShippedConfig, SplashFitsTheWelcomePage) {
    uint16_t w = 0, h = 0;
    ASSERT_TRUE(LCD_ImageDimensions("media/splash.bmp", &w, &h));
    EXPECT_LT(w, 470);
    EXPECT_LE(h, 251);
    TEST_FillScreen(SENTINEL);
    LCD_DrawImageFromFile(0, 0, "media/splash.bmp");
    // More than half the picture's pixels must change, which leaves room for some that are not
    // drawn or happen to match the fill.
    EXPECT_GT(TEST_CountOther(SENTINEL), w * h / 2);
}

TEST_F(ShippedConfig, FontsOpenFitTheirBoxesAndCoverTheirScripts) {
    for (const ShippedFont &f : FONTS) {
        SCOPED_TRACE(f.name);
        unsigned font = FONT_GetFromString(f.name);
        LCD_SetFont(font);
        // A font that is refused leaves the one from the previous turn selected, so comparing
        // slots is what detects it.
        ASSERT_EQ(LCD_GetFont(), font);
        uint16_t w, h;
        LCD_GetCharDimensions('A', &w, &h);
        EXPECT_LE(h, f.max_height);
        EXPECT_GE(h, 9);
        // A glyph is drawn from at most 80 bytes, and a column takes one byte for every 8 rows
        // begun. Height 15 needs 2 bytes and allows 40 columns; height 18 needs 3 and allows 26.
        int whole_columns = 80 / ((h - 1) / 8 + 1);
        for (const CodeRange &r : TEXT_RANGES)
            for (uint32_t c = r.first; c <= r.last; c++) {
                LCD_GetCharDimensions(c, &w, &h);
                EXPECT_GT(w, 0) << "U+" << std::hex << c;
                // A wider glyph would lose its right-hand columns on screen while still advancing
                // by its full width.
                EXPECT_LE(w, whole_columns) << "U+" << std::hex << c;
            }
        TEST_FillScreen(0);
        LCD_SetFontColor(0xFFFF);
        // One character from each range: A, U+00E9 and U+0416.
        LCD_PrintStringXY(0, 0, "A\xC3\xA9\xD0\x96");
        EXPECT_GT(TEST_CountOther(0), 20);
    }
}

} // namespace
