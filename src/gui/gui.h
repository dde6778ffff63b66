#pragma once
// Screen objects: the common header of every widget, the one list they are
// drawn and searched in, the dirty-flag refresh, touch dispatch and button
// navigation of the selection.
//
// Objects are never allocated: each is a field of a static record (the
// page's member of gui_objs) owned by whoever created it; the toolkit only
// links and unlinks it. What each kind does is in one table indexed by the
// kind (GUI_KindOps), filled by the widget modules.
#include <cstddef>
#include <cstdint>

#include "platform/channels.h"

struct GuiBox {
    uint16_t x, y, width, height;
};

enum GuiKind : uint32_t {
    KIND_BUTTON = 1,
    KIND_LABEL = 2,
    KIND_IMAGE = 3,
    KIND_DIALOG = 6,
    KIND_XYGRAPH = 7,
    KIND_BARGRAPH = 8,
    KIND_TEXTSELECT = 9,
    KIND_LISTBOX = 10,
    KIND_KEYBOARD = 11,
    KIND_SCROLLBAR = 12,
    KIND_SCROLLABLE = 13,
    KIND_RECT = 14,
};
constexpr unsigned NUM_GUI_KINDS = KIND_RECT + 1;

constexpr uint8_t GUI_USED = 0x01, GUI_HIDDEN = 0x02, GUI_MODAL = 0x04, GUI_DIRTY = 0x08,
                  GUI_TRANSPARENT = 0x10, GUI_SELECTABLE = 0x20, GUI_IN_SCROLLABLE = 0x40;

struct GuiObject {
    GuiBox box;
    GuiObject *next;
    GuiKind kind;
    uint8_t flags;
};

// One cell of a strip image: cell n is at (x_off, y_off + n * height).
struct ImageMap {
    const char *file;
    uint8_t width, height;
    uint16_t x_off, y_off;
};

// A touch on the screen: press type 0 on first contact, 1 on each repeat
// while the finger stays down, -1 on release (no point).
constexpr int8_t TOUCH_FIRST = 0, TOUCH_HOLD = 1, TOUCH_RELEASED = -1;

// Where a kind takes touches.
enum class GuiTouch : uint8_t {
    None,     // never
    Box,      // inside its box (right and bottom edges outside)
    Anywhere, // every point of the screen
    Rows,     // inside its box, handed on to its row objects
};

struct GuiKindOps {
    void (*draw)(GuiObject *obj) = nullptr;
    GuiTouch touch = GuiTouch::None;
    // Whether this object takes touches at all (a label only with a press
    // callback); none: every object of the kind does.
    bool (*touchable)(const GuiObject *obj) = nullptr;
    // First contact or hold repeat; non-zero when accepted. None: accepted
    // and marked dirty (a button draws itself pressed).
    unsigned (*press)(GuiObject *obj, TouchPoint point, int8_t press_type) = nullptr;
    // The touch that this object took has ended. It may remove the object
    // or change the whole page: nothing touches the object afterwards.
    void (*release)(GuiObject *obj) = nullptr;
    // Kind-specific clean-up before the object is unlinked.
    void (*remove)(GuiObject *obj) = nullptr;
    // Kinds that take Left, Right and Enter as their own while selected (a
    // text selector steps its value): press type 0 for a press, 1 for a
    // long-press repeat. The touch that this starts is released as any.
    void (*key)(GuiObject *obj, unsigned button, int8_t press_type) = nullptr;
    // A stick, knob or switch moved while the object is selected.
    void (*input)(GuiObject *obj, int source, int value) = nullptr;
    // Kinds that hold row objects: the head of their row list, the row
    // object after or before current (current null: the first or the last
    // one), null when there is none.
    GuiObject **(*rows)(GuiObject *obj) = nullptr;
    GuiObject *(*next_row)(GuiObject *obj, GuiObject *current) = nullptr;
    GuiObject *(*prev_row)(GuiObject *obj, GuiObject *current) = nullptr;
    // Brings the rows on the screen up to date at a refresh: the whole box
    // when the holder is dirty, else the dirty row objects.
    void (*refresh_rows)(GuiObject *obj) = nullptr;
};
// The operations of a kind; a kind without a module has an empty entry.
const GuiKindOps &GUI_KindOps(GuiKind kind);

