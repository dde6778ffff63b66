#include "gui/gui.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <png.h>

#include "config/display.h"
#include "gui/dialog.h"
#include "platform/lcd.h"
#include "support/files.h"
#include "support/graphics_fixtures.h"
#include "support/screen.h"
#include "support/virtual_target.h"

namespace {

constexpr uint16_t SENTINEL = 0x1234, HEADER = 0xF800, BODY = 0x07E0, DIALOG = 0x001F;

uint16_t pattern(int x, int y) {
    return (uint16_t)(x * 131 + y * 7);
}

std::string background_image() {
    return TEST_MakeBmp(BMP_RGB565, LCD_WIDTH, LCD_HEIGHT, pattern);
}

class Background : public testing::Test {
protected:
    void SetUp() override {
        TEST_InstallVirtualTarget();
        TEST_FillScreen(SENTINEL);
        memset(&Display, 0, sizeof(Display));
        Display.background.hd_color = HEADER;
        Display.background.bg_color = BODY;
        Display.font[DIALOGBODY_FONT].fill_color = DIALOG;
        FullRedraw = 0;
        objDIALOG = nullptr;
        dir.write("media/zuve12.bmp", background_image());
        cd = std::make_unique<ChangeDir>(dir.path());
    }
    void TearDown() override { objDIALOG = nullptr; }

    // The rectangle shows expected(x, y); the rest of the screen is untouched.
    void expect_painted(int x, int y, int w, int h,
                        const std::function<uint16_t(int, int)> &expected) {
        for (int sy = 0; sy < LCD_HEIGHT; sy++)
            for (int sx = 0; sx < LCD_WIDTH; sx++) {
                bool inside = sx >= x && sx < x + w && sy >= y && sy < y + h;
                ASSERT_TRUE(TEST_PixelIs(sx, sy, inside ? expected(sx, sy) : SENTINEL))
                    << sx << "," << sy;
            }
    }

    TempDir dir;
    std::unique_ptr<ChangeDir> cd;
    GuiDialog dialog{};
};

TEST_F(Background, CopiedFromTheBackgroundImage) {
    GUI_DrawBackground(10, 20, 30, 40);
    expect_painted(10, 20, 30, 40, pattern);
}

TEST_F(Background, PaintedInTheHeaderAndBodyColours) {
    Display.background.drawn_background = 1;
    auto drawn = [](int, int y) { return y < 32 ? HEADER : BODY; };
    GUI_DrawBackground(5, 20, 10, 20);
    expect_painted(5, 20, 10, 20, drawn);
    TEST_FillScreen(SENTINEL);
    GUI_DrawBackground(0, 0, 4, 32);
    expect_painted(0, 0, 4, 32, drawn);
    TEST_FillScreen(SENTINEL);
    GUI_DrawBackground(100, 32, 4, 1);
    expect_painted(100, 32, 4, 1, drawn);
}

TEST_F(Background, NothingForAnEmptyRectangle) {
    GUI_DrawBackground(10, 10, 0, 5);
    GUI_DrawBackground(10, 10, 5, 0);
    EXPECT_EQ(TEST_CountOther(SENTINEL), 0);
}

TEST_F(Background, DuringAFullRedrawOnlyTheWholeScreen) {
    FullRedraw = 1;
    GUI_DrawBackground(10, 20, 30, 40);
    EXPECT_EQ(TEST_CountOther(SENTINEL), 0);
    objDIALOG = &dialog.header;
    FullRedraw = 2;
    GUI_DrawBackground(0, 0, LCD_WIDTH, LCD_HEIGHT);
    expect_painted(0, 0, LCD_WIDTH, LCD_HEIGHT, pattern);
}

TEST_F(Background, DialogBodyColourWhileADialogIsOpen) {
    objDIALOG = &dialog.header;
    GUI_DrawBackground(10, 20, 30, 40);
    expect_painted(10, 20, 30, 40, [](int, int) { return DIALOG; });
}

// The first screen is the background: no screen objects exist yet.
TEST(FirstScreen, ShowsTheBackground) {
    TempDir run;
    run.write("filesystem/zuve12/media/zuve12.bmp", background_image());
    RunResult r =
        TEST_RunHeadless(run.path(), "wait 300\nscreenshot " + run.file("shot.png") + "\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, run.file("shot.png").c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(image.width, (unsigned)LCD_WIDTH);
    ASSERT_EQ(image.height, (unsigned)LCD_HEIGHT);
    for (int y = 0; y < LCD_HEIGHT; y++)
        for (int x = 0; x < LCD_WIDTH; x++) {
            Rgb want = LCD_Expand(pattern(x, y));
            const uint8_t *p = &rgb[(size_t)(y * LCD_WIDTH + x) * 3];
            ASSERT_TRUE(p[0] == want.r && p[1] == want.g && p[2] == want.b) << x << "," << y;
        }
}

} // namespace
