#pragma once
// The scrollable: a window onto a list of rows that the owning page builds
// on demand from ordinary widgets, so that a page longer than the screen
// scrolls. Only the rows shown exist; they live in the scrollable's own
// list, and the selection and touches pass through them.
#include <cstdint>

#include "gui/gui.h"
#include "gui/scrollbar.h"

// Builds row absrow (relrow counted from the first shown) at y; returns
// how many of the objects it created are selectable.
typedef int (*ScrollableRowCallback)(int absrow, int relrow, int y, void *data);
// The object of a shown row (relrow) and column, or null.
typedef GuiObject *(*ScrollableGetObjCallback)(int relrow, int col, void *data);
// The height of a row in row units.
typedef int (*ScrollableSizeCallback)(int absrow, void *data);

// The rows one view can hold at most (a screen of 8-pixel rows).
constexpr int SCROLLABLE_MAX_ROWS = 34;

struct GuiScrollable {
    GuiObject header; // the rows; the scroll bar is beside them
    uint8_t item_count;
    uint8_t row_height;
    uint8_t num_selectable; // selectable objects of the rows shown
    uint8_t cur_row;        // first row shown
    uint8_t visible_rows;   // rows shown
    uint8_t max_visible_rows;
    uint8_t row_selectable[SCROLLABLE_MAX_ROWS]; // of each row shown
    uint8_t row_objects[SCROLLABLE_MAX_ROWS];    // objects of each row shown
    // What the screen shows, so that a scroll moves the rows that stay in
    // view instead of drawing them again:
    bool moved;               // rebuilt since drawn; the rows to move are clean
    uint8_t screen_first;     // the first row on the screen
    uint64_t screen_confined; // rows from screen_first drawn inside their strips
    uint32_t screen_epoch;    // GUI_ScreenEpoch() when they were drawn
    GuiObject *head;          // the row objects
    GuiScrollbar scrollbar;
    ScrollableRowCallback row_cb;
    ScrollableGetObjCallback getobj_cb;
    ScrollableSizeCallback size_cb; // null: every row is one unit
    void *cb_data;
};

extern const GuiKindOps GUI_SCROLLABLE_KIND;

// Selectable, not transparent; the box excludes the 16-pixel scroll bar at
// its right. The first rows are built at once; when none of their objects
// is selectable, the scrollable itself becomes the selection.
void GUI_CreateScrollable(GuiScrollable *scrollable, uint16_t x, uint16_t y, uint16_t width,
                          uint16_t height, uint8_t row_height, uint8_t item_count,
                          ScrollableRowCallback row_cb, ScrollableGetObjCallback getobj_cb,
                          ScrollableSizeCallback size_cb, void *data);
void GUI_DrawScrollable(GuiObject *obj);
// The selection walk through the row objects: the one after or before
// current (null: the first after scrolling to the top, the last after
// scrolling to the end), scrolling a row when the walk reaches an edge of
// the view; null when the walk leaves the scrollable.
GuiObject *GUI_ScrollableGetNextSelectable(GuiScrollable *scrollable, GuiObject *current);
GuiObject *GUI_ScrollableGetPrevSelectable(GuiScrollable *scrollable, GuiObject *current);
// The object of a shown row and column, else null.
GuiObject *GUI_GetScrollableObj(GuiScrollable *scrollable, int row, int col);
// Scrolls row into view if it is not shown, then gives its object.
GuiObject *GUI_ShowScrollableRowCol(GuiScrollable *scrollable, int row, int col);
// A bookmark of the view and a selected object: first row * 256 + the
// object's index among the selectable ones.
int GUI_ScrollableGetObjRowOffset(GuiScrollable *scrollable, GuiObject *obj);
// Rebuilds the view of a bookmark and gives its object (the index clamped
// to the last selectable one).
GuiObject *GUI_ShowScrollableRowOffset(GuiScrollable *scrollable, int row_idx);
int GUI_ScrollableCurrentRow(const GuiScrollable *scrollable);
int GUI_ScrollableVisibleRows(const GuiScrollable *scrollable);
