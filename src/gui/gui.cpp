/*
 * Keeps the screen's objects in one linked list and drives their drawing, selection, touch and key
 * input. List order is drawing order, and rows hang in separate lists under their holder. State
 * changes mostly just set GUI_DIRTY or FullRedraw; the next refresh first wipes newly hidden
 * objects, then draws the dirty ones. Touches and keys meet in objTOUCHED, which marks the pressed
 * object until GUI_TouchRelease runs its release handler. Kind-specific behaviour comes from the
 * GuiKindOps table, where most handlers may be null.
 */
#include "gui/gui.h"

#include <cstring>

#include "config/display.h"
#include "controls/buttons.h"
#include "controls/inputs.h"
#include "graphics/lcd_gfx.h"
#include "gui/dialog.h"
#include "platform/lcd.h"

GuiObject *objHEAD, *objTOUCHED, *objSELECTED, *objDIALOG, *previous_selected_obj;
// 0 means no full redraw is pending. 1 is dropped at a refresh while a dialog is open, 2 is
// carried out even then. During the repaint itself it is held at 1 as a signal to the widgets.
uint8_t FullRedraw;

namespace {

constexpr uint16_t HEADER_BOTTOM = 32;
const char *const BACKGROUND_IMAGE = "media/zuve12.bmp";

constexpr uint32_t KEY_LEFT = INPUT_KeyBit(BUT_LEFT), KEY_RIGHT = INPUT_KeyBit(BUT_RIGHT),
                   KEY_DOWN = INPUT_KeyBit(BUT_DOWN), KEY_UP = INPUT_KeyBit(BUT_UP),
                   KEY_ENTER = INPUT_KeyBit(BUT_ENTER), KEY_EXIT = INPUT_KeyBit(BUT_EXIT);
constexpr uint32_t NAVIGATION_KEYS =
    KEY_LEFT | KEY_RIGHT | KEY_DOWN | KEY_UP | KEY_ENTER | KEY_EXIT;
// One bit for each key number below BUT_LAST, so the modal handler also receives keys that do not
// navigate.
constexpr uint32_t ALL_KEYS = (1u << BUT_LAST) - 1;
constexpr uint8_t BUTTON_EVENTS = BTN_PRESS | BTN_RELEASE | BTN_LONGPRESS | BTN_PRIORITY;

// Gets the new object from GUI_SetSelected and null from drop_selection. A selection cleared by
// removal or by GUI_SetSelectable is not reported.
void (*select_notify)(GuiObject *obj);
ButtonAction button_action, button_modalaction;

// Where a dialog was drawn; repainted once it is gone.
struct DialogArea {
    bool active;
    GuiBox box;
} dlg_active;

// A box whose background was just painted, while the objects in it are
// drawn: their own background paints within it are skipped.
DialogArea fresh_background;

// Grows when pixels may have changed outside the box of the object being drawn: on a full redraw,
// a closed dialog, a wiped hidden object or a drawing that left its box.
uint32_t screen_epoch;

const GuiKindOps &ops(const GuiObject *obj) {
    return GUI_KindOps(obj->kind);
}

bool is_hidden(const GuiObject *obj) {
    return obj->flags & GUI_HIDDEN;
}

void mark_dirty(GuiObject *obj) {
    obj->flags |= GUI_DIRTY;
}

void mark_clean(GuiObject *obj) {
    obj->flags &= (uint8_t)~GUI_DIRTY;
}

// The handler returns the address of the holder's head link. Null here means either a kind without
// rows or a holder with none built.
GuiObject *row_head(GuiObject *obj) {
    auto rows = ops(obj).rows;
    return rows ? *rows(obj) : nullptr;
}

// A walk over the main list starts at the modal object while one exists.
GuiObject *walk_start(GuiObject *start) {
    if (start) return start;
    if (GuiObject *modal = GUI_IsModal()) return modal;
    return objHEAD;
}

// The link that points at obj, in the main list or in the row list of one
// of its objects; null when obj is in neither.
GuiObject **find_link(GuiObject *obj) {
    // Returning the link rather than the object before it lets the caller unlink a head and a
    // middle object in the same way.
    for (GuiObject **link = &objHEAD; *link; link = &(*link)->next)
        if (*link == obj) return link;
    for (GuiObject *holder = objHEAD; holder; holder = holder->next) {
        if (!ops(holder).rows) continue;
        for (GuiObject **link = ops(holder).rows(holder); *link; link = &(*link)->next)
            if (*link == obj) return link;
    }
    return nullptr;
}

bool in_main_list(const GuiObject *obj) {
    for (const GuiObject *o = objHEAD; o; o = o->next)
        if (o == obj) return true;
    return false;
}

// Boxes that only share an edge do not overlap: one from 0 to 9 and one starting at 10 fail on 10
// < 10. The sums are made in int and do not wrap at 16 bits.
bool overlaps(const GuiBox &b, uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
    return b.x < x + w && x < b.x + b.width && b.y < y + h && y < b.y + b.height;
}

bool covers(const GuiBox &b, uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
    return x >= b.x && y >= b.y && x + w <= b.x + b.width && y + h <= b.y + b.height;
}

// The left and top edges are inside, the right and bottom ones outside; a
// box of no width still holds its left edge.
bool inside(const GuiBox &b, TouchPoint p) {
    return (p.x == b.x || (p.x > b.x && p.x < b.x + b.width)) &&
           (p.y == b.y || (p.y > b.y && p.y < b.y + b.height));
}

// Splits the area at row 32. With y 20 and height 30, the header colour fills 12 rows and the page
// colour the 18 rows from 32 down.
void fill_page_background(uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
    int bottom = y + h;
    if (y < HEADER_BOTTOM) {
        int header_h = (bottom < HEADER_BOTTOM ? bottom : HEADER_BOTTOM) - y;
        LCD_FillRect(x, y, w, header_h, Display.background.hd_color);
    }
    if (bottom > HEADER_BOTTOM) {
        int top = y > HEADER_BOTTOM ? y : HEADER_BOTTOM;
        LCD_FillRect(x, top, w, bottom - top, Display.background.bg_color);
    }
}

void draw_background(const GuiBox &b) {
    GUI_DrawBackground(b.x, b.y, b.width, b.height);
}

// Draws nested one-pixel rectangles inwards, so the frame stays inside the box: a 40 by 20 object
// gets 40 by 20, then 38 by 18.
void draw_selection_frame(const GuiObject *obj) {
    const GuiBox &b = obj->box;
    for (int i = 0; i < Display.select.width; i++)
        LCD_DrawRect(b.x + i, b.y + i, b.width - 2 * i, b.height - 2 * i, Display.select.color);
}

void mark_all(GuiObject *head) {
    for (GuiObject *o = head; o; o = o->next) {
        if (is_hidden(o)) {
            // Without this, the next refresh would take the dirty flag as a request to wipe the
            // hidden object's box.
            mark_clean(o);
            continue;
        }
        mark_dirty(o);
        mark_all(row_head(o));
    }
}

void full_redraw() {
    screen_epoch++;
    dlg_active.active = false;
    // Runs while FullRedraw is still set by the caller, so the page background is used even when a
    // dialog is open.
    GUI_DrawBackground(0, 0, LCD_WIDTH, LCD_HEIGHT);
    // Widgets that paint their own background leave it alone meanwhile.
    FullRedraw = 1;
    for (GuiObject *o = objHEAD; o; o = o->next) {
        if (is_hidden(o)) {
            mark_clean(o);
            continue;
        }
        // Recorded again because the flag was reset above; without it, closing the dialog would
        // not repaint its area.
        if (o->kind == KIND_DIALOG) dlg_active = {true, o->box};
        GUI_DrawObject(o);
    }
    FullRedraw = 0;
}

bool shown_and_selectable(const GuiObject *obj) {
    return !is_hidden(obj) && (obj->flags & GUI_SELECTABLE);
}

// An object that can take the selection: shown, selectable, and when it
// holds rows, holding a row object to select. Only the rows built are
// looked at: asking the holder for its first row would scroll it.
bool can_select(GuiObject *obj) {
    if (!shown_and_selectable(obj)) return false;
    if (!ops(obj).rows) return true;
    for (const GuiObject *o = row_head(obj); o; o = o->next)
        if (shown_and_selectable(o)) return true;
    return false;
}

// An object that holds rows is selected through its first or last row.
GuiObject *selection_in(GuiObject *obj, bool last) {
    // The row handlers are called with a null current row to ask for the first or last one, and
    // this may scroll the holder.
    if (!obj || !ops(obj).rows) return obj;
    return last ? ops(obj).prev_row(obj, nullptr) : ops(obj).next_row(obj, nullptr);
}

GuiObject *first_selectable(GuiObject *from) {
    for (GuiObject *o = from; o; o = o->next)
        if (can_select(o)) return selection_in(o, false);
    return nullptr;
}

// Marked dirty so that the next refresh draws the object without its frame.
void drop_selection() {
    if (!objSELECTED) return;
    mark_dirty(objSELECTED);
    objSELECTED = nullptr;
    if (select_notify) select_notify(nullptr);
}

// While a dialog or keyboard is up every button event is swallowed;
// otherwise unhandled events go on to the page handlers.
unsigned modal_rule() {
    return GUI_IsModal() != nullptr;
}

// Changes the selection to candidate when it differs from the current one.
unsigned select_if_new(GuiObject *candidate) {
    if (!candidate || candidate == objSELECTED) return modal_rule();
    GUI_SetSelected(candidate);
    return 1;
}

unsigned handle_release(uint32_t buttons, uint8_t flags) {
    // Ends a press begun by handle_press, also after a long hold, so it must come before the
    // long-release exit.
    if (objSELECTED && objSELECTED == objTOUCHED &&
        (buttons & (KEY_LEFT | KEY_RIGHT | KEY_ENTER))) {
        GUI_TouchRelease();
        return 1;
    }
    if (flags & BTN_LONGRELEASE) return 0;
    // Without a selection, Up behaves like Down and starts from the top.
    if ((buttons & KEY_DOWN) || ((buttons & KEY_UP) && !objSELECTED))
        return select_if_new(GUI_GetNextSelectable(objSELECTED));
    if (buttons & KEY_UP) return select_if_new(GUI_GetPrevSelectable(objSELECTED));
    // In a dialog, Exit counts as Cancel. Elsewhere it only drops the selection, and a second Exit
    // then finds none and can reach the page handlers.
    if ((buttons & KEY_EXIT) && objSELECTED) {
        if (objDIALOG)
            DialogClose(reinterpret_cast<GuiDialog *>(objDIALOG), 0);
        else
            drop_selection();
        return 1;
    }
    return modal_rule();
}

unsigned handle_press(uint32_t buttons, uint8_t flags) {
    if (!objHEAD) return 0;
    bool long_press = flags & BTN_LONGPRESS;
    // These keys act on release. Their short press is still consumed, so that page handlers do not
    // react to it as well.
    if (buttons & (KEY_DOWN | KEY_UP | KEY_EXIT)) return long_press ? modal_rule() : 1;
    if ((buttons & KEY_ENTER) && long_press) return modal_rule();
    if (!objSELECTED) return modal_rule();
    // Reached for other keys, which the modal handler also receives; they are swallowed.
    if (!(buttons & (KEY_ENTER | KEY_LEFT | KEY_RIGHT))) return 1;
    // Another object is being held, so the keys must not start a second press.
    if (objTOUCHED && objTOUCHED != objSELECTED) return 1;
    GuiObject *sel = objSELECTED;
    auto key = ops(sel).key;
    if (key) {
        unsigned button = (buttons & KEY_ENTER)  ? BUT_ENTER
                          : (buttons & KEY_LEFT) ? BUT_LEFT
                                                 : BUT_RIGHT;
        // Set before the handler runs, so that the later key release finds this object and ends
        // the press.
        objTOUCHED = sel;
        key(sel, button, long_press ? TOUCH_HOLD : TOUCH_FIRST);
    } else if (buttons & KEY_ENTER) {
        // Without a key handler, Enter acts as a touch on the middle of the box: at 10, 20 with
        // size 96 by 24 this is 58, 32. The normal walk then finds the object.
        TouchPoint centre{(uint16_t)(sel->box.x + sel->box.width / 2),
                          (uint16_t)(sel->box.y + sel->box.height / 2)};
        _GUI_CheckTouch(centre, 0, nullptr);
    }
    return 1;
}

unsigned handle_buttons(uint32_t buttons, uint8_t flags, void *) {
    return (flags & BTN_RELEASE) ? handle_release(buttons, flags) : handle_press(buttons, flags);
}

} // namespace

