/*
 * Rearranges the caller's byte array in place while a modal screen is up, then reports through
 * done_cb. The edit buttons change rs.list, and those that move the selection do so with select();
 * on_select records the new row in rs.selected, where the next edit starts. rs holds only a
 * pointer, so the array must outlive the screen. Cancel does not undo the edits, it just withholds
 * the list from done_cb.
 */
#include "pages/reorder_list.h"

#include <algorithm>
#include <utility>

#include "config/language.h"
#include "pages/page_objects.h"
#include "pages/pages.h"

namespace {

constexpr uint16_t CANCEL_X = 320, OK_X = 424, HEADER_Y = 4, BUTTONS_X = 88, LIST_X = 192,
                   LIST_Y = 40, LIST_W = 200, LIST_H = 224;
// The rows of the button column.
constexpr uint16_t UP_Y = 40, DOWN_Y = 60, COPY_TO_Y = 90, COPY_Y = 110, INSERT_Y = 140,
                   REMOVE_Y = 160;

// Valid while the screen is open; apart from pagemem, which the caller's
// page keeps for when it is rebuilt.
struct ReorderState {
    uint8_t *list;
    uint8_t count;
    uint8_t selected;
    uint8_t copy_to;
    uint8_t rows;
    uint8_t was_modal;
    ReorderNameCallback name_cb;
    ReorderDoneCallback done_cb;
} rs;

ReorderObjects &objects() {
    return gui_objs.u.reorder;
}

const char *item_name(uint8_t position, void *) {
    // The list box has rs.rows rows, not rs.count, so name_cb must also cope with REORDER_UNUSED
    // and REORDER_INSERTED.
    return rs.name_cb(rs.list[position]);
}

void select(uint8_t position) {
    GUI_ListBoxSelect(&objects().list, position);
}

// A row past the entries in use cannot be chosen.
void on_select(GuiObject *, uint16_t item, void *) {
    if (item >= rs.count) {
        GUI_ListBoxSelect(&objects().list, rs.selected);
        return;
    }
    rs.selected = (uint8_t)item;
    // The copy target follows the selection, so copy() does nothing until another target is
    // chosen.
    rs.copy_to = (uint8_t)item;
    _GUI_Redraw(&objects().copy_to.header);
}

const char *copy_to_value(GuiObject *, int dir, void *) {
    // With no entries the range below would end at -1.
    if (!rs.count) return "";
    rs.copy_to = (uint8_t)GUI_TextSelectHelper(rs.copy_to, 0, rs.count - 1, dir, 1, 5, nullptr);
    return rs.name_cb(rs.list[rs.copy_to]);
}

void move_up(GuiObject *, const void *) {
    uint8_t s = rs.selected;
    if (s == 0) return;
    std::swap(rs.list[s], rs.list[s - 1]);
    // rs.selected is not set here: it changes through on_select when the list box takes the new
    // row.
    select((uint8_t)(s - 1));
}

void move_down(GuiObject *, const void *) {
    uint8_t s = rs.selected;
    if (s + 1 >= rs.count) return;
    std::swap(rs.list[s], rs.list[s + 1]);
    select((uint8_t)(s + 1));
}

void copy(GuiObject *, const void *) {
    if (rs.copy_to == rs.selected) return;
    // The overwritten item drops out and the copied one stands twice: 1 2 3 with row 0 copied to
    // row 2 becomes 1 2 1.
    rs.list[rs.copy_to] = rs.list[rs.selected];
    _GUI_Redraw(&objects().list.header);
    _GUI_Redraw(&objects().copy_to.header);
}

// An empty entry before the selected one, which stays selected.
void insert(GuiObject *, const void *) {
    if (rs.count >= rs.rows) return;
    uint8_t *l = rs.list;
    // Copied from the end because the ranges overlap. With 1 2 3 and row 1 selected the list
    // becomes 1 255 2 3, and the selection moves to row 2, still on item 2.
    std::copy_backward(l + rs.selected, l + rs.count, l + rs.count + 1);
    l[rs.selected] = REORDER_INSERTED;
    rs.count++;
    select((uint8_t)(rs.selected + 1));
}

void remove(GuiObject *, const void *) {
    // One entry always stays, so rs.count - 1 below remains a valid row.
    if (rs.count < 2) return;
    uint8_t *l = rs.list;
    std::copy(l + rs.selected + 1, l + rs.count, l + rs.selected);
    l[--rs.count] = REORDER_UNUSED;
    // Removing the last row needs the limit: 1 2 3 with row 2 selected becomes 1 2 0, and row 1 is
    // selected.
    select(std::min(rs.selected, (uint8_t)(rs.count - 1)));
}

void close(bool ok) {
    // The screen's objects go and the modal state returns before the callbacks, because the caller
    // rebuilds its page in the null call.
    PAGE_RemoveAllObjects();
    PAGE_SetModal(rs.was_modal);
    if (ok) rs.done_cb(rs.list);
    rs.done_cb(nullptr);
}

void ok_pressed(GuiObject *, const void *) {
    close(true);
}

void cancel_pressed(GuiObject *, const void *) {
    close(false);
}

const char *text(GuiObject *, const void *data) {
    return _tr(static_cast<const char *>(data));
}

void button(GuiButton *b, uint16_t y, const char *label, ButtonPressCallback pressed) {
    GUI_CreateButton(b, BUTTONS_X, y, BUTTON_96, text, pressed, label);
}

} // namespace

void PAGE_ShowReorderList(uint8_t *list, uint8_t count, uint8_t selected, uint8_t maximum,
                          ReorderNameCallback name_cb, ReorderDoneCallback done_cb) {
    PAGE_RemoveAllObjects();
    rs.was_modal = PAGE_SetModal(1);
    rs.list = list;
    rs.count = count;
    // A count of 4 with a maximum of 0 still gives four rows.
    rs.rows = std::max(count, maximum);
    rs.selected = rs.copy_to = selected < count ? selected : 0;
    rs.name_cb = name_cb;
    rs.done_cb = done_cb;
    // A count of 3 with a maximum of 5 starts as 1 2 3 0 0.
    for (uint8_t i = 0; i < rs.rows; i++) list[i] = i < count ? (uint8_t)(i + 1) : REORDER_UNUSED;

    ReorderObjects &o = objects();
    PAGE_CreateCancelButton(CANCEL_X, HEADER_Y, cancel_pressed);
    PAGE_CreateOkButton(OK_X, HEADER_Y, ok_pressed);
    button(&o.up, UP_Y, _tr_noop("Move Up"), move_up);
    button(&o.down, DOWN_Y, _tr_noop("Move Down"), move_down);
    GUI_CreateTextSelect(&o.copy_to, BUTTONS_X, COPY_TO_Y, TEXTSELECT_64, nullptr, copy_to_value,
                         nullptr);
    button(&o.copy, COPY_Y, _tr_noop("Copy To"), copy);
    if (maximum) {
        button(&o.insert, INSERT_Y, _tr_noop("Insert"), insert);
        button(&o.remove, REMOVE_Y, _tr_noop("Remove"), remove);
    }
    GUI_CreateListBox(&o.list, LIST_X, LIST_Y, LIST_W, LIST_H, rs.rows, rs.selected, item_name,
                      on_select, nullptr, nullptr);
}
