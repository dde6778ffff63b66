#include "gui/scrollable.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "gui/button.h"
#include "gui/label.h"
#include "list_fixture.h"
#include "platform/lcd.h"

namespace {

// Rows of 20 pixels: a label with the row's number and, when the row is
// selectable, a touchable label beside it.
constexpr int ROW_HEIGHT = 20, MAX_ROWS = 12;
struct Rows {
    GuiLabel name[MAX_ROWS], value[MAX_ROWS];
    std::vector<int> built, units;
    bool selectable = true;
    int touched = -1;
} rows;

int row_units(int absrow, void *) {
    return rows.units.empty() ? 1 : rows.units[(size_t)absrow];
}
void touch_value(GuiObject *obj, int8_t press_type, const void *) {
    for (int i = 0; i < MAX_ROWS; i++)
        if (press_type == TOUCH_FIRST && obj == &rows.value[i].header) rows.touched = i;
}
int build_row(int absrow, int relrow, int y, void *) {
    rows.built.push_back(absrow);
    GUI_CreateLabelBox(&rows.name[relrow], 10, (uint16_t)y, 40, 18, &Display.font[DEFAULT_FONT],
                       nullptr, nullptr, "");
    if (!rows.selectable) return 0;
    GUI_CreateLabelBox(&rows.value[relrow], 60, (uint16_t)y, 40, 18, &Display.font[DEFAULT_FONT],
                       nullptr, touch_value, "");
    return 1;
}
GuiObject *row_object(int relrow, int col, void *) {
    return col == 0 ? &rows.name[relrow].header : &rows.value[relrow].header;
}
// The absolute row of a value label that is selected (by its place on screen).
int selected_row(const GuiScrollable &s) {
    GuiObject *sel = GUI_GetSelected();
    if (!sel) return -1;
    return s.cur_row + (sel->box.y - s.header.box.y) / ROW_HEIGHT;
}

class Scrollable : public ListScreen {
protected:
    void SetUp() override {
        ListScreen::SetUp();
        rows = {};
        memset(rows.name, 0, sizeof(rows.name));
        memset(rows.value, 0, sizeof(rows.value));
    }
    // At 10, 40: 200 wide (184 for the rows), 120 high: 6 rows of 20.
    void create(uint8_t items, bool sized = false) {
        GUI_CreateScrollable(&s, 10, 40, 200, 120, ROW_HEIGHT, items, build_row, row_object,
                             sized ? row_units : nullptr, nullptr);
    }
    // Shows each view in turn, each time expecting the screen a full redraw
    // of it draws.
    void expect_views_like_a_full_redraw(std::initializer_list<int> firsts) {
        GUI_DrawScreen();
        for (int first : firsts) {
            SCOPED_TRACE(first);
            GUI_ShowScrollableRowOffset(&s, first << 8);
            GUI_RefreshScreen();
            std::vector<uint8_t> scrolled(lcd.image, lcd.image + sizeof(lcd.image));
            GUI_DrawScreen();
            EXPECT_TRUE(std::equal(scrolled.begin(), scrolled.end(), lcd.image));
        }
    }
    GuiScrollable s{};
    GuiButton before{}, after{}; // objects around the scrollable
};

TEST_F(Scrollable, BuildsTheRowsThatFit) {
    create(10);
    EXPECT_EQ(rows.built, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(GUI_ScrollableVisibleRows(&s), 6);
    EXPECT_EQ(s.num_selectable, 6);
    EXPECT_EQ(s.header.box.width, 184);
    EXPECT_FALSE(s.scrollbar.header.flags & GUI_HIDDEN);
    EXPECT_TRUE(rows.value[3].header.flags & GUI_IN_SCROLLABLE);
    EXPECT_EQ(GUI_FindScrollableParent(&rows.value[3].header), &s.header);
    EXPECT_EQ(list_length(), 2); // the scrollable and its bar; the rows are its own
}

TEST_F(Scrollable, AllRowsShownHideTheBar) {
    create(4);
    EXPECT_EQ(GUI_ScrollableVisibleRows(&s), 4);
    EXPECT_TRUE(s.scrollbar.header.flags & GUI_HIDDEN);
}

TEST_F(Scrollable, ShowingARowKeepsTheViewFull) {
    struct Case {
        int row, first, bar;
    } cases[] = {
        {8, 4, 9}, {9, 4, 9}, {5, 4, 9}, // shown already: no scrolling
        {1, 1, 4}, {0, 0, 0},
    };
    create(10);
    for (const Case &c : cases) {
        GuiObject *obj = GUI_ShowScrollableRowCol(&s, c.row, 1);
        EXPECT_EQ(GUI_ScrollableCurrentRow(&s), c.first) << "row " << c.row;
        EXPECT_EQ(obj, &rows.value[c.row - c.first].header) << "row " << c.row;
        EXPECT_EQ(s.scrollbar.cur_pos, c.bar) << "row " << c.row;
    }
    EXPECT_EQ(GUI_GetScrollableObj(&s, 7, 1), nullptr); // not shown
}

TEST_F(Scrollable, TallRowsEndTheViewWhereTheyFit) {
    rows.units = {1, 2, 1, 3, 1, 1, 2, 1, 1, 1};
    create(10, true);
    // Rows 0-3 take 7 units of 6: row 3 (60 high at y 80) sticks out too far.
    EXPECT_EQ(rows.built, (std::vector<int>{0, 1, 2}));
    rows.built.clear();
    GUI_ShowScrollableRowCol(&s, 9, 0);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&s), 5); // rows 5-9: 6 units
}

