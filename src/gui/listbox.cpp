/*
 * Shows a window of text rows onto a longer list: cur_pos is the first item in view,
 * entries_per_page the number shown, selectedItem the highlighted one. Touch, keys and the scroll
 * bar change the selection through select_item, which brings the item into view, asks for a redraw
 * and then tells the owner. The window moves only through set_first_item, which keeps the bar in
 * step. Item text is not stored but fetched through string_cb at each draw. GUI_CreateListBox must
 * come first, as it sets the row height that touches are divided by.
 */
#include "gui/listbox.h"

#include "config/display.h"
#include "controls/inputs.h"
#include "graphics/lcd_gfx.h"
#include "graphics/lcd_string.h"
#include "gui/label.h"

namespace {

constexpr uint32_t KEY_LEFT = INPUT_KeyBit(BUT_LEFT), KEY_RIGHT = INPUT_KeyBit(BUT_RIGHT),
                   KEY_ENTER = INPUT_KeyBit(BUT_ENTER);
constexpr int TEXT_LEFT = 5, TEXT_TOP = 1;

GuiListbox *as_list(GuiObject *obj) {
    return reinterpret_cast<GuiListbox *>(obj);
}

int last_first_item(const GuiListbox *l) {
    return l->item_count - l->entries_per_page;
}

// Clamps first to 0..last_first_item: with 20 items and 5 rows, 17 becomes 15 and -1 becomes 0.
// Callers can therefore pass a plain sum or difference.
void set_first_item(GuiListbox *l, int first) {
    if (first > last_first_item(l)) first = last_first_item(l);
    if (first < 0) first = 0;
    if (first != l->cur_pos) _GUI_Redraw(&l->header);
    l->cur_pos = (uint8_t)first;
    GUI_SetScrollbar(&l->scrollbar, l->cur_pos);
}

// Moves the window by the least that shows the selection: with 5 rows from item 0, selecting 7
// makes 3 the first item. A list without a bar shows all its items, so it never gets as far as
// moving the window.
void show_selection(GuiListbox *l) {
    int sel = l->selectedItem;
    if (sel < 0) return;
    if (sel < l->cur_pos)
        set_first_item(l, sel);
    else if (sel >= l->cur_pos + l->entries_per_page)
        set_first_item(l, sel - l->entries_per_page + 1);
}

void select_item(GuiListbox *l, int item) {
    l->selectedItem = (int16_t)item;
    show_selection(l);
    // Needed even when the window stayed put, because the highlight has moved. The callback comes
    // last, so the owner finds the list already updated.
    _GUI_Redraw(&l->header);
    if (l->select_cb) l->select_cb(&l->header, (uint16_t)item, l->cb_data);
}

// Enter stands in for a long press; without a long-press callback it reports the selection again
// through select_cb.
void act_on_selection(GuiListbox *l) {
    if (l->selectedItem < 0) return;
    auto act = l->longpress_cb ? l->longpress_cb : l->select_cb;
    if (act) act(&l->header, (uint16_t)l->selectedItem, l->cb_data);
}

int scroll(GuiObject *parent, uint8_t, int8_t step, void *) {
    GuiListbox *l = as_list(parent);
    int lines = (step == 2 || step == -2) ? l->entries_per_page : 1;
    set_first_item(l, l->cur_pos + (step < 0 ? -lines : lines));
    // The selection stays in view.
    int sel = l->selectedItem, last = l->cur_pos + l->entries_per_page - 1;
    // Paging 5 rows down from item 0 with item 3 selected leaves 5..9 in view, so 5 becomes
    // selected and the owner is told.
    if (sel >= 0 && (sel < l->cur_pos || sel > last))
        select_item(l, sel < l->cur_pos ? l->cur_pos : last);
    return l->cur_pos;
}

unsigned list_keys(uint32_t buttons, uint8_t flags, void *data) {
    GuiListbox *l = static_cast<GuiListbox *>(data);
    if (!GUI_TakesKeys(&l->header)) return 0;
    if (buttons & KEY_ENTER) {
        if (objSELECTED != &l->header) return 0;
        // Other Enter events are consumed without acting, so holding the key does not repeat the
        // action.
        if (flags & BTN_PRESS) act_on_selection(l);
        return 1;
    }
    int sel = l->selectedItem;
    // With nothing selected (-1), Right picks item 0 and Left does nothing. At either end the key
    // is still consumed.
    if ((buttons & KEY_RIGHT) && sel + 1 < l->item_count) select_item(l, sel + 1);
    if ((buttons & KEY_LEFT) && sel > 0) select_item(l, sel - 1);
    return 1;
}

void listbox_draw(GuiObject *obj) {
    GUI_DrawListbox(obj, true);
}

// The bar goes with the list.
void listbox_remove(GuiObject *obj) {
    GuiListbox *l = as_list(obj);
    // The registered action carries a pointer to this list, so it must go when the list does.
    BUTTON_UnregisterCallback(&l->action);
    if (l->scrollbar.header.flags & GUI_USED) GUI_RemoveObj(&l->scrollbar.header);
}

} // namespace