// ---- construction ----

void clear_object(GuiObject *obj, size_t size) {
    // The flags are read before the memory is cleared, so new storage must start zeroed. The size
    // covers the whole widget, whose first member is this header.
    if (obj->flags & GUI_USED) GUI_RemoveObj(obj);
    memset(obj, 0, size);
}

// Appends the object, so it is drawn after the others. Connecting A again in the list A, B, C
// gives B, C, A without a duplicate.
void connect_object(GuiObject *obj) {
    GuiObject **link = &objHEAD;
    while (*link) {
        if (*link == obj)
            *link = obj->next; // already linked: moved to the end
        else
            link = &(*link)->next;
    }
    // Only now, because the loop above needs the old next to unlink the object.
    obj->next = nullptr;
    obj->flags |= GUI_USED | GUI_DIRTY;
    *link = obj;
}

void GUI_RemoveObj(GuiObject *obj) {
    // A dialog's area is repainted through dlg_active; removing it and its
    // buttons asks for no full redraw, but keeps one that was pending.
    uint8_t pending = FullRedraw;
    // The hook comes first, while the object is linked and its followers can be reached. It may
    // change the list, so the link is looked up afterwards.
    if (auto remove = ops(obj).remove) remove(obj);
    if (objTOUCHED == obj) objTOUCHED = nullptr;
    if (objSELECTED == obj) objSELECTED = nullptr;
    obj->flags &= (uint8_t)~GUI_USED;
    if (GuiObject **link = find_link(obj)) *link = obj->next;
    obj->next = nullptr;
    if (obj->kind == KIND_DIALOG)
        FullRedraw = pending;
    else
        FullRedraw = objHEAD ? 1 : 2;
}