TEST_F(Scrollable, DownWalksIntoTheNextRowsAndOut) {
    create(10);
    GUI_CreateButton(&after, 300, 40, BUTTON_96, nullptr, nullptr, nullptr);
    std::vector<int> walk;
    for (int i = 0; i < 11; i++) {
        key(BUT_DOWN);
        walk.push_back(GUI_GetSelected() == &after.header ? 100 : selected_row(s));
    }
    EXPECT_EQ(walk, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100}));
    EXPECT_EQ(GUI_ScrollableCurrentRow(&s), 4);
    key(BUT_DOWN); // wraps to the top: the view goes back up
    EXPECT_EQ(selected_row(s), 0);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&s), 0);
    key(BUT_UP); // and Up from the first row leaves for the last object
    EXPECT_EQ(GUI_GetSelected(), &after.header);
    key(BUT_UP); // entering from below shows the end
    EXPECT_EQ(selected_row(s), 9);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&s), 4);
    for (int i = 0; i < 5; i++) key(BUT_UP);
    EXPECT_EQ(selected_row(s), 4);
    key(BUT_UP);
    EXPECT_EQ(selected_row(s), 3);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&s), 3);
}

// Walking through the other objects must not move the view.
TEST_F(Scrollable, WalksAroundItDoNotScrollIt) {
    GUI_CreateButton(&before, 300, 10, BUTTON_96, nullptr, nullptr, nullptr);
    create(10);
    GUI_CreateButton(&after, 300, 40, BUTTON_96, nullptr, nullptr, nullptr);
    GUI_ShowScrollableRowCol(&s, 9, 1);
    GUI_SetSelected(&after.header);
    key(BUT_DOWN); // wraps to before
    EXPECT_EQ(GUI_GetSelected(), &before.header);
    key(BUT_UP); // back to after
    EXPECT_EQ(GUI_GetSelected(), &after.header);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&s), 4);
}

