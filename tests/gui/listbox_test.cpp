#include "gui/listbox.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "list_fixture.h"

namespace {

std::vector<int> selected, long_pressed;
const char *item_name(uint8_t item, void *) {
    static std::string name;
    name = "Item " + std::to_string(item);
    return name.c_str();
}
void on_select(GuiObject *, uint16_t item, void *) {
    selected.push_back(item);
}
void on_long_press(GuiObject *, uint16_t item, void *) {
    long_pressed.push_back(item);
}

constexpr uint16_t LIST_BG = 0x0841, LIST_FG = 0x7BEF, SELECT_BG = 0x001F, SELECT_FG = 0xFFE0;

class Listbox : public ListScreen {
protected:
    void SetUp() override {
        ListScreen::SetUp();
        selected.clear();
        long_pressed.clear();
        Display.listbox = {0, LIST_BG, LIST_FG, SELECT_BG, SELECT_FG};
    }
    // At 10, 40, 100 wide and 98 high: rows of 10 pixels, 10 of them.
    void create(uint8_t items, int16_t sel, bool with_long_press = true) {
        GUI_CreateListBox(&list, 10, 40, 100, 98, items, sel, item_name, on_select,
                          with_long_press ? on_long_press : nullptr, nullptr);
    }
    GuiListbox list{};
};

TEST_F(Listbox, RowsVisibleAndTheFirstItemShown) {
    struct Case {
        uint8_t items;
        int16_t sel;
        int visible, first, positions;
    } cases[] = {
        {10, 3, 10, 0, 0},                         // all fit: no scroll bar
        {4, -1, 4, 0, 0},    {30, -1, 10, 0, 21},  // nothing selected: the top
        {30, 12, 10, 7, 21},                       // the selection in the middle of the view
        {30, 2, 10, 0, 21},  {30, 25, 10, 20, 21}, // near the end: the last full view
        {30, 30, 10, 0, 21},                       // past the last item: none selected
    };
    for (const Case &c : cases) {
        create(c.items, c.sel);
        EXPECT_EQ(list.text_height, 10);
        EXPECT_EQ(list.entries_per_page, c.visible) << (int)c.items << " " << c.sel;
        EXPECT_EQ(list.cur_pos, c.first) << (int)c.items << " " << c.sel;
        bool bar = list.scrollbar.header.flags & GUI_USED;
        EXPECT_EQ(bar, c.positions != 0);
        if (bar) {
            EXPECT_EQ(GUI_GetScrollbarNumItems(&list.scrollbar), c.positions);
            EXPECT_EQ(list.header.box.width, 84) << "the bar takes the right 16 pixels";
        } else {
            EXPECT_EQ(list.header.box.width, 100);
        }
        GUI_RemoveAllObjects();
    }
}

TEST_F(Listbox, RightAndLeftStepAndScrollTheSelection) {
    create(12, -1);
    key(BUT_RIGHT); // from none to the first
    EXPECT_EQ(list.selectedItem, 0);
    key(BUT_LEFT); // nothing before the first
    for (int i = 0; i < 10; i++) key(BUT_RIGHT);
    EXPECT_EQ(list.selectedItem, 10);
    EXPECT_EQ(list.cur_pos, 1); // one line to keep it shown
    EXPECT_EQ(list.scrollbar.cur_pos, 1);
    key(BUT_RIGHT);
    key(BUT_RIGHT); // nothing after the last
    EXPECT_EQ(list.selectedItem, 11);
    EXPECT_EQ(list.cur_pos, 2);
    std::vector<int> expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(selected, expected);
}

// Enter is the list's only while it is the selection; otherwise the page
// (here an action behind it) gets it.
TEST_F(Listbox, EnterActsOnTheSelectionWhileTheListIsSelected) {
    static int page_got;
    page_got = 0;
    ButtonAction page{};
    BUTTON_RegisterCallback(
        &page, INPUT_KeyBit(BUT_ENTER), BTN_PRESS,
        [](uint32_t, uint8_t, void *) -> unsigned { return (unsigned)++page_got; }, nullptr);
    create(5, 2);
    key(BUT_ENTER);
    EXPECT_EQ(page_got, 1);
    EXPECT_TRUE(long_pressed.empty());
    GUI_SetSelected(&list.header);
    key(BUT_ENTER);
    EXPECT_EQ(page_got, 1);
    EXPECT_EQ(long_pressed, std::vector<int>{2});
    GUI_RemoveAllObjects();
    create(5, 3, false); // without a long-press callback Enter selects again
    GUI_SetSelected(&list.header);
    selected.clear();
    key(BUT_ENTER);
    EXPECT_EQ(selected, std::vector<int>{3});
    BUTTON_UnregisterCallback(&page);
}

TEST_F(Listbox, TouchSelectsARowAndAHoldActsOnce) {
    create(5, 0);
    GUI_CheckTouch({20, 62}, 0); // row 2
    GUI_TouchRelease();
    EXPECT_EQ(selected, std::vector<int>{2});
    GUI_CheckTouch({20, 65}, 0);
    for (int i = 0; i < 4; i++) GUI_CheckTouch({20, 65}, 1);
    GUI_TouchRelease();
    EXPECT_EQ(long_pressed, std::vector<int>{2});
    GUI_CheckTouch({20, 95}, 0); // below the last item
    GUI_TouchRelease();
    EXPECT_EQ(selected, std::vector<int>{2});
}

TEST_F(Listbox, ScrollingByPagesPullsTheSelectionAlong) {
    create(30, 3);
    key(BUT_DOWN, 510); // one long press: a page
    EXPECT_EQ(list.cur_pos, 10);
    EXPECT_EQ(list.selectedItem, 10);
    key(BUT_DOWN, 610); // two more: stops at the last full view
    EXPECT_EQ(list.cur_pos, 20);
    EXPECT_EQ(list.selectedItem, 20);
    key(BUT_UP, 510);
    EXPECT_EQ(list.cur_pos, 10);
    EXPECT_EQ(list.selectedItem, 19);
    EXPECT_EQ(list.scrollbar.cur_pos, 10);
}

TEST_F(Listbox, DrawsTheShownItemsAndTheSelection) {
    create(30, 12);
    GUI_DrawListbox(&list.header, true);
    // Item 12 is the sixth row shown (first 7): highlighted, text in its colour.
    EXPECT_TRUE(TEST_PixelIs(12, 90, SELECT_BG));
    EXPECT_TRUE(TEST_PixelIs(15, 91, SELECT_FG));
    EXPECT_TRUE(TEST_PixelIs(15, 81, LIST_FG));
    EXPECT_TRUE(TEST_PixelIs(12, 80, LIST_BG));
}

TEST_F(Listbox, RemovingTheListRemovesItsBarAndKeys) {
    create(30, 0);
    GUI_RemoveObj(&list.header);
    EXPECT_TRUE(GUI_IsEmpty());
    key(BUT_RIGHT);
    EXPECT_TRUE(selected.empty());
}

} // namespace
