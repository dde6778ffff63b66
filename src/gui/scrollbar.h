#pragma once
// The scroll bar: arrows at both ends and a thumb that shows the position
// among a number of positions. Its owner (a list box, a scrollable or a
// page) does the scrolling in the scroll callback.
#include <cstdint>

#include "controls/buttons.h"
#include "gui/gui.h"

// step -1/+1 is one line, -2/+2 one page. Returns the new position, or a
// negative value when the owner set the position itself (or nothing moved).
typedef int (*ScrollbarCallback)(GuiObject *parent, uint8_t pos, int8_t step, void *data);

constexpr uint16_t SCROLLBAR_WIDTH = 16;

// Arrow state: which arrow is held, which was released, that a hold
// repeat has stepped.
constexpr uint8_t SCROLL_UP_HELD = 0x01, SCROLL_UP_RELEASED = 0x02, SCROLL_DOWN_HELD = 0x04,
                  SCROLL_DOWN_RELEASED = 0x08, SCROLL_STEPPED = 0x80;

struct GuiScrollbar {
    GuiObject header;
    uint8_t state;
    uint8_t num_items; // positions
    uint8_t cur_pos;
    ButtonAction action;
    GuiObject *parent;
    ScrollbarCallback callback;
    void *cb_data;
    // What the screen shows of it, so that a moved thumb is all that is drawn.
    bool drawn;
    uint8_t drawn_state;
    uint16_t drawn_thumb; // offset below the up arrow
    uint32_t drawn_epoch; // GUI_ScreenEpoch() when drawn
};

extern const GuiKindOps GUI_SCROLLBAR_KIND;

// Neither transparent nor selectable. Long presses of Up and Down anywhere
// scroll by a page while the bar is shown; short presses are left to the
// selection.
void GUI_CreateScrollbar(GuiScrollbar *scrollbar, uint16_t x, uint16_t y, uint16_t height,
                         uint8_t num_items, GuiObject *parent, ScrollbarCallback callback,
                         void *data);
// Marks the bar dirty only when the position changes.
void GUI_SetScrollbar(GuiScrollbar *scrollbar, uint8_t pos);
uint8_t GUI_GetScrollbarNumItems(const GuiScrollbar *scrollbar);
void GUI_DrawScrollbar(GuiObject *obj);
// A bar of fewer than two positions cannot scroll and takes no touch.
unsigned GUI_TouchScrollbar(GuiObject *obj, TouchPoint point, int8_t press_type);