void GUI_RemoveAllObjects() {
    while (objHEAD) GUI_RemoveObj(objHEAD);
    previous_selected_obj = nullptr;
    FullRedraw = 2;
}

// Removes obj and all that follows it in the main list. Followers go first, because removing obj
// clears the next pointer that leads to them.
void GUI_RemoveHierObjects(GuiObject *obj) {
    if (!obj) return;
    if (obj == objHEAD) {
        GUI_RemoveAllObjects();
        return;
    }
    // A row object or an unlinked one is ignored, and its neighbours stay.
    if (!in_main_list(obj)) return;
    while (obj->next) GUI_RemoveObj(obj->next);
    GUI_RemoveObj(obj);
    FullRedraw = 1;
}

bool GUI_IsEmpty() {
    return objHEAD == nullptr;
}

// ---- state of one object ----

void _GUI_Redraw(GuiObject *obj) {
    mark_dirty(obj);
}

void GUI_SetHidden(GuiObject *obj, bool hidden) {
    if (is_hidden(obj) == hidden) return;
    obj->flags ^= GUI_HIDDEN;
    // Dirty and hidden asks for the box to be wiped, dirty and shown for a drawing; both happen at
    // the next refresh.
    mark_dirty(obj);
}

void GUI_SetSelectable(GuiObject *obj, bool selectable) {
    if (selectable) {
        obj->flags |= GUI_SELECTABLE;
        return;
    }
    obj->flags &= (uint8_t)~GUI_SELECTABLE;
    if (objSELECTED == obj) {
        objSELECTED = nullptr;
        mark_dirty(obj);
    }
}

