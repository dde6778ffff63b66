#pragma once
// The list box: a column of text lines, one of them selected, chosen by
// touch or with Left and Right; a scroll bar at the right while the items do
// not all fit.
#include <cstdint>

#include "controls/buttons.h"
#include "gui/gui.h"
#include "gui/scrollbar.h"

typedef const char *(*ListBoxStringCallback)(uint8_t item, void *data);
typedef void (*ListBoxSelectCallback)(GuiObject *obj, uint16_t item, void *data);
typedef void (*ListBoxLongPressCallback)(GuiObject *obj, uint16_t item, void *data);

struct GuiListbox {
    GuiObject header;    // the lines; the scroll bar, while there is one, beside them
    uint8_t text_height; // one row
    uint8_t entries_per_page;
    uint8_t item_count;
    uint8_t cur_pos;      // first item shown
    int16_t selectedItem; // -1: none
    bool long_pressed;    // this touch has already acted as a long press
    GuiScrollbar scrollbar;
    ListBoxStringCallback string_cb;
    ListBoxSelectCallback select_cb;
    ListBoxLongPressCallback longpress_cb;
    void *cb_data;
    ButtonAction action;
};

extern const GuiKindOps GUI_LISTBOX_KIND;

// Selectable, not transparent. Left and Right step the selection while the
// list exists; Enter acts on it while the list is the selection. A selected
// item past the last one counts as none.
// The font of every list's text.
unsigned GUI_ListBoxFont();
void GUI_CreateListBox(GuiListbox *listbox, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                       uint8_t item_count, int16_t selected, ListBoxStringCallback string_cb,
                       ListBoxSelectCallback select_cb, ListBoxLongPressCallback longpress_cb,
                       void *data);
// Selects item (scrolled into view), tells the owner, redraws.
void GUI_ListBoxSelect(GuiListbox *listbox, uint16_t item);
void GUI_DrawListbox(GuiObject *obj, bool full);
unsigned GUI_TouchListbox(GuiObject *obj, TouchPoint point, int8_t press_type);
