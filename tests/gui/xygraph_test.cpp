/*
 * Checks the graph widget at its limits: boxes and ranges that leave nothing to scale must draw no
 * pixel and report no touch, while a valid graph turns pixels into values. Touches go through the
 * GUI to a callback that stores the last point and counts the calls.
 */
#include "gui/xygraph.h"

#include <gtest/gtest.h>

#include "gui_fixture.h"

namespace {

int16_t touched_x, touched_y;
int touches;
bool take_touch(int16_t x, int16_t y, void *) {
    touched_x = x;
    touched_y = y;
    touches++;
    return true;
}
int16_t line(int16_t x, void *) {
    return x;
}

class Graph : public GuiScreen {
protected:
    // The screen is filled with a colour the graph's palette does not contain, so one drawn pixel
    // is enough to be counted.
    void SetUp() override {
        GuiScreen::SetUp();
        Display.xygraph = {0x0001, 0xFFFF, 0x4208, 0x8410, 0xF800, 0x07FF};
        touches = 0;
        TEST_FillScreen(SENTINEL);
    }
    static constexpr uint16_t SENTINEL = 0x1234;
    GuiXYGraph g{};
};

// Equal limits or an empty box used to divide by zero.
TEST_F(Graph, DegenerateGraphsDrawNothingAndIgnoreTouches) {
    struct Case {
        uint16_t w, h;
        int16_t min_x, max_x, min_y, max_y;
    } cases[] = {{0, 50, -10, 10, -10, 10},
                 {50, 0, -10, 10, -10, 10},
                 {50, 50, 10, 10, -10, 10},
                 {50, 50, -10, 10, 0, 0},
                 {50, 50, -10, -11, -10, 10}};
    for (const Case &c : cases) {
        // The call takes both minimums before both maximums, unlike the order in the table.
        GUI_CreateXYGraph(&g, 10, 40, c.w, c.h, c.min_x, c.min_y, c.max_x, c.max_y, 5, 5, line,
                          nullptr, take_touch, nullptr);
        GUI_DrawObject(&g.header);
        GUI_CheckTouch({10, 40}, 0);
        GUI_TouchRelease();
        EXPECT_EQ(TEST_CountOther(SENTINEL), 0) << c.w << "x" << c.h;
        EXPECT_EQ(touches, 0) << c.w << "x" << c.h;
    }
}

TEST_F(Graph, TouchesAreConvertedToValues) {
    // 101 values across 101 pixels: one value a pixel, y counted upward.
    GUI_CreateXYGraph(&g, 10, 40, 101, 101, -50, -50, 50, 50, 0, 0, line, nullptr, take_touch,
                      nullptr);
    struct Case {
        uint16_t x, y;
        int16_t vx, vy;
    } cases[] = {{10, 140, -50, -50}, {110, 40, 50, 50}, {60, 90, 0, 0}};
    // Pixel 60, 90 is 50 columns and 50 rows into the box: x is -50 + 50 = 0 and y is 50 - 50 = 0.
    for (const Case &c : cases) {
        GUI_CheckTouch({c.x, c.y}, 0);
        GUI_TouchRelease();
        EXPECT_EQ(touched_x, c.vx) << c.x << "," << c.y;
        EXPECT_EQ(touched_y, c.vy) << c.x << "," << c.y;
    }
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&g.header));
}

} // namespace