const GuiKindOps GUI_LISTBOX_KIND = {
    .draw = listbox_draw,
    .touch = GuiTouch::Box,
    .press = GUI_TouchListbox,
    .remove = listbox_remove,
};

unsigned GUI_ListBoxFont() {
    return Display.listbox.font ? Display.listbox.font : Display.font[DEFAULT_FONT].font;
}

void GUI_CreateListBox(GuiListbox *listbox, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                       uint8_t item_count, int16_t selected, ListBoxStringCallback string_cb,
                       ListBoxSelectCallback select_cb, ListBoxLongPressCallback longpress_cb,
                       void *data) {
    clear_object(&listbox->header, sizeof(*listbox));
    uint16_t tw, th;
    GUI_TextSize("A", GUI_ListBoxFont(), &tw, &th);
    listbox->text_height = (uint8_t)(th + 2);
    // The last row may lack its 2 spare pixels: text 12 high gives rows of 14, and a height of 68
    // holds (68 + 2) / 14 = 5.
    int visible = (height + 2) / listbox->text_height;
    if (selected >= item_count) selected = -1;
    bool scrolls = item_count > visible;
    listbox->entries_per_page = (uint8_t)(scrolls ? visible : item_count);
    listbox->item_count = item_count;
    listbox->selectedItem = selected;
    listbox->string_cb = string_cb;
    listbox->select_cb = select_cb;
    listbox->longpress_cb = longpress_cb;
    listbox->cb_data = data;
    uint16_t lines_width = scrolls ? (uint16_t)(width - SCROLLBAR_WIDTH) : width;
    listbox->header.box = {x, y, lines_width, height};
    listbox->header.kind = KIND_LISTBOX;
    listbox->header.flags = GUI_SELECTABLE;
    connect_object(&listbox->header);
    // While every item fits there is no bar (and no strip kept for it).
    if (scrolls) {
        // The bar counts window positions, not items: 20 items with 5 visible give 16, for first
        // items 0 to 15.
        GUI_CreateScrollbar(&listbox->scrollbar, (uint16_t)(x + lines_width), y, height,
                            (uint8_t)(item_count - visible + 1), &listbox->header, scroll, nullptr);
        // Opens with the selection near the middle: item 10 of 20 with 5 rows gives 8 as the first
        // item.
        if (selected >= 0) set_first_item(listbox, selected - visible / 2);
    }
    BUTTON_RegisterCallback(&listbox->action, KEY_LEFT | KEY_RIGHT | KEY_ENTER,
                            BTN_PRESS | BTN_LONGPRESS | BTN_PRIORITY, list_keys, listbox);
}

void GUI_ListBoxSelect(GuiListbox *listbox, uint16_t item) {
    if (item < listbox->item_count) select_item(listbox, item);
}

void GUI_DrawListbox(GuiObject *obj, bool full) {
    GuiListbox *l = as_list(obj);
    const GuiBox &b = obj->box;
    const ListboxStyle &style = Display.listbox;
    if (full) LCD_FillRect(b.x, b.y, b.width, b.height, style.bg_color);
    LCD_SetFont(GUI_ListBoxFont());
    for (int row = 0; row < l->entries_per_page; row++) {
        int item = l->cur_pos + row, top = b.y + row * l->text_height;
        bool selected = item == l->selectedItem;
        // Without the full fill, each row clears its own background, or new text would be drawn
        // over old.
        if (selected || !full)
            LCD_FillRect(b.x, top, b.width, l->text_height,
                         selected ? style.bg_select : style.bg_color);
        LCD_SetFontColor(selected ? style.fg_select : style.fg_color);
        LCD_PrintStringXY(b.x + TEXT_LEFT, top + TEXT_TOP,
                          l->string_cb ? l->string_cb((uint8_t)item, l->cb_data) : nullptr);
    }
}

unsigned GUI_TouchListbox(GuiObject *obj, TouchPoint point, int8_t press_type) {
    GuiListbox *l = as_list(obj);
    int item = l->cur_pos + (point.y - obj->box.y) / l->text_height;
    // A touch below the last row is not taken.
    if (item >= l->cur_pos + l->entries_per_page) return 0;
    if (press_type == TOUCH_FIRST) {
        l->long_pressed = false;
        // Touching the item already selected does not call select_cb again.
        if (item != l->selectedItem) select_item(l, item);
    } else if (item == l->selectedItem && !l->long_pressed) {
        // A hold acts once, however long the finger stays.
        l->long_pressed = true;
        if (l->longpress_cb) l->longpress_cb(obj, (uint16_t)item, l->cb_data);
    }
    return 1;
}
