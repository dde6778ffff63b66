/*
 * Draws a vertical scroll bar and turns touches and long presses of Up and Down into calls of the
 * owner's scroll callback. Touches arrive in GUI_TouchScrollbar, keys in scroll_keys; both end in
 * step, which asks the callback for a position and stores it through GUI_SetScrollbar. That marks
 * the bar dirty, and GUI_DrawScrollbar then compares it with what it noted at the last drawing to
 * choose between moving the thumb and drawing the whole bar. The key callback holds a pointer to
 * the bar, so it must be unregistered when the bar is removed.
 */
#include "gui/scrollbar.h"

#include "config/display.h"
#include "controls/inputs.h"
#include "graphics/lcd_gfx.h"

namespace {

constexpr uint16_t ARROW = 16, THUMB = 10;
// Height of the two arrows and the thumb, plus the split of the box.
constexpr int TRACK_MARGIN = 2 * ARROW + THUMB, SPLIT_OFFSET = ARROW + 5;
constexpr ImageMap ARROW_UP = {"media/arrows16.bmp", 16, 16, 0, 0},
                   ARROW_DOWN = {"media/arrows16.bmp", 16, 16, 16, 0};
constexpr uint32_t KEY_UP = INPUT_KeyBit(BUT_UP), KEY_DOWN = INPUT_KeyBit(BUT_DOWN);

GuiScrollbar *as_bar(GuiObject *obj) {
    return reinterpret_cast<GuiScrollbar *>(obj);
}

// Also guards the divisions by num_items - 1 in thumb_offset, so check it before asking for the
// offset.
bool can_scroll(const GuiScrollbar *bar) {
    return bar->num_items >= 2;
}

// Offset of the thumb below the up arrow.
int thumb_offset(const GuiScrollbar *bar) {
    // A position past the end is shown as the last one. In a box 142 high the thumb has 100 pixels
    // of travel, so position 5 of 11 gives 5 * 100 / 10 = 50.
    unsigned pos = bar->cur_pos < bar->num_items ? bar->cur_pos : bar->num_items - 1u;
    return (int)(pos * (unsigned)(bar->header.box.height - TRACK_MARGIN) / (bar->num_items - 1u));
}

// Whether the screen shows the bar as last drawn, its arrows as they are,
// with a track that holds the thumb clear of the arrows.
bool shown_as_drawn(const GuiScrollbar *bar) {
    return bar->drawn && bar->drawn_state == bar->state && bar->header.box.height >= TRACK_MARGIN &&
           bar->drawn_epoch == GUI_ScreenEpoch() && GUI_Uncovered(&bar->header);
}

void step(GuiScrollbar *bar, int8_t direction) {
    if (!bar->callback) return;
    int pos = bar->callback(bar->parent, bar->cur_pos, direction, bar->cb_data);
    // A negative result must not reach the cast, which would turn -1 into position 255.
    if (pos >= 0) GUI_SetScrollbar(bar, (uint8_t)pos);
}

unsigned scroll_keys(uint32_t buttons, uint8_t, void *data) {
    GuiScrollbar *bar = static_cast<GuiScrollbar *>(data);
    if (!can_scroll(bar) || !GUI_TakesKeys(&bar->header)) return 0;
    step(bar, (buttons & KEY_UP) ? -2 : 2);
    return 1;
}

void scrollbar_release(GuiObject *obj) {
    GUI_TouchScrollbar(obj, TouchPoint{0, 0}, TOUCH_RELEASED);
}

void scrollbar_remove(GuiObject *obj) {
    // The registered action carries this bar as its data; left registered, a later key press would
    // reach a removed object.
    BUTTON_UnregisterCallback(&as_bar(obj)->action);
}

} // namespace

const GuiKindOps GUI_SCROLLBAR_KIND = {
    .draw = GUI_DrawScrollbar,
    .touch = GuiTouch::Box,
    .press = GUI_TouchScrollbar,
    .release = scrollbar_release,
    .remove = scrollbar_remove,
};