TEST_F(Scrollable, PagesScrollWithTheSelection) {
    create(20);
    GUI_SetSelected(&rows.value[2].header);
    key(BUT_DOWN, 510); // one page
    EXPECT_EQ(GUI_ScrollableCurrentRow(&s), 6);
    EXPECT_EQ(selected_row(s), 6); // row 2 went off the top: the first shown
    key(BUT_DOWN, 710);            // three more, the last stopping at the end
    EXPECT_EQ(GUI_ScrollableCurrentRow(&s), 14);
    EXPECT_EQ(s.scrollbar.cur_pos, 19);
    GUI_SetSelected(&rows.value[5].header); // row 19
    key(BUT_UP, 510);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&s), 8);
    EXPECT_EQ(selected_row(s), 13); // kept in view: the last shown
}

TEST_F(Scrollable, BookmarksRestoreTheViewAndTheObject) {
    create(20);
    GUI_ShowScrollableRowCol(&s, 12, 1);
    int mark = GUI_ScrollableGetObjRowOffset(&s, &rows.value[3].header);
    EXPECT_EQ(mark, 12 * 256 + 3);
    GUI_ShowScrollableRowCol(&s, 0, 1);
    EXPECT_EQ(GUI_ShowScrollableRowOffset(&s, mark), &rows.value[3].header);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&s), 12);
    EXPECT_EQ(GUI_ShowScrollableRowOffset(&s, 2 * 256 + 40), &rows.value[5].header);
}

TEST_F(Scrollable, TouchesReachTheRowObjects) {
    create(10);
    GUI_ShowScrollableRowCol(&s, 9, 1);
    GUI_CheckTouch({70, 105}, 0); // the fourth row shown
    GUI_TouchRelease();
    EXPECT_EQ(rows.touched, 3);
}

TEST_F(Scrollable, WithoutSelectableRowsItIsTheSelection) {
    rows.selectable = false;
    create(10);
    EXPECT_EQ(GUI_GetSelected(), &s.header);
    EXPECT_EQ(s.num_selectable, 0);
}

TEST_F(Scrollable, RemovingItRemovesRowsAndBar) {
    create(10);
    GUI_SetSelected(&rows.value[1].header);
    GUI_RemoveObj(&s.header);
    EXPECT_TRUE(GUI_IsEmpty());
    EXPECT_EQ(GUI_GetSelected(), nullptr);
    EXPECT_FALSE(rows.value[1].header.flags & GUI_USED);
}

TEST_F(Scrollable, NoRowsAtAll) {
    create(0);
    EXPECT_EQ(GUI_ScrollableVisibleRows(&s), 0);
    EXPECT_EQ(GUI_ShowScrollableRowCol(&s, 3, 0), nullptr);
    key(BUT_DOWN, 510);
    GUI_RefreshScreen();
}

// Rows whose labels hold texts of many widths, so that a row drawn where a
// longer one stood shows whether the old one was wiped.
int build_text_row(int absrow, int relrow, int y, void *) {
    static const char *const texts[] = {"1", "22222222", "333", "44444", "5", "6666666666"};
    GUI_CreateLabelBox(&rows.name[relrow], 10, (uint16_t)y, 0, 0, &Display.font[DEFAULT_FONT],
                       nullptr, nullptr, texts[absrow % 6]);
    GUI_CreateLabelBox(&rows.value[relrow], 120, (uint16_t)(y + 2), 60, 16,
                       &Display.font[DEFAULT_FONT], nullptr, touch_value, texts[(absrow + 3) % 6]);
    return 1;
}

// A scroll repaints the scrollable's box once and then draws its rows over
// it: the screen is then exactly what a full redraw of the same view draws.
TEST_F(Scrollable, AScrolledViewIsWhatAFullRedrawDraws) {
    GUI_CreateScrollable(&s, 10, 40, 200, 120, ROW_HEIGHT, 20, build_text_row, row_object, nullptr,
                         nullptr);
    expect_views_like_a_full_redraw({1, 2, 1, 5, 4});
}

// Rows that change while the view moves: each row's texts can be edited,
// and "tall" rows fill a value box that reaches 6 pixels into the next row.
struct EditedRows {
    std::string name[20], value[20];
    bool tall = false;
} edited;