bool GUI_IsSelectable(const GuiObject *obj) {
    return obj->flags & GUI_SELECTABLE;
}

bool GUI_ObjectNeedsRedraw(const GuiObject *obj) {
    return obj->flags & GUI_DIRTY;
}

// An open dialog wins. Otherwise it is the first shown object in the list with both GUI_MODAL and
// GUI_USED.
GuiObject *GUI_IsModal() {
    if (objDIALOG) return objDIALOG;
    for (GuiObject *o = objHEAD; o; o = o->next)
        if ((o->flags & (GUI_MODAL | GUI_USED)) == (GUI_MODAL | GUI_USED) && !is_hidden(o))
            return o;
    return nullptr;
}

bool GUI_TakesKeys(const GuiObject *obj) {
    if (is_hidden(obj) || !(obj->flags & GUI_USED)) return false;
    GuiObject *modal = GUI_IsModal();
    if (!modal) return true;
    // Objects linked behind the modal one belong to it, such as a dialog's buttons; those before
    // it get no keys.
    for (const GuiObject *o = modal; o; o = o->next)
        if (o == obj) return true;
    return false;
}

GuiObject *GUI_FindScrollableParent(const GuiObject *obj) {
    for (GuiObject *holder = objHEAD; holder; holder = holder->next)
        for (GuiObject *o = row_head(holder); o; o = o->next)
            if (o == obj) return holder;
    return nullptr;
}