void GUI_CreateScrollbar(GuiScrollbar *scrollbar, uint16_t x, uint16_t y, uint16_t height,
                         uint8_t num_items, GuiObject *parent, ScrollbarCallback callback,
                         void *data) {
    // cur_pos and the drawn fields are not set below, so they rely on this clearing.
    clear_object(&scrollbar->header, sizeof(*scrollbar));
    scrollbar->header.box = {x, y, SCROLLBAR_WIDTH, height};
    scrollbar->header.kind = KIND_SCROLLBAR;
    scrollbar->state = SCROLL_UP_RELEASED | SCROLL_DOWN_RELEASED;
    scrollbar->num_items = num_items;
    scrollbar->parent = parent;
    scrollbar->callback = callback;
    scrollbar->cb_data = data;
    connect_object(&scrollbar->header);
    BUTTON_RegisterCallback(&scrollbar->action, KEY_UP | KEY_DOWN, BTN_LONGPRESS | BTN_PRIORITY,
                            scroll_keys, scrollbar);
}

void GUI_SetScrollbar(GuiScrollbar *scrollbar, uint8_t pos) {
    if (scrollbar->cur_pos == pos) return;
    scrollbar->cur_pos = pos;
    _GUI_Redraw(&scrollbar->header);
}

uint8_t GUI_GetScrollbarNumItems(const GuiScrollbar *scrollbar) {
    return scrollbar->num_items;
}

void GUI_DrawScrollbar(GuiObject *obj) {
    GuiScrollbar *bar = as_bar(obj);
    if (!can_scroll(bar)) return;
    const GuiBox &b = obj->box;
    const ScrollbarStyle &style = Display.scrollbar;
    int thumb = thumb_offset(bar);
    bool moved_only = shown_as_drawn(bar);
    if (moved_only) {
        // Only the thumb moves: its old place becomes track again.
        if (thumb == bar->drawn_thumb) return;
        LCD_FillRect(b.x, b.y + ARROW + bar->drawn_thumb, b.width, THUMB, style.bg_color);
    } else {
        GUI_DrawImageHelper(b.x, b.y, &ARROW_UP, (bar->state & SCROLL_UP_HELD) ? 1 : 0);
        // The track goes down before the thumb, which is painted over it.
        LCD_FillRect(b.x, b.y + ARROW, b.width, b.height - 2 * ARROW, style.bg_color);
    }
    LCD_FillRoundRect(b.x + 2, b.y + ARROW + thumb, b.width - 4, THUMB, 3, style.fg_color);
    if (!moved_only)
        GUI_DrawImageHelper(b.x, (uint16_t)(b.y + b.height - ARROW), &ARROW_DOWN,
                            (bar->state & SCROLL_DOWN_HELD) ? 1 : 0);
    bar->drawn = true;
    bar->drawn_state = bar->state;
    bar->drawn_thumb = (uint16_t)thumb;
    bar->drawn_epoch = GUI_ScreenEpoch();
}

unsigned GUI_TouchScrollbar(GuiObject *obj, TouchPoint point, int8_t press_type) {
    GuiScrollbar *bar = as_bar(obj);
    if (press_type == TOUCH_RELEASED) {
        // After a hold repeat the release only ends the hold.
        uint8_t state = bar->state;
        // Reset before stepping, with the old state kept in a copy. A hold that has stepped reads
        // 0x81 or 0x84 and so matches neither test below.
        bar->state = SCROLL_UP_RELEASED | SCROLL_DOWN_RELEASED;
        _GUI_Redraw(obj);
        if (state == SCROLL_UP_HELD) step(bar, -1);
        if (state == SCROLL_DOWN_HELD) step(bar, 1);
        return 1;
    }
    // Fewer than two positions: nothing to scroll, and the split below
    // would divide by zero.
    if (!can_scroll(bar)) return 0;
    // The split runs through the middle of the thumb, so touches on the track count too. With the
    // thumb at offset 50 it covers rows 66 to 75, and rows up to 70 scroll up, from 71 down.
    bool upper = point.y - obj->box.y < thumb_offset(bar) + SPLIT_OFFSET;
    _GUI_Redraw(obj);
    if (press_type == TOUCH_FIRST) {
        bar->state = upper ? SCROLL_UP_HELD : SCROLL_DOWN_HELD;
    } else {
        // The held bit stays set beside the stepped one, so the arrow is still drawn pressed.
        bar->state |= SCROLL_STEPPED;
        step(bar, upper ? -2 : 2);
    }
    return 1;
}
