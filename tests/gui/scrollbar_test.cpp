#include "gui/scrollbar.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "gui/label.h"
#include "list_fixture.h"
#include "platform/lcd.h"

namespace {

constexpr uint16_t TRACK = 0x1111, THUMB = 0x2222;

std::vector<int> steps;
// Moves one position per step, as an owner would.
int follow(GuiObject *, uint8_t pos, int8_t step, void *) {
    steps.push_back(step);
    return pos + step;
}

class Scrollbar : public ListScreen {
protected:
    void SetUp() override {
        ListScreen::SetUp();
        steps.clear();
        Display.scrollbar = {TRACK, THUMB};
    }
    // At 100, 40, 100 high: the split is at thumb offset + 21 from the top.
    void create(uint8_t positions, uint8_t pos = 0) {
        GUI_CreateScrollbar(&bar, 100, 40, 100, positions, nullptr, follow, nullptr);
        GUI_SetScrollbar(&bar, pos);
    }
    void tap(uint16_t y, int holds = 0) {
        GUI_CheckTouch({105, y}, 0);
        for (int i = 0; i < holds; i++) GUI_CheckTouch({105, y}, 1);
        GUI_TouchRelease();
    }
    GuiScrollbar bar{};
};

TEST_F(Scrollbar, TapsStepALineOnReleaseHoldsAPage) {
    struct Case {
        uint16_t y;
        int holds;
        std::vector<int> steps;
    } cases[] = {
        {45, 0, {-1}},     // above the split
        {130, 0, {1}},     // below it
        {45, 2, {-2, -2}}, // each repeat a page, nothing on release
        {130, 1, {2}},
    };
    for (const Case &c : cases) {
        create(10, 5); // thumb offset 5 * 58 / 9 = 32: split at y 40 + 53
        steps.clear();
        tap(c.y, c.holds);
        EXPECT_EQ(steps, c.steps) << "y " << c.y << " holds " << c.holds;
        GUI_RemoveObj(&bar.header);
    }
}

TEST_F(Scrollbar, TheSplitFollowsTheThumb) {
    create(10, 0); // split at 40 + 21
    tap(60);
    tap(61);
    EXPECT_EQ(steps, (std::vector<int>{-1, 1}));
}

// Fewer than two positions used to divide by zero when split.
TEST_F(Scrollbar, FewerThanTwoPositionsIgnoreTouchesAndKeys) {
    for (uint8_t positions : {uint8_t{0}, uint8_t{1}}) {
        create(positions);
        tap(45, 1);
        key(BUT_DOWN, 600);
        EXPECT_TRUE(steps.empty()) << (int)positions;
        EXPECT_EQ(objTOUCHED, nullptr);
        GUI_RemoveObj(&bar.header);
    }
}

TEST_F(Scrollbar, LongPressesOfUpAndDownStepByPages) {
    create(10, 5);
    key(BUT_DOWN, 610); // long presses after > 500 and > 600 ms
    key(BUT_UP, 510);
    EXPECT_EQ(steps, (std::vector<int>{2, 2, -2}));
    steps.clear();
    key(BUT_DOWN); // a short press is the selection's
    EXPECT_TRUE(steps.empty());
    GUI_SetHidden(&bar.header, true);
    key(BUT_DOWN, 510);
    EXPECT_TRUE(steps.empty());
}

TEST_F(Scrollbar, KeysGoToAModalObjectAfterTheBar) {
    create(10, 5);
    GuiLabel modal{};
    GUI_CreateLabelBox(&modal, 0, 0, 10, 10, &Display.font[DEFAULT_FONT], nullptr, nullptr, "");
    modal.header.flags |= GUI_MODAL;
    key(BUT_DOWN, 510);
    EXPECT_TRUE(steps.empty());
    GUI_RemoveAllObjects(); // before the label goes out of scope
}

TEST_F(Scrollbar, ThumbAtBothEnds) {
    struct Case {
        uint8_t pos;
        int thumb_y; // 10 rows from here
    } cases[] = {{0, 56}, {9, 56 + 58}, {200, 56 + 58}};
    for (const Case &c : cases) {
        create(10, c.pos);
        GUI_DrawScrollbar(&bar.header);
        EXPECT_TRUE(TEST_PixelIs(108, c.thumb_y, THUMB)) << (int)c.pos;
        EXPECT_TRUE(TEST_PixelIs(108, c.thumb_y + 9, THUMB)) << (int)c.pos;
        EXPECT_TRUE(TEST_PixelIs(108, c.thumb_y - 1, TRACK) || c.pos == 0) << (int)c.pos;
        EXPECT_TRUE(TEST_PixelIs(108, c.thumb_y + 10, TRACK) || c.pos != 0) << (int)c.pos;
        GUI_RemoveObj(&bar.header);
    }
}

// A bar still on the screen as drawn has only its thumb drawn again when it
// moves: the screen is then what a full redraw draws, and only the rows from
// the old thumb to the new one are shown again. A held arrow or a bar hidden
// meanwhile is drawn whole.
TEST_F(Scrollbar, AMovedThumbIsAllThatIsDrawnAgain) {
    create(20, 0); // thumb offsets: position * 58 / 19
    GUI_DrawScreen();
    struct Move {
        const char *what;
        std::function<void()> change;
        int shown_rows;
    } moves[] = {
        {"one position down", [&] { GUI_SetScrollbar(&bar, 1); }, 3 + 10},
        {"four more", [&] { GUI_SetScrollbar(&bar, 5); }, 12 + 10},
        {"to the end", [&] { GUI_SetScrollbar(&bar, 19); }, 43 + 10},
        {"beyond the end", [&] { GUI_SetScrollbar(&bar, 200); }, 0},
        {"back up", [&] { GUI_SetScrollbar(&bar, 18); }, 4 + 10},
        {"the up arrow held",
         [&] {
             GUI_CheckTouch({105, 45}, 0);
         },
         100},
        {"and let go", [&] { GUI_TouchRelease(); }, 100},
        {"hidden and shown",
         [&] {
             GUI_SetHidden(&bar.header, true);
             GUI_RefreshScreen();
             GUI_SetHidden(&bar.header, false);
             GUI_SetScrollbar(&bar, 2);
         },
         100},
    };
    for (const Move &m : moves) {
        SCOPED_TRACE(m.what);
        m.change();
        lcd.update = {};
        GUI_RefreshScreen();
        EXPECT_EQ(lcd.update.y1 - lcd.update.y0, m.shown_rows);
        std::vector<uint8_t> drawn(lcd.image, lcd.image + sizeof(lcd.image));
        GUI_DrawScreen();
        EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), lcd.image));
    }
}

TEST_F(Scrollbar, SetMarksDirtyOnlyOnAChange) {
    create(10, 3);
    GUI_DrawObject(&bar.header);
    GUI_SetScrollbar(&bar, 3);
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&bar.header));
    GUI_SetScrollbar(&bar, 4);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&bar.header));
    EXPECT_EQ(GUI_GetScrollbarNumItems(&bar), 10);
}

} // namespace