// ---- drawing ----

void GUI_DrawObject(GuiObject *obj) {
    LcdInk before = LCD_InkBegin();
    if (auto draw = ops(obj).draw) draw(obj);
    // Drawn last to lie on top of the object. A holder gets no frame, since the selection is on
    // one of its rows.
    if (obj == objSELECTED && !ops(obj).rows) draw_selection_frame(obj);
    mark_clean(obj);
    LcdInk ink = LCD_InkEnd(before);
    const GuiBox &b = obj->box;
    // Drawing beyond the own box may have touched a neighbour, so the epoch moves on. Holders and
    // objects in a scrollable are left out of this check.
    if (!(obj->flags & GUI_IN_SCROLLABLE) && !ops(obj).rows &&
        !LCD_InkWithin(ink, b.x, b.y, b.width, b.height))
        screen_epoch++;
}

void GUI_DrawObjects() {
    for (GuiObject *o = objHEAD; o; o = o->next) {
        if (is_hidden(o))
            mark_clean(o);
        else
            GUI_DrawObject(o);
    }
}

uint32_t GUI_ScreenEpoch() {
    return screen_epoch;
}

// Hidden objects count as cover too, and the answer is false while a full redraw is pending or
// running.
bool GUI_Uncovered(const GuiObject *obj) {
    const GuiBox &b = obj->box;
    if (FullRedraw) return false;
    for (const GuiObject *o = objHEAD; o; o = o->next)
        if (o != obj && overlaps(o->box, b.x, b.y, b.width, b.height)) return false;
    return true;
}

bool GUI_OwnsItsBox(const GuiObject *obj) {
    // The box must lie wholly above or below row 32, so that its background is one colour: y 0
    // with height 32 passes, y 20 with height 20 does not.
    const GuiBox &b = obj->box;
    return !objDIALOG && !fresh_background.active && Display.background.drawn_background &&
           (b.y >= HEADER_BOTTOM || b.y + b.height <= HEADER_BOTTOM) && GUI_Uncovered(obj);
}

void GUI_DrawBackground(uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
    if (w == 0 || h == 0) return;
    if (fresh_background.active && covers(fresh_background.box, x, y, w, h)) return;
    // The whole screen has been painted once by then; smaller requests would wipe objects already
    // drawn.
    if (FullRedraw) {
        if (w != LCD_WIDTH || h != LCD_HEIGHT) return;
    } else if (objDIALOG) {
        // What is refreshed while a dialog is open lies on it, so the dialog's body colour is its
        // background.
        LCD_FillRect(x, y, w, h, Display.font[DIALOGBODY_FONT].fill_color);
        return;
    }
    // The image is read at the same offset as the screen position, so a repainted patch joins up
    // with its surroundings.
    if (Display.background.drawn_background)
        fill_page_background(x, y, w, h);
    else
        LCD_DrawWindowedImageFromFile(x, y, BACKGROUND_IMAGE, w, h, x, y);
}

void GUI_RedrawAllObjects() {
    mark_all(objHEAD);
}

void _GUI_RedrawUnderlyingObjects(uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
    for (GuiObject *o = objHEAD; o; o = o->next) {
        // Labels are marked wherever their box lies; other kinds only when they overlap the area.
        if (is_hidden(o) || (o->kind != KIND_LABEL && !overlaps(o->box, x, y, w, h))) continue;
        mark_dirty(o);
        mark_all(row_head(o));
    }
}

