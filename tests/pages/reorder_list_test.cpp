/*
 * Opens the reorder list on an array of the fixture, works it by taps at fixed screen points, and
 * compares the array and the selected row. The page numbers the entries from 1 and edits the array
 * in place, so changes can be read before OK. show() must come first in a test: it sets
 * rows_shown, which done() and now() use as the length, and clears the recorded answers.
 */
#include "pages/reorder_list.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "pages/page_objects.h"

namespace {

std::vector<std::vector<int>> answers; // each done call: the list, or {-1} for null
// The done callback gets no length, so show() leaves it here.
uint8_t rows_shown;
void done(uint8_t *list) {
    if (!list) {
        answers.push_back({-1});
        return;
    }
    answers.push_back(std::vector<int>(list, list + rows_shown));
}
const char *name(uint8_t item) {
    // Static, because the returned pointer must outlive the call; the next call overwrites the
    // text. Item 0 is an empty row.
    static std::string text;
    text = item == REORDER_INSERTED ? "new" : item ? "Item " + std::to_string(item) : "";
    return text.c_str();
}

// Button rows at x 88: Move Up 40, Move Down 60, the copy target 90, Copy
// To 110, Insert 140, Remove 160; list rows of 10 pixels from y 40.
constexpr uint16_t UP = 45, DOWN = 65, COPY = 115, INSERT = 145, REMOVE = 165;

class Reorder : public PageScreen {
protected:
    void show(uint8_t count, uint8_t selected, uint8_t maximum) {
        answers.clear();
        // A maximum of 0 means a fixed size, so the count wins: 5 and 0 give 5 rows, 4 and 6 give
        // 6.
        rows_shown = std::max(count, maximum);
        PAGE_ShowReorderList(list, count, selected, maximum, name, done);
    }
    void press(uint16_t y) { tap(130, y); }
    // Aims at the middle of a row: row 3 covers y 70 to 79 and is touched at 75.
    void choose_row(int row) { tap(250, (uint16_t)(45 + 10 * row)); }
    void copy_target(int steps) {
        for (int i = 0; i < steps; i++) tap(175, 95); // the right arrow
    }
    std::vector<int> now() const { return std::vector<int>(list, list + rows_shown); }
    uint8_t selected() const { return (uint8_t)gui_objs.u.reorder.list.selectedItem; }

    // Must have room for the larger of count and maximum.
    uint8_t list[30] = {};
};

TEST_F(Reorder, StartsNumberedWithTheRowsTheMaximumAllows) {
    show(4, 1, 6);
    EXPECT_EQ(now(), (std::vector<int>{1, 2, 3, 4, 0, 0}));
    EXPECT_EQ(gui_objs.u.reorder.list.item_count, 6);
    EXPECT_EQ(selected(), 1);
    EXPECT_TRUE(PAGE_GetModal());
    EXPECT_TRUE(gui_objs.u.reorder.insert.header.flags & GUI_USED);
}

TEST_F(Reorder, WithoutAMaximumTheListCanNeitherGrowNorShrink) {
    show(5, 0, 0);
    EXPECT_EQ(gui_objs.u.reorder.list.item_count, 5);
    EXPECT_FALSE(gui_objs.u.reorder.insert.header.flags & GUI_USED);
    EXPECT_FALSE(gui_objs.u.reorder.remove.header.flags & GUI_USED);
}

struct MoveCase {
    const char *what;
    uint8_t count, selected, maximum;
    std::vector<uint16_t> presses;
    std::vector<int> list;
    uint8_t selected_after;
};

TEST_F(Reorder, MovesInsertsAndRemovesAtBothEnds) {
    // The selection follows the item: inserting at row 1 pushes item 2 down to row 2 and selects
    // it there. A second insert into a full list and the removal of the only entry left change
    // nothing. Removing the last entry selects the one before it.
    const MoveCase cases[] = {
        {"up at the top", 4, 0, 0, {UP}, {1, 2, 3, 4}, 0},
        {"up", 4, 2, 0, {UP, UP}, {3, 1, 2, 4}, 0},
        {"down at the end", 4, 3, 0, {DOWN}, {1, 2, 3, 4}, 3},
        {"down", 4, 1, 0, {DOWN, DOWN}, {1, 3, 4, 2}, 3},
        {"insert", 3, 1, 5, {INSERT}, {1, 255, 2, 3, 0}, 2},
        {"insert until full", 3, 0, 4, {INSERT, INSERT}, {255, 1, 2, 3}, 1},
        {"remove", 4, 1, 5, {REMOVE}, {1, 3, 4, 0, 0}, 1},
        {"remove the last", 4, 3, 5, {REMOVE}, {1, 2, 3, 0, 0}, 2},
        {"remove down to one", 2, 0, 3, {REMOVE, REMOVE}, {2, 0, 0}, 0},
    };
    for (const MoveCase &c : cases) {
        show(c.count, c.selected, c.maximum);
        for (uint16_t y : c.presses) press(y);
        EXPECT_EQ(now(), c.list) << c.what;
        EXPECT_EQ(selected(), c.selected_after) << c.what;
    }
}

TEST_F(Reorder, CopyToPutsTheSelectedItemAtTheTarget) {
    show(5, 0, 0);
    // The target starts at the selected row, 0. The copy overwrites item 3 there and shifts
    // nothing.
    copy_target(2); // position 2, the third row
    press(COPY);
    EXPECT_EQ(now(), (std::vector<int>{1, 2, 1, 4, 5}));
    copy_target(9); // stops at the last position
    press(COPY);
    EXPECT_EQ(now(), (std::vector<int>{1, 2, 1, 4, 1}));
    choose_row(3); // the target follows the selection: a copy onto itself
    press(COPY);
    EXPECT_EQ(now(), (std::vector<int>{1, 2, 1, 4, 1}));
}

TEST_F(Reorder, RowsPastTheEntriesCannotBeChosen) {
    show(3, 1, 6);
    // Row 4 is shown because the maximum is 6, but it holds no entry, so the selection stays at 1.
    choose_row(4);
    EXPECT_EQ(selected(), 1);
    choose_row(2);
    EXPECT_EQ(selected(), 2);
}

TEST_F(Reorder, OkGivesTheListThenNullCancelOnlyNull) {
    show(3, 0, 0);
    press(DOWN);
    tap(430, 10); // OK
    // The null call comes on both ways out, so only a call with a list means that the new order
    // was accepted.
    EXPECT_EQ(answers, (std::vector<std::vector<int>>{{2, 1, 3}, {-1}}));
    EXPECT_TRUE(GUI_IsEmpty());
    EXPECT_FALSE(PAGE_GetModal());
    show(3, 0, 0);
    press(DOWN);
    key(BUT_EXIT, 510); // the long-press Cancel
    EXPECT_EQ(answers, (std::vector<std::vector<int>>{{-1}}));
}

} // namespace
