#include "gui/bargraph.h"

#include <gtest/gtest.h>

#include "gui_fixture.h"

namespace {

constexpr uint16_t BG = 0x0001, POS = 0x0F00, NEG = 0x00F0, ZERO = 0xFFFF, FRAME = 0x8410;

int32_t value_of(void *data) {
    return *static_cast<int *>(data);
}

class Bars : public GuiScreen {
protected:
    void SetUp() override {
        GuiScreen::SetUp();
        Display.bargraph = Display.trim = {BG, POS, NEG, ZERO, FRAME};
        TEST_FillScreen(SENTINEL);
    }
    void draw(uint16_t w, uint16_t h, int16_t min, int16_t max, uint8_t direction) {
        GUI_CreateBarGraph(&bar, 10, 40, w, h, min, max, direction, value_of, &value);
        GUI_DrawObject(&bar.header);
    }
    static constexpr uint16_t SENTINEL = 0x1234;
    GuiBarGraph bar{};
    int value = 0;
};

// Equal limits or no inside used to divide by zero.
TEST_F(Bars, DegenerateGraphsDrawNothing) {
    struct Case {
        uint16_t w, h;
        int16_t min, max;
    } cases[] = {{50, 10, 5, 5}, {50, 10, 10, -10}, {0, 10, 0, 10}, {50, 2, 0, 10}};
    for (const Case &c : cases)
        for (uint8_t direction = 0; direction <= TRIM_VERTICAL; direction++) {
            draw(c.w, c.h, c.min, c.max, direction);
            EXPECT_EQ(TEST_CountOther(SENTINEL), 0)
                << c.w << "x" << c.h << " " << c.min << ".." << c.max << " dir " << (int)direction;
        }
}

TEST_F(Bars, ColourByTheSideOfTheMiddle) {
    struct Case {
        int value;
        uint16_t color;
    } cases[] = {{1, ZERO}, {2, POS}, {0, NEG}, {99, POS}, {-99, BG}}; // at min: no bar
    for (const Case &c : cases) {
        value = c.value; // limits -1...4: the middle is 1; outside values are clamped
        draw(50, 10, -1, 4, BAR_HORIZONTAL);
        EXPECT_TRUE(TEST_PixelIs(11, 45, c.color)) << c.value;
        EXPECT_TRUE(TEST_PixelIs(10, 40, FRAME));
    }
}

TEST_F(Bars, TrimMarkerAtTheEnds) {
    // Inside 48 wide from x 11: the marker centre is at position 3 at min
    // and inside width - 4 at max; it is 7 wide from centre - 4.
    struct Case {
        int value;
        int centre;
    } cases[] = {{-100, 11 + 3}, {100, 11 + 44}};
    for (const Case &c : cases) {
        value = c.value;
        draw(50, 12, -100, 100, TRIM_HORIZONTAL);
        EXPECT_TRUE(TEST_PixelIs(c.centre - 4, 46, c.value < 0 ? NEG : POS)) << c.value;
        EXPECT_TRUE(TEST_PixelIs(c.centre + 2, 46, c.value < 0 ? NEG : POS)) << c.value;
        EXPECT_FALSE(TEST_PixelIs(c.centre + 3, 46, c.value < 0 ? NEG : POS)) << c.value;
    }
}

} // namespace