namespace {

void hide_objects(GuiObject *from, GuiObject *end) {
    for (GuiObject *o = from; o != end; o = o->next) {
        // Clearing the flag makes the wipe happen once, not at every refresh.
        if (is_hidden(o) && (o->flags & GUI_DIRTY)) {
            draw_background(o->box);
            mark_clean(o);
            if (!(o->flags & GUI_IN_SCROLLABLE)) screen_epoch++;
        }
    }
}

// The objects from from up to end drawn where dirty; a holder of rows
// brings its own box up to date.
void refresh_objects(GuiObject *from, GuiObject *end) {
    for (GuiObject *o = from; o != end; o = o->next) {
        if (is_hidden(o)) continue;
        auto refresh_rows = ops(o).refresh_rows;
        // A holder without rows falls through and is drawn like an ordinary object.
        if (refresh_rows && row_head(o)) {
            refresh_rows(o);
            continue;
        }
        if (!(o->flags & GUI_DIRTY)) continue;
        // A transparent object does not cover its old pixels, so the background has to go down
        // first.
        if (o->flags & GUI_TRANSPARENT) draw_background(o->box);
        if (o->kind == KIND_DIALOG) dlg_active = {true, o->box};
        GUI_DrawObject(o);
    }
}

} // namespace

void GUI_HideObjects(GuiObject *start, GuiObject *modal) {
    hide_objects(start ? start : modal ? modal : objHEAD, nullptr);
}

// The caller has already painted fresh, if given. It applies to this call only and is switched off
// at the end, or later background paints in that box would be lost.
void GUI_RefreshRowObjects(GuiObject *from, GuiObject *end, const GuiBox *fresh) {
    if (fresh) fresh_background = {true, *fresh};
    hide_objects(from, end);
    refresh_objects(from, end);
    fresh_background.active = false;
}

void _GUI_RefreshScreen(GuiObject *start) {
    GuiObject *modal = GUI_IsModal();
    if (FullRedraw) {
        // What a dialog covers is not repainted while it is open.
        if (modal && modal->kind == KIND_DIALOG && FullRedraw == 1) {
            FullRedraw = 0;
        } else {
            full_redraw();
            return;
        }
    }
    // Must come before the refresh below, which then redraws in the same pass the objects marked
    // here.
    if (dlg_active.active && !objDIALOG) {
        dlg_active.active = false;
        const GuiBox &b = dlg_active.box;
        screen_epoch++;
        draw_background(b);
        _GUI_RedrawUnderlyingObjects(b.x, b.y, b.width, b.height);
    }
    GUI_HideObjects(start, modal);
    refresh_objects(start ? start : modal ? modal : objHEAD, nullptr);
}

void GUI_RefreshScreen() {
    _GUI_RefreshScreen(nullptr);
    LCD_ForceUpdate();
}

void GUI_DrawScreen() {
    // The value 2 makes the repaint happen even under an open dialog.
    FullRedraw = 2;
    GUI_RefreshScreen();
}

// Cells are stacked downwards: with height 24 and y_off 0, cell 1 is read from row 24.
void GUI_DrawImageHelper(uint16_t x, uint16_t y, const ImageMap *map, unsigned n) {
    LCD_DrawWindowedImageFromFile(x, y, map->file, map->width, map->height, map->x_off,
                                  (int)(map->y_off + n * map->height));
}

// ---- selection ----

GuiObject *GUI_GetSelected() {
    return objSELECTED;
}

void GUI_SetSelected(GuiObject *obj) {
    // Null is ignored, so this cannot clear the selection. Otherwise both objects become dirty:
    // one loses its frame, the other gains it.
    if (!obj || obj == objSELECTED) return;
    if (objSELECTED) mark_dirty(objSELECTED);
    objSELECTED = obj;
    if (select_notify) select_notify(obj);
    mark_dirty(obj);
}

void GUI_SelectionNotify(void (*notify)(GuiObject *obj)) {
    select_notify = notify;
}

