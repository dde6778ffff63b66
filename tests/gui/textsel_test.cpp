/*
 * Drives the text selector from both ends: the helper that moves a number by a step, and the
 * widget as a finger or the keys reach it. The helper is called directly with a table of cases.
 * The widget tests feed touches, keys and control movements through the GUI, whose callbacks write
 * to variables shared by the whole namespace; a test then compares what was recorded. Because that
 * record outlives a single test, it has to be cleared before each new sequence of inputs.
 */
#include "gui/textsel.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include "gui_fixture.h"

namespace {

// The inputs are in the order of the helper's arguments. A direction of 1 or -1 moves by step, 2
// or -2 by big_step, and 0 only brings the value into range and onto a multiple of step.
struct StepCase {
    int value, min, max, direction, step, big_step;
    int expected;
    bool changed;
};

TEST(TextSelectHelper, StepsClampsAndRounds) {
    const StepCase cases[] = {
        {5, 0, 10, +1, 1, 5, 6, true},
        {5, 0, 10, -1, 1, 5, 4, true},
        {5, 0, 10, +2, 1, 5, 10, true},
        {5, 0, 10, -2, 1, 5, 0, true},
        {5, 0, 10, 0, 1, 5, 5, false},
        {10, 0, 10, +1, 1, 5, 10, false}, // at max: no move, no change
        {0, 0, 10, -1, 1, 5, 0, false},
        {8, 0, 10, +2, 1, 5, 10, true}, // big step clamped at max
        {2, 0, 10, -2, 1, 5, 0, true},
        {7, 0, 100, 0, 5, 10, 5, true}, // moved to the nearest multiple
        {8, 0, 100, 0, 5, 10, 10, true},
        {-7, -100, 100, 0, 5, 10, -5, true},
        {-8, -100, 100, 0, 5, 10, -10, true},
        {-5, -100, 100, 0, 5, 10, -5, false},
        {-6, -100, 100, 0, 4, 8, -4, true}, // a half rounds upward
        {12, 0, 14, +1, 5, 10, 14, true},   // 17 is clamped to max, not rounded
        {9, 0, 14, +1, 5, 10, 10, true},    // 14 rounds to 15 > max: stays below max
        {20, -100, 100, 0, 1, 1, 20, false},
        {200, 0, 65, 0, 1, 1, 65, true}, // out of range values come back in
    };
    for (const auto &c : cases) {
        // Starts as the opposite of the expected flag, so a helper that forgets to write it fails
        // in either case.
        bool changed = !c.changed;
        int r =
            GUI_TextSelectHelper(c.value, c.min, c.max, c.direction, c.step, c.big_step, &changed);
        EXPECT_EQ(r, c.expected) << c.value << " dir " << c.direction << " step " << c.step;
        EXPECT_EQ(changed, c.changed) << c.value << " dir " << c.direction;
    }
}

TEST(TextSelectHelper, ChangedFlagIsOptional) {
    EXPECT_EQ(GUI_TextSelectHelper(3, 0, 65, +1, 1, 1, nullptr), 4);
}

// ---- touch and keys ----

namespace sel {

std::vector<int> steps;
int presses;
// Calls with dir 0 leave no trace, so steps holds just the real moves and their sizes: 1 for a
// step, 2 for a big step.
const char *record_step(GuiObject *, int dir, void *) {
    if (dir) steps.push_back(dir);
    return "";
}
void record_press(GuiObject *, void *) {
    presses++;
}

class Selector : public GuiScreen {
protected:
    // The base screen has to be ready before the selector is created on it. The records are
    // cleared here since they are not members and would carry over from the test before.
    void SetUp() override {
        GuiScreen::SetUp();
        steps.clear();
        presses = 0;
        // Box 10, 40, 96 x 16: arrows at 10...25 and 90...105.
        GUI_CreateTextSelect(&s, 10, 40, TEXTSELECT_64, record_press, record_step, nullptr);
    }
    GuiTextSelect s{};
};

// x picks the part of the selector that is touched, holds is the number of repeats sent before the
// release, and presses counts calls of the press callback.
struct TouchCase {
    const char *name;
    uint16_t x;
    int holds;
    bool enabled;
    std::vector<int> steps;
    int presses;
};

// A hold replaces the step of the release rather than adding to it: three repeats on the right
// arrow give 2, 2, 2 and no final 1. On the field, two repeats still end in a single press.
TEST_F(Selector, TapsStepOnReleaseHoldsByTheBigStep) {
    const TouchCase cases[] = {
        {"tap right arrow", 100, 0, true, {1}, 0},
        {"tap left arrow", 12, 0, true, {-1}, 0},
        {"hold right arrow", 100, 3, true, {2, 2, 2}, 0},
        {"hold left arrow", 12, 2, true, {-2, -2}, 0},
        {"tap the field", 50, 0, true, {}, 1},
        {"hold the field", 50, 2, true, {}, 1},
        {"arrow of a disabled selector is its field", 100, 0, false, {}, 1},
    };
    for (const TouchCase &c : cases) {
        steps.clear();
        presses = 0;
        // Set for each case, as the selector is shared by the whole table and keeps its state from
        // one row to the next.
        GUI_TextSelectEnable(&s, c.enabled);
        GUI_CheckTouch({c.x, 45}, 0);
        EXPECT_TRUE(steps.empty()) << c.name << ": nothing before the release or a repeat";
        for (int i = 0; i < c.holds; i++) GUI_CheckTouch({c.x, 45}, 1);
        GUI_TouchRelease();
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_EQ(presses, c.presses) << c.name;
        // A state left over from one touch would show an arrow as pressed and could leak into the
        // next case.
        EXPECT_EQ(s.state, 0) << c.name;
    }
}

// Each arrow is 16 pixels wide: its first and last column step, the column
// beside it belongs to the field.
TEST_F(Selector, ArrowsEndAtTheirOwnEdges) {
    const struct {
        uint16_t x;
        std::vector<int> steps;
        int presses;
    } cases[] = {
        {10, {-1}, 0}, {25, {-1}, 0}, {26, {}, 1}, {89, {}, 1}, {90, {1}, 0}, {105, {1}, 0},
    };
    for (const auto &c : cases) {
        steps.clear();
        presses = 0;
        GUI_CheckTouch({c.x, 45}, 0);
        GUI_TouchRelease();
        EXPECT_EQ(steps, c.steps) << "x " << c.x;
        EXPECT_EQ(presses, c.presses) << "x " << c.x;
    }
}

// The arrows are centred in the width: 200 + (32 - 16) / 2 = 208. The lower one starts at 40 + 48
// - 16 = 72. Touches beside or between them must leave steps empty.
TEST_F(Selector, VerticalArrowsEndAtTheirOwnEdges) {
    GuiTextSelect v{};
    // Box 200, 40, 32 x 48: arrows at columns 208...223, rows 40...55 and 72...87.
    GUI_CreateTextSelect(&v, 200, 40, TEXTSELECT_VERT, nullptr, record_step, nullptr);
    const struct {
        uint16_t x, y;
        std::vector<int> steps;
    } cases[] = {
        {208, 40, {1}},  {223, 40, {1}},  {207, 40, {}}, {224, 40, {}},
        {216, 55, {1}},  {216, 56, {}},   {216, 71, {}}, {216, 72, {-1}},
        {208, 87, {-1}}, {223, 87, {-1}}, {207, 87, {}}, {224, 87, {}},
    };
    for (const auto &c : cases) {
        steps.clear();
        GUI_CheckTouch({c.x, c.y}, 0);
        GUI_TouchRelease();
        EXPECT_EQ(steps, c.steps) << c.x << ", " << c.y;
    }
}

TEST_F(Selector, LeftRightAndEnterWhileSelected) {
    GUI_SetSelected(&s.header);
    key(BUT_RIGHT);
    key(BUT_LEFT);
    key(BUT_ENTER);
    EXPECT_EQ(steps, (std::vector<int>{1, -1}));
    EXPECT_EQ(presses, 1);
    steps.clear();
    key(BUT_LEFT, 800); // long presses from 500 ms, every 100 ms
    // Needed before the next check, because all_of is true for an empty range and would pass if no
    // long press arrived.
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(std::all_of(steps.begin(), steps.end(), [](int d) { return d == -2; }));
    EXPECT_EQ(objTOUCHED, nullptr);
}

int input_source;
// Keeps only the source; the value that comes with it is not checked.
void take_input(GuiObject *, int source, int, void *) {
    input_source = source;
}

TEST_F(Selector, AMovedControlReachesASelectedSourceSelector) {
    GuiTextSelect source{};
    GUI_CreateTextSource(&source, 10, 60, TEXTSELECT_64, nullptr, record_step, take_input, nullptr);
    input_source = 0;
    GUI_SetSelected(&s.header); // no input callback: nothing
    GUI_HandleInput(3, 10000);
    EXPECT_EQ(input_source, 0);
    GUI_SetSelected(&source.header);
    // Draws what creating and selecting left to be drawn, so that the redraw expected at the end
    // can only come from the input.
    GUI_RefreshScreen();
    GUI_HandleInput(3, 10000);
    EXPECT_EQ(input_source, 3);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&source.header));
}

// The centre column is 200 + 32 / 2 = 216. The last touch, at 201, is inside the box and level
// with the lower arrow but left of its first column, 208, so it adds no third step.
TEST_F(Selector, VerticalLayoutHasItsArrowsAboveAndBelow) {
    GuiTextSelect v{};
    GUI_CreateTextSelect(&v, 200, 40, TEXTSELECT_VERT, nullptr, record_step, nullptr);
    EXPECT_EQ(v.header.box.width, 32);
    EXPECT_EQ(v.header.box.height, 48);
    GUI_CheckTouch({216, 42}, 0); // top centre: increment
    GUI_TouchRelease();
    GUI_CheckTouch({216, 86}, 0); // bottom centre: decrement
    GUI_TouchRelease();
    GUI_CheckTouch({201, 86}, 0); // bottom corner: no arrow
    GUI_TouchRelease();
    EXPECT_EQ(steps, (std::vector<int>{1, -1}));
}

} // namespace sel

} // namespace