int build_edited_row(int absrow, int relrow, int y, void *) {
    LabelStyle value_style = Display.font[DEFAULT_FONT];
    if (edited.tall) {
        value_style.style = LABEL_FILL;
        value_style.fill_color = 0x8410;
    }
    GUI_CreateLabelBox(&rows.name[relrow], 10, (uint16_t)y, 0, 0, &Display.font[DEFAULT_FONT],
                       nullptr, nullptr, edited.name[absrow].c_str());
    GUI_CreateLabelBox(&rows.value[relrow], 120, (uint16_t)(y + 2), 60, edited.tall ? 24 : 16,
                       &value_style, nullptr, touch_value, edited.value[absrow].c_str());
    return 1;
}

// One thing done to the screen; REFRESH refreshes it.
struct Step {
    enum { SHOW, DOWN, UP, EDIT, SELECT, COVER, HIDE, REFRESH } what;
    int row = 0; // SHOW: the first row; EDIT, SELECT: the row
};
struct MoveCase {
    const char *name;
    std::vector<Step> steps;   // a refresh follows the last
    int texts_in_last_refresh; // strings it drew; -1: any
    // An object over the box is painted over by the box, as the toolkit
    // always did, where a full redraw draws it on top: not compared.
    bool like_a_full_redraw = true;
};
constexpr Step REFRESH{Step::REFRESH};
void PrintTo(const MoveCase &c, std::ostream *os) {
    *os << c.name;
}

class ScrollableMoves : public Scrollable, public testing::WithParamInterface<MoveCase> {};

// However the view moves, the screen is byte for byte what a full redraw of
// the same state draws; where it moves by a few rows, only the rows that
// come in or changed are drawn (two strings a row).
TEST_P(ScrollableMoves, TheScreenIsWhatAFullRedrawDraws) {
    static const char *const texts[] = {"1", "22222222", "333", "44444", "5", "6666666666"};
    edited = {};
    for (int r = 0; r < 20; r++) {
        edited.name[r] = texts[r % 6];
        edited.value[r] = texts[(r + 3) % 6];
    }
    const MoveCase &c = GetParam();
    GUI_CreateScrollable(&s, 10, 40, 200, 120, ROW_HEIGHT, 20, build_edited_row, row_object,
                         nullptr, nullptr);
    GUI_DrawScreen();
    std::vector<Step> steps = c.steps;
    steps.push_back(REFRESH);
    size_t drawn = 0;
    for (const Step &step : steps) {
        auto value = [&] { return &rows.value[step.row - s.cur_row].header; };
        switch (step.what) {
        case Step::SHOW: GUI_ShowScrollableRowOffset(&s, step.row << 8); break;
        case Step::DOWN: key(BUT_DOWN); break;
        case Step::UP: key(BUT_UP); break;
        case Step::EDIT:
            edited.value[step.row] = "edited";
            _GUI_Redraw(value());
            break;
        case Step::SELECT: GUI_SetSelected(value()); break;
        case Step::COVER:
            GUI_CreateButton(&after, 150, 60, BUTTON_96, nullptr, nullptr, nullptr);
            break;
        case Step::HIDE: GUI_SetHidden(&s.header, !(s.header.flags & GUI_HIDDEN)); break;
        case Step::REFRESH:
            drawn = TEST_DrawnTexts().size();
            GUI_RefreshScreen();
            break;
        }
    }
    int last = (int)(TEST_DrawnTexts().size() - drawn);
    std::vector<uint8_t> moved(lcd.image, lcd.image + sizeof(lcd.image));
    GUI_DrawScreen();
    EXPECT_EQ(std::equal(moved.begin(), moved.end(), lcd.image), c.like_a_full_redraw);
    if (c.texts_in_last_refresh >= 0) {
        EXPECT_EQ(last, c.texts_in_last_refresh);
    }
}