GuiObject *GUI_GetNextSelectable(GuiObject *current) {
    if (!objHEAD) return nullptr;
    if (current && (current->flags & GUI_IN_SCROLLABLE)) {
        if (GuiObject *holder = GUI_FindScrollableParent(current)) {
            // The holder decides on the next row and may scroll to it; only when it has none does
            // the search go on behind the holder.
            if (GuiObject *row = ops(holder).next_row(holder, current)) return row;
            current = holder;
        }
    }
    GuiObject *found = first_selectable(current ? current->next : walk_start(nullptr));
    // May return current itself when nothing else can be selected; select_if_new then changes
    // nothing.
    if (!found && current) found = first_selectable(walk_start(nullptr)); // wrap to the top
    return found;
}

GuiObject *GUI_GetPrevSelectable(GuiObject *current) {
    if (current && (current->flags & GUI_IN_SCROLLABLE)) {
        if (GuiObject *holder = GUI_FindScrollableParent(current)) {
            if (GuiObject *row = ops(holder).prev_row(holder, current)) return row;
            current = holder;
        }
    }
    // The list has no back links, so the walk runs forward and remembers the last match before
    // current. In A, B, C, current B gives A, and current A wraps to C.
    GuiObject *last = nullptr, *o = walk_start(nullptr);
    for (; o && o != current; o = o->next)
        if (can_select(o)) last = o;
    if (o && !last) // current is the first: wrap to the bottom
        for (o = o->next; o; o = o->next)
            if (can_select(o)) last = o;
    return selection_in(last ? last : current, true);
}

// ---- input ----

unsigned _GUI_CheckTouch(TouchPoint point, int long_press, GuiObject *start) {
    // The first match in list order gets the touch, and with something modal the walk starts
    // there, so the page before it gets none.
    for (GuiObject *o = walk_start(start); o; o = o->next) {
        const GuiKindOps &k = ops(o);
        if (is_hidden(o) || k.touch == GuiTouch::None || (k.touchable && !k.touchable(o))) continue;
        if (k.touch != GuiTouch::Anywhere && !inside(o->box, point)) continue;
        if (k.touch == GuiTouch::Rows) {
            // A holder without rows takes no touch (and must not restart
            // the walk from the top).
            GuiObject *rows = row_head(o);
            if (!rows) continue;
            // The rows' answer is final: objects after the holder are not tried, even when no row
            // was hit.
            return _GUI_CheckTouch(point, long_press, rows);
        }
        // A press belongs to its first object until release; sliding onto another one does
        // nothing.
        if (objTOUCHED && objTOUCHED != o) return 0;
        GuiObject *before = objTOUCHED;
        objTOUCHED = o;
        if (!k.press) {
            mark_dirty(o);
            return 1;
        }
        unsigned accepted = k.press(o, point, (int8_t)long_press);
        // A refused press is undone, but only if the handler left objTOUCHED alone.
        if (!accepted && objTOUCHED == o) objTOUCHED = before;
        return accepted;
    }
    return 0;
}

void GUI_CheckTouch(TouchPoint point, int long_press) {
    _GUI_CheckTouch(point, long_press, nullptr);
}

void GUI_TouchRelease() {
    GuiObject *obj = objTOUCHED;
    if (!obj) return;
    // Cleared before the handler, so that a redraw shows the object unpressed and the handler may
    // remove it or start something new.
    objTOUCHED = nullptr;
    if (auto release = ops(obj).release) release(obj);
}

void GUI_HandleButtons(int enable) {
    if (enable)
        BUTTON_RegisterCallback(&button_action, NAVIGATION_KEYS, BUTTON_EVENTS, handle_buttons,
                                nullptr);
    else
        BUTTON_UnregisterCallback(&button_action);
}

// Uses the same handler as GUI_HandleButtons, but with a separate registration, so each can be
// switched without affecting the other.
void GUI_HandleModalButtons(int enable) {
    if (enable)
        BUTTON_RegisterCallback(&button_modalaction, ALL_KEYS, BUTTON_EVENTS, handle_buttons,
                                nullptr);
    else
        BUTTON_UnregisterCallback(&button_modalaction);
}

// Input goes to the selected object alone and is dropped when its kind has no input handler.
void GUI_HandleInput(int source, int value) {
    if (objSELECTED)
        if (auto input = ops(objSELECTED).input) input(objSELECTED, source, value);
}