// First object of the main list (redirected to a row list while a kind
// that holds rows builds or empties them).
extern GuiObject *objHEAD;
extern GuiObject *objTOUCHED;
extern GuiObject *objSELECTED;
// The dialog shown, or none.
extern GuiObject *objDIALOG;
// 0: only dirty objects are redrawn; 1: the whole screen at the next refresh
// unless a dialog shows; 2: the whole screen even under a dialog.
extern uint8_t FullRedraw;
// Selection saved while a dialog is open.
extern GuiObject *previous_selected_obj;

// Construction. Every creator calls clear_object on its record, fills the
// header and its own fields, and links it with connect_object.
//
// clear_object unlinks a record that is still in a list before zeroing it,
// so that re-creating a live object neither cuts nor loops the list.
void clear_object(GuiObject *obj, size_t size);
void connect_object(GuiObject *obj);
void GUI_RemoveObj(GuiObject *obj);
void GUI_RemoveAllObjects();
void GUI_RemoveHierObjects(GuiObject *obj);
bool GUI_IsEmpty();

// State of one object.
void _GUI_Redraw(GuiObject *obj);
void GUI_SetHidden(GuiObject *obj, bool hidden);
void GUI_SetSelectable(GuiObject *obj, bool selectable);
bool GUI_IsSelectable(const GuiObject *obj);
bool GUI_ObjectNeedsRedraw(const GuiObject *obj);
// The open dialog, else the first shown modal object, else null.
GuiObject *GUI_IsModal();
// Whether an object of the main list may take keys now: shown, and not
// before the modal object (keys go only to the modal tail of the list).
bool GUI_TakesKeys(const GuiObject *obj);
// The object holding obj in its row list, or null.
GuiObject *GUI_FindScrollableParent(const GuiObject *obj);

// Drawing.
void GUI_DrawObject(GuiObject *obj);
void GUI_DrawObjects();
// Repaints the page background in a rectangle (the dialog body colour while
// a dialog is open). During a full redraw only the whole screen is painted.
void GUI_DrawBackground(uint16_t x, uint16_t y, uint16_t w, uint16_t h);
// Counts the paints over the screen that no object's own drawing in its box
// accounts for: a full redraw, a closed dialog's area, a hidden object's
// box, an object that drew outside its box (row objects excepted: their
// holder watches them). While it stands, what an object drew is still on
// the screen unless another object over it drew since.
uint32_t GUI_ScreenEpoch();
// Whether nothing but obj draws in its box: no full redraw pending and no
// other object over the box. With the screen epoch unchanged since obj was
// drawn, its box then still shows that drawing.
bool GUI_Uncovered(const GuiObject *obj);
// Uncovered, and on a background of one colour, so that obj may move what
// it drew within its box: no dialog up either, and a drawn background that
// keeps one colour inside the box.
bool GUI_OwnsItsBox(const GuiObject *obj);
// The dirty row objects from from up to end (exclusive) drawn, the hidden
// ones' boxes painted over; with fresh, the background paints inside it
// are skipped (it was just painted).
void GUI_RefreshRowObjects(GuiObject *from, GuiObject *end, const GuiBox *fresh);
void GUI_RedrawAllObjects();
void _GUI_RedrawUnderlyingObjects(uint16_t x, uint16_t y, uint16_t w, uint16_t h);
void GUI_HideObjects(GuiObject *start, GuiObject *modal);
void _GUI_RefreshScreen(GuiObject *start);
// The refresh pass, then the frame buffer is shown.
void GUI_RefreshScreen();
// Everything redrawn, once at start-up.
void GUI_DrawScreen();
// Draws cell n of an image map at x, y.
void GUI_DrawImageHelper(uint16_t x, uint16_t y, const ImageMap *map, unsigned n);

// Selection.
GuiObject *GUI_GetSelected();
void GUI_SetSelected(GuiObject *obj);
void GUI_SelectionNotify(void (*notify)(GuiObject *obj));
GuiObject *GUI_GetNextSelectable(GuiObject *current);
GuiObject *GUI_GetPrevSelectable(GuiObject *current);

// Input.
unsigned _GUI_CheckTouch(TouchPoint point, int long_press, GuiObject *start);
void GUI_CheckTouch(TouchPoint point, int long_press);
void GUI_TouchRelease();
void GUI_HandleButtons(int enable);
void GUI_HandleModalButtons(int enable);
// A stick, knob or switch moved: a selected source selector may take it.
void GUI_HandleInput(int source, int value);