const MoveCase MOVE_CASES[] = {
    {"OneRowDown", {{Step::SHOW, 1}}, 2},
    {"OneRowDownAndBack", {{Step::SHOW, 1}, REFRESH, {Step::SHOW, 0}}, 2},
    {"OneRowAtATimeToTheEnd",
     {{Step::SHOW, 10},
      REFRESH,
      {Step::SHOW, 11},
      REFRESH,
      {Step::SHOW, 12},
      REFRESH,
      {Step::SHOW, 13},
      REFRESH,
      {Step::SHOW, 14}},
     2},
    {"PastTheEndStopsThere", {{Step::SHOW, 13}, REFRESH, {Step::SHOW, 19}}, 2},
    {"ThreeRowsUp", {{Step::SHOW, 8}, REFRESH, {Step::SHOW, 5}}, 6},
    {"ThreeRowsDown", {{Step::SHOW, 5}, REFRESH, {Step::SHOW, 8}}, 6},
    {"AWholeViewAway", {{Step::SHOW, 3}, REFRESH, {Step::SHOW, 9}}, 12},
    {"TwiceBeforeOneRefresh", {{Step::SHOW, 3}, {Step::SHOW, 4}}, 8},
    {"TheSelectionWalksDownPastTheView",
     {{Step::SELECT, 4}, REFRESH, {Step::DOWN}, REFRESH, {Step::DOWN}, REFRESH, {Step::DOWN}},
     -1},
    {"TheSelectionWalksUpPastTheView",
     {{Step::SHOW, 6},
      {Step::SELECT, 7},
      REFRESH,
      {Step::UP},
      REFRESH,
      {Step::UP},
      REFRESH,
      {Step::UP}},
     -1},
    {"ARowChangedAfterTheScroll", {{Step::SHOW, 1}, {Step::EDIT, 3}}, 4},
    {"ARowChangedBeforeTheScroll", {{Step::EDIT, 3}, {Step::SHOW, 1}}, 4},
    {"AButtonOverTheBox", {{Step::COVER}, REFRESH, {Step::SHOW, 1}}, 12, false},
    {"TheBoxWasHiddenMeanwhile", {{Step::HIDE}, REFRESH, {Step::HIDE}, {Step::SHOW, 1}}, 12},
};
INSTANTIATE_TEST_SUITE_P(Views, ScrollableMoves, testing::ValuesIn(MOVE_CASES),
                         [](const auto &param) { return std::string(param.param.name); });

// Rows that draw into the next one cannot be moved apart: the box is drawn
// whole, as before.
TEST_F(Scrollable, RowsDrawingIntoTheNextAreDrawnWhole) {
    edited = {};
    edited.tall = true;
    for (int r = 0; r < 20; r++) edited.name[r] = edited.value[r] = std::to_string(r);
    GUI_CreateScrollable(&s, 10, 40, 200, 120, ROW_HEIGHT, 20, build_edited_row, row_object,
                         nullptr, nullptr);
    expect_views_like_a_full_redraw({1, 2, 1});
}

// The drawn background moves with the rows only where it is one colour: on a
// background picture, and across the header's edge, the box is drawn whole.
TEST_F(Scrollable, ABackgroundThatChangesColourIsDrawnWhole) {
    edited = {};
    for (int r = 0; r < 20; r++) edited.name[r] = edited.value[r] = std::to_string(r);
    for (bool picture : {true, false}) {
        SCOPED_TRACE(picture);
        Display.background.drawn_background = !picture;
        GUI_CreateScrollable(&s, 10, picture ? 40 : 20, 200, 120, ROW_HEIGHT, 20, build_edited_row,
                             row_object, nullptr, nullptr);
        GUI_DrawScreen();
        size_t drawn = TEST_DrawnTexts().size();
        GUI_ShowScrollableRowOffset(&s, 1 << 8);
        GUI_RefreshScreen();
        EXPECT_EQ(TEST_DrawnTexts().size() - drawn, 12u);
        GUI_RemoveObj(&s.header);
    }
}

} // namespace
