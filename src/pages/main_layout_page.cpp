/*
 * Lets the user arrange the main page: the elements of Model.layout appear as boxes that can be
 * chosen, moved, configured, added or deleted. Changes go straight into the model, and the screen
 * is built again from it when a dialog closes or the list changes. mc.chosen (-1 for none) ties
 * together the selected label, the X/Y selectors and the keys. The dialogs lie over the editor,
 * while the toggle icon chooser replaces it, and mc.screen tells which is built.
 * PAGE_MainLayoutInit and PAGE_MainLayoutExit belong together, as one registers the callbacks that
 * the other releases.
 */
#include "pages/main_layout_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/display.h"
#include "config/language.h"
#include "config/layout.h"
#include "controls/buttons.h"
#include "controls/inputs.h"
#include "gui/dialog.h"
#include "pages/model_page.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "platform/lcd.h"
#include "platform/printf.h"
#include "platform/strings.h"
#include "services/telemetry.h"

// The list of layout files; the return function is called when it closes.

namespace {

LayoutEditorObjects &gui = gui_objs.u.layout.editor;
ToggleChooserObjects &tgl = gui_objs.u.layout.chooser;
MainLayoutState &mc = pagemem.layout;
// Outside the page union, as a still-linked registration must be.
ButtonAction editor_action;

constexpr uint16_t DIALOG_X = 96, DIALOG_Y = 26, DIALOG_W = 288, DIALOG_H = 220;
constexpr uint16_t ROW_H = 20, TOP_Y = 32;      // elements stay below the header
constexpr uint16_t AREA_H = LCD_HEIGHT - TOP_Y; // where a new element is centred
// The editor's header: the add and configuration icons, the X and Y selectors.
constexpr uint16_t ADD_X = 32, CONFIG_X = 64;
constexpr uint16_t X_LABEL_X = 98, X_SELECT_X = 111, Y_LABEL_X = 186, Y_SELECT_X = 199,
                   POS_LABEL_Y = 9, POS_SELECT_Y = 8;
// The toggle icon chooser: OK and Cancel; the switch's name; per position a
// label and its icon, a column each, with a frame round the one edited; the
// grid of icons (the assigned one marked a pixel round it) and its scroll bar.
constexpr uint16_t CHOOSER_OK_X = 325, CHOOSER_CANCEL_X = 376, CHOOSER_BUTTON_Y = 4;
constexpr GuiBox SWITCH_NAME_BOX = {4, 47, 70, 22};
constexpr uint16_t POSITION_STEP = 80, POSITION_LABEL_X = 94, POSITION_LABEL_Y = 50,
                   POSITION_ICON_X = 124, POSITION_ICON_Y = 40;
constexpr GuiBox POSITION_FRAME = {80, 39, 77, 33}; // round position 0
constexpr uint16_t GRID_X = 8, GRID_Y = 80, GRID_STEP = 40;
constexpr uint16_t MARK_W = TOGGLE_ICON_W + 2, MARK_H = TOGGLE_ICON_H + 2;
constexpr uint16_t GRID_SCROLL_X = 464, GRID_SCROLL_H = 192;
// Kinds 0 to 6. Battery and TxPower come after the model picture, so the add dialog does not offer
// them, though a layout that has them can still be edited.
constexpr unsigned ADDABLE_TYPES = ELEM_MODELICO + 1;
constexpr ImageMap ADD_ICON = {"media/lay_add.bmp", 32, 31, 0, 0},
                   CONFIG_ICON = {"media/lay_cfg.bmp", 32, 31, 0, 0};

constexpr uint32_t KEY_LEFT = INPUT_KeyBit(BUT_LEFT), KEY_RIGHT = INPUT_KeyBit(BUT_RIGHT),
                   KEY_UP = INPUT_KeyBit(BUT_UP), KEY_DOWN = INPUT_KeyBit(BUT_DOWN),
                   KEY_ENTER = INPUT_KeyBit(BUT_ENTER), KEY_EXIT = INPUT_KeyBit(BUT_EXIT);

const void *as_data(uintptr_t value) {
    return reinterpret_cast<const void *>(value);
}
// Undoes as_data. The remainder keeps the result inside the element array whatever the pointer
// holds. Index 0 travels as a null pointer, so null data means the first element here, not a
// missing one.
unsigned as_index(const void *data) {
    return (unsigned)(reinterpret_cast<uintptr_t>(data) % NUM_LAYOUT_ELEMS);
}

// Needs mc.chosen to be 0 or more: callers test it, or go through element_box, before they ask for
// the element.
LayoutElement &chosen() {
    return Model.layout.elem[mc.chosen];
}

// The box of an element on the editor screen, or null while that screen is
// not the one built (the toggle chooser's objects share its memory) or the
// element has no box. Every use of an element's box goes through here.
GuiLabel *element_box(int index) {
    if (mc.screen != LAYOUT_SCREEN_EDITOR || index < 0 || index >= (int)NUM_LAYOUT_ELEMS)
        return nullptr;
    GuiLabel &label = gui.elem[index];
    return (label.header.flags & GUI_USED) ? &label : nullptr;
}

// The elements of one kind (the boxes together, the trims together) are
// numbered from 1 in list order; the configuration dialog has one row each.
unsigned elements_of_kind(unsigned type) {
    unsigned n = 0;
    for (int i = MAINPAGE_FindNextElem(type, 0); i >= 0; i = MAINPAGE_FindNextElem(type, i + 1))
        n++;
    return n;
}
// Here n counts from 0, like the rows of the configuration dialog. The result is negative when the
// kind has n elements or fewer.
int nth_of_kind(unsigned type, unsigned n) {
    int i = MAINPAGE_FindNextElem(type, 0);
    while (i >= 0 && n--) i = MAINPAGE_FindNextElem(type, i + 1);
    return i;
}
// Counts the elements of the same kind that come before index. With trims of one kind at places 2,
// 5 and 7, index 5 passes only place 2 and gives 2.
unsigned number_in_kind(unsigned index) {
    unsigned n = 1;
    for (int i = MAINPAGE_FindNextElem(Model.layout.elem[index].type, 0); i >= 0 && i < (int)index;
         i = MAINPAGE_FindNextElem(Model.layout.elem[index].type, i + 1))
        n++;
    return n;
}

// ---- element boxes ----

constexpr uint16_t fill_colour(unsigned type) {
    switch (type) {
    case ELEM_MODELICO: return 0xAA28;
    case ELEM_VTRIM:
    case ELEM_HTRIM: return 0x4548;
    case ELEM_BAR: return 0x4228;
    case ELEM_TOGGLE: return 0x3186;
    default: return 0x4235;
    }
}

// One style per kind, shared by all its boxes. The values depend on the kind and the display
// settings alone, so filling it again for the next element of that kind changes nothing for the
// earlier ones.
LabelStyle element_styles[ELEM_LAST + 1];

// Boxes and the model picture are told apart by what they show, the other kinds by their number
// within the kind, the same number their row has in the configuration dialog. The text is mostly
// built in the shared tempstring, so it holds only until the next use of that buffer.
const char *element_text(GuiObject *, const void *data) {
    unsigned i = as_index(data);
    const LayoutElement &elem = Model.layout.elem[i];
    switch (elem.type) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX: return GetBoxSource(tempstring, TEMPSTRING_SIZE, ELEM_Source(elem));
    case ELEM_MODELICO: return _tr("Model");
    case ELEM_BATTERY: tfp_snprintf(tempstring, TEMPSTRING_SIZE, "B: %d", number_in_kind(i)); break;
    case ELEM_TXPOWER: tfp_snprintf(tempstring, TEMPSTRING_SIZE, "P: %d", number_in_kind(i)); break;
    default: tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", number_in_kind(i)); break;
    }
    return tempstring;
}

void open_config_dialog();
void choose(int index);

// The first contact chooses the element, so a hold that follows opens the configuration of the
// element under the finger. hold_acted limits this to one dialog per press, however many hold
// events arrive.
void element_touch(GuiObject *, int8_t press_type, const void *data) {
    if (press_type == TOUCH_FIRST) {
        mc.hold_acted = false;
        choose((int)as_index(data));
    } else if (press_type == TOUCH_HOLD && !mc.hold_acted) {
        mc.hold_acted = true;
        open_config_dialog();
    }
}

void create_element_label(unsigned i) {
    const LayoutElement &elem = Model.layout.elem[i];
    GuiBox b;
    // Without a location there is no label, and element_box then reports null for this element: it
    // can be neither chosen nor moved.
    if (!GetWidgetLoc(&elem, &b.x, &b.y, &b.width, &b.height)) return;
    LabelStyle &style = element_styles[elem.type];
    style = LabelStyle{};
    style.style = LABEL_FILL;
    style.font_color = 0xFFFF;
    style.fill_color = style.outline_color = fill_colour(elem.type);
    style.font = (uint8_t)(elem.type == ELEM_VTRIM || elem.type == ELEM_HTRIM
                               ? Display.font[TINY_FONT].font
                               : Display.font[DEFAULT_FONT].font);
    // The label carries the element's place in the list, not the element itself. Once the list
    // shifts, as on a delete, labels already built name the wrong elements and the editor has to
    // be rebuilt.
    GUI_CreateLabelBox(&gui.elem[i], b.x, b.y, b.width, b.height, &style, element_text,
                       element_touch, as_data(i));
}

// ---- choosing and moving ----

const char *position_text(GuiObject *, int dir, void *data);

// Brings the controls in line with mc.chosen. A choice without a box is dropped to -1; a null box
// also disables both selectors and hides the configuration icon, so they cannot act on nothing.
void show_chosen() {
    GuiLabel *box = element_box(mc.chosen);
    if (!box) mc.chosen = -1;
    GUI_TextSelectEnable(&gui.x, box);
    GUI_TextSelectEnable(&gui.y, box);
    GUI_SetHidden(&gui.config.header, !box);
    _GUI_Redraw(&gui.x.header); // they read the element chosen now
    _GUI_Redraw(&gui.y.header);
    if (box) GUI_SetSelected(&box->header);
}

void choose(int index) {
    // Set before show_chosen selects the label: follow_selection must find the element already
    // chosen if that selection is reported back to it.
    mc.chosen = (int8_t)index;
    show_chosen();
}

// Whatever selects an element's label (a tap, the GUI's Up and Down)
// chooses that element: the frame, the X/Y selectors and the element the
// keys move are always the same one.
void follow_selection(GuiObject *obj) {
    if (PAGE_IsModal()) return; // a dialog over the editor
    for (int i = 0, n = (int)MAINPAGE_NumElems(); i < n; i++)
        if (element_box(i) && obj == &gui.elem[i].header) {
            // choose selects the label in turn, so an element already chosen is left alone;
            // without the test the two could keep calling each other.
            if (i != mc.chosen) choose(i);
            return;
        }
}

// Moves the chosen element within the screen below the header; its old
// place is repainted with whatever lies there.
void move_chosen(int dx, int dy) {
    GuiLabel *label = element_box(mc.chosen);
    if (!label) return;
    LayoutElement &elem = chosen();
    uint16_t w, h;
    GetElementSize(elem.type, &w, &h);
    GuiBox &box = label->header.box;
    // box refers to the label's own box, which GetWidgetLoc overwrites below, so the old place is
    // copied first for the repaint.
    GuiBox old = box;
    // The size is capped at the screen's, as std::clamp needs an upper limit not below the lower
    // one. On a screen 480 wide an element of width 100 stops at x = 380; one wider than the
    // screen stays at 0.
    int x = std::clamp((int)box.x + dx, 0, LCD_WIDTH - (int)std::min<uint16_t>(w, LCD_WIDTH));
    // Keeping y at 32 or more also protects the list: a small box has kind 0, and at 0,0
    // ELEM_IsEmpty would take it for the end of the layout.
    int y = std::clamp((int)box.y + dy, (int)TOP_Y,
                       std::max((int)TOP_Y, LCD_HEIGHT - (int)std::min<uint16_t>(h, LCD_HEIGHT)));
    ELEM_SetPosition(elem, (unsigned)x, (unsigned)y);
    // The box is read back from the stored element instead of being set from x and y, so the label
    // shows what the model now holds.
    GetWidgetLoc(&elem, &box.x, &box.y, &box.width, &box.height);
    // The order matters: the background wipes the old place, then the objects that lay under it
    // are redrawn, and the moved label comes last.
    GUI_DrawBackground(old.x, old.y, old.width, old.height);
    _GUI_RedrawUnderlyingObjects(old.x, old.y, old.width, old.height);
    _GUI_Redraw(&label->header);
    _GUI_Redraw(&gui.x.header);
    _GUI_Redraw(&gui.y.header);
}

// Serves both selectors: X is created with non-null data, Y with null. A dir beyond 1 either way
// moves ten pixels, so -2 on the Y selector calls move_chosen(0, -10). The number shown is read
// after the move and therefore includes the clamping.
const char *position_text(GuiObject *, int dir, void *data) {
    if (!element_box(mc.chosen)) return "";
    bool is_x = data != nullptr;
    if (dir) {
        int step = (dir > 1 || dir < -1) ? 10 : 1;
        int d = dir > 0 ? step : -step;
        move_chosen(is_x ? d : 0, is_x ? 0 : d);
    }
    const GuiBox &box = element_box(mc.chosen)->header.box;
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", is_x ? box.x : box.y);
    return tempstring;
}

// Returns 1 for a key it has used or swallowed and 0 for one it leaves. It stays out of the way
// while nothing is chosen or a dialog is up, so the same keys can then serve the rest of the GUI.
unsigned editor_buttons(uint32_t buttons, uint8_t flags, void *) {
    if (!element_box(mc.chosen) || mc.dialog != LAYOUT_NO_DIALOG || GUI_IsModal()) return 0;
    int step = (flags & BTN_LONGPRESS) ? 10 : 1;
    // The whole mask is compared, so two keys reported together match no case and give 0.
    switch (buttons) {
    case KEY_LEFT: move_chosen(-step, 0); return 1;
    case KEY_RIGHT: move_chosen(step, 0); return 1;
    case KEY_UP: move_chosen(0, -step); return 1;
    case KEY_DOWN: move_chosen(0, step); return 1;
    case KEY_ENTER:
        // Only the press itself opens the dialog; the long-press events of the same key are
        // swallowed by the return of 1.
        if (flags & BTN_PRESS) open_config_dialog();
        return 1;
    case KEY_EXIT:
        if (flags & BTN_PRESS) {
            // Exit first gives up the choice. With mc.chosen at -1 the next Exit fails the test at
            // the top and is left to others.
            mc.chosen = -1;
            show_chosen();
            GUI_SetSelected(nullptr);
        }
        return 1;
    default: return 0;
    }
}

// ---- the editor screen ----

void return_to_model_menu(GuiObject *, const void *) {
    PAGE_SetSection(SECTION_MODEL);
}

void open_add_dialog(GuiObject *, const void *);
void open_config_dialog_cb(GuiObject *, const void *) {
    open_config_dialog();
}

const char *fixed_text(GuiObject *, const void *data) {
    return _tr(static_cast<const char *>(data));
}

// Rebuilds everything from the model and may be called at any time while the page is open.
// mc.screen is set before any box is used, because element_box gives null for every element until
// it says the editor is built. show_chosen comes last, since it touches the selectors, the
// configuration icon and the labels.
void build_editor() {
    PAGE_RemoveAllObjects();
    mc.screen = LAYOUT_SCREEN_EDITOR;
    // No title either way: the add and configure icons and the X/Y selectors
    // take the header's place where a title would go.
    if (Model.mixermode == MIXERMODE_STANDARD)
        PAGE_ShowHeader_ExitOnly(nullptr, return_to_model_menu);
    else
        PAGE_ShowHeader(nullptr);
    GUI_CreateIcon(&gui.add, ADD_X, 0, &ADD_ICON, open_add_dialog, nullptr);
    GUI_CreateIcon(&gui.config, CONFIG_X, 0, &CONFIG_ICON, open_config_dialog_cb, nullptr);
    const LabelStyle *label = &Display.font[DEFAULT_FONT];
    GUI_CreateLabelBox(&gui.x_label, X_LABEL_X, POS_LABEL_Y, 0, 0, label, fixed_text, nullptr, "X");
    GUI_CreateTextSelect(&gui.x, X_SELECT_X, POS_SELECT_Y, TEXTSELECT_32, nullptr, position_text,
                         &gui.x);
    GUI_CreateLabelBox(&gui.y_label, Y_LABEL_X, POS_LABEL_Y, 0, 0, label, fixed_text, nullptr, "Y");
    GUI_CreateTextSelect(&gui.y, Y_SELECT_X, POS_SELECT_Y, TEXTSELECT_32, nullptr, position_text,
                         nullptr);
    // Selecting one of these would take the selection off the element that the keys move.
    GUI_SetSelectable(&gui.x.header, false);
    GUI_SetSelectable(&gui.y.header, false);
    for (unsigned i = 0, n = MAINPAGE_NumElems(); i < n; i++) create_element_label(i);
    show_chosen();
}

// ---- dialogs ----

void dialog_closed(uint8_t, void *) {
    mc.dialog = LAYOUT_NO_DIALOG;
    build_editor();
}

void open_dialog(uint8_t which) {
    mc.dialog = which;
    GUI_CreateDialog(&gui_objs.dialog, DIALOG_X, DIALOG_Y, DIALOG_W, DIALOG_H, _tr("Page Config"),
                     nullptr, dialog_closed, dtOk, const_cast<char *>(""));
}

// The add dialog.

const char *type_text(GuiObject *, int dir, void *) {
    mc.new_type =
        (uint8_t)GUI_TextSelectHelper(mc.new_type, 0, ADDABLE_TYPES - 1, dir, 1, 1, nullptr);
    return GetElemName(mc.new_type);
}

const char *full_text(GuiObject *, const void *) {
    return mc.full ? _tr("The layout is full") : "";
}

void add_element(GuiObject *, const void *) {
    // The elements lie without gaps from the start of the array, so their count is also the index
    // of the first free place.
    unsigned n = MAINPAGE_NumElems();
    if (n == NUM_LAYOUT_ELEMS) {
        mc.full = true;
        _GUI_Redraw(&gui.dialog.add.message.header);
        fprintf(stderr, "layout: no room for another element (%u in use)\n", n);
        return;
    }
    LayoutElement &elem = Model.layout.elem[n];
    elem = LayoutElement{};
    elem.type = mc.new_type & 0xF;
    // Placed anywhere first for its size: the model picture takes its own.
    ELEM_SetPosition(elem, 1, 1);
    uint16_t x, y, w, h;
    GetWidgetLoc(&elem, &x, &y, &w, &h);
    // Centres the element in the area below the header. On a screen 272 high that area is 240, so
    // an element 40 high gets y = (240 - 40) / 2 + 32 = 132. The cap on h keeps the difference
    // from going below zero.
    ELEM_SetPosition(elem, (unsigned)(LCD_WIDTH - w) / 2,
                     (unsigned)(AREA_H - std::min(h, AREA_H)) / 2 + TOP_Y);
    // Chosen before the dialog closes, so that the rebuild that follows shows the new element
    // selected.
    mc.chosen = (int8_t)n;
    DialogClose(&gui_objs.dialog, 1);
}

void load_template(GuiObject *, const void *) {
    // The list takes the editor's objects and state: the editor's keys go
    // until the list returns through PAGE_MainLayoutInit.
    mc.screen = LAYOUT_NO_SCREEN;
    PAGE_MainLayoutExit();
    MODELPage_ShowLoadSave(LIST_LAYOUT, PAGE_MainLayoutInit);
}

const char *menu_text(GuiObject *, int dir, void *data) {
    uint8_t &page = Model.layout.quickpage[as_index(data) % NUM_QUICKPAGES];
    // A stored number that is no page is treated as page 0; the model itself is changed only when
    // the user steps.
    int p = page < PAGE_COUNT ? page : 0;
    if (dir) {
        int step = dir > 0 ? 1 : -1;
        // Walks past pages that are not valid, wrapping at both ends. Adding PAGE_COUNT keeps the
        // remainder from being negative: of 20 pages, a step down from 0 gives 19. Page 0 is
        // accepted without a check, which guarantees that the loop ends.
        do p = (p + step + (int)PAGE_COUNT) % (int)PAGE_COUNT;
        while (p != 0 && !PAGE_IsValid((unsigned)p));
        page = (uint8_t)p;
    }
    return PAGE_GetName((unsigned)p);
}

const char *menu_label_text(GuiObject *, const void *data) {
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s %d", _tr("Menu"), (int)as_index(data) + 1);
    return tempstring;
}

const char *button_text(GuiObject *, const void *data) {
    return _tr(static_cast<const char *>(data));
}

void open_add_dialog(GuiObject *, const void *) {
    mc.full = false;
    open_dialog(LAYOUT_ADD_DIALOG);
    LayoutAddObjects &d = gui.dialog.add;
    const LabelStyle *label = &Display.font[DIALOGBODY_FONT];
    uint16_t x = DIALOG_X + 8, y = DIALOG_Y + 34;
    // _tr_noop leaves the text as it is; fixed_text and button_text look up the translation when
    // the text is asked for.
    GUI_CreateLabelBox(&d.type_label, x, y, 0, 0, label, fixed_text, nullptr, _tr_noop("Type"));
    GUI_CreateTextSelect(&d.type, x + 56, y, TEXTSELECT_96, nullptr, type_text, nullptr);
    GUI_CreateButton(&d.add, x + 200, y, BUTTON_64, button_text, add_element, _tr_noop("Add"));
    y += 26;
    GUI_CreateLabelBox(&d.template_label, x, y, 0, 0, label, fixed_text, nullptr,
                       _tr_noop("Template"));
    GUI_CreateButton(&d.load, x + 72, y, BUTTON_96, button_text, load_template, _tr_noop("Load"));
    for (unsigned i = 0; i < NUM_QUICKPAGES; i++) {
        y += 24;
        GUI_CreateLabelBox(&d.menu_label[i], x, y, 0, 0, label, menu_label_text, nullptr,
                           as_data(i));
        GUI_CreateTextSelect(&d.menu[i], x + 54, y, TEXTSELECT_192, nullptr, menu_text,
                             const_cast<void *>(as_data(i)));
    }
    // Stays empty until add_element finds no free place and sets mc.full.
    GUI_CreateLabelBox(&d.message, x, y + 24, DIALOG_W - 16, 16, label, full_text, nullptr,
                       nullptr);
}

// The configuration dialog: one row per element of the chosen kind.

// Telemetry values the protocol does not give are skipped: from below
// into them goes on to the channels, from above to the last one given.
unsigned step_box_source(unsigned src, int dir) {
    char buf[8];
    unsigned given = PAGE_TelemStateCheck(buf, sizeof(buf))
                         ? std::min<unsigned>(TELEMETRY_GetNumTelemSrc(), BOX_NUM_TELEM)
                         : 0;
    int s = GUI_TextSelectHelper((int)src, 0, (int)BOX_LAST, dir, 1, 10, nullptr);
    // With 10 values given, the last is source 16: a step up to 17 goes on to 65, the first
    // channel, and a step down from 65 to 64 lands on 16. With none given the limit is 6, so the
    // same steps join source 6 and the channels.
    unsigned last_given = BOX_TELEM1 + given - 1; // BOX_TIMER1 + 3 when none
    if (s >= (int)BOX_TELEM1 && s < (int)BOX_CHAN1 && s > (int)last_given)
        s = dir > 0 ? (int)BOX_CHAN1 : (int)last_given;
    return (unsigned)s;
}

void source_name(char *buf, size_t len, const LayoutElement &elem) {
    unsigned src = ELEM_Source(elem);
    switch (elem.type) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX: GetBoxSource(buf, len, src); break;
    // A bar stores its channel from 1, with 0 for none: 1 becomes SRC_CH1.
    case ELEM_BAR: INPUT_SourceName(buf, len, src ? src + SRC_CH1 - 1 : 0); break;
    case ELEM_VTRIM:
    case ELEM_HTRIM:
        if (src)
            tfp_snprintf(buf, len, "%s%d", _tr("Trim"), (int)src);
        else
            tfp_snprintf(buf, len, "%s", _tr("None"));
        break;
    case ELEM_TOGGLE: INPUT_SourceNameAbbrevSwitch(buf, len, src); break;
    default: buf[0] = '\0';
    }
}

// Draws the source and, when dir is not 0, first steps it within the range its kind allows. The
// new number goes directly into the model, so closing the dialog has nothing left to store and no
// way to undo it.
const char *row_source_text(GuiObject *, int dir, void *data) {
    LayoutElement &elem = Model.layout.elem[as_index(data)];
    unsigned src = ELEM_Source(elem);
    if (dir) {
        switch (elem.type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX: src = step_box_source(src, dir); break;
        case ELEM_BAR:
            src = (unsigned)GUI_TextSelectHelper((int)src, 0, NUM_CHANNELS, dir, 1, 5, nullptr);
            break;
        case ELEM_VTRIM:
        case ELEM_HTRIM:
            src = (unsigned)GUI_TextSelectHelper((int)src, 0, NUM_TRIMS, dir, 1, 1, nullptr);
            break;
        case ELEM_TOGGLE: src = INPUT_SelectAbbrevSource(src, dir); break;
        default: break;
        }
        elem.src = (uint8_t)src;
    }
    source_name(tempstring, TEMPSTRING_SIZE, elem);
    return tempstring;
}

const char *row_number_text(GuiObject *, const void *data) {
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", number_in_kind(as_index(data)));
    return tempstring;
}

void delete_element(GuiObject *, const void *data) {
    unsigned i = as_index(data), n = MAINPAGE_NumElems();
    if (i >= n) return;
    // Closes the gap so that the list stays unbroken: with 5 elements, deleting place 1 moves 2 to
    // 4 down to 1 to 3 and clears place 4. The cleared place marks the new end.
    std::copy(Model.layout.elem + i + 1, Model.layout.elem + n, Model.layout.elem + i);
    Model.layout.elem[n - 1] = LayoutElement{};
    // The old index may now belong to another element, so the choice is dropped before the screen
    // is rebuilt.
    mc.chosen = -1;
    // mc.dialog_type still holds the kind although the element is gone. While others of that kind
    // remain, the dialog opens again at the first of them; otherwise it closes.
    if (elements_of_kind(mc.dialog_type))
        PAGE_MainLayoutRestoreDialog(nth_of_kind(mc.dialog_type, 0));
    else
        DialogClose(&gui_objs.dialog, 1);
}

const char *delete_text(GuiObject *, const void *) {
    return _tr("Delete");
}
const char *edit_text(GuiObject *, const void *) {
    return _tr("Edit");
}

void edit_toggle(GuiObject *, const void *data) {
    TGLICO_Select((int)as_index(data));
}

// absrow numbers the elements of the kind, relrow the row objects on show, which are reused as the
// list scrolls. The result is the number of objects that can be selected: source and delete, plus
// edit for a toggle. It must agree with the columns of config_object.
int config_row(int absrow, int relrow, int y, void *) {
    int i = nth_of_kind(mc.dialog_type, (unsigned)absrow);
    if (i < 0 || relrow >= (int)LAYOUT_DIALOG_ROWS) return 0;
    LayoutRowObjects &r = gui.dialog.config.row[relrow];
    uint16_t x = DIALOG_X + 8, ry = (uint16_t)y;
    const void *data = as_data((unsigned)i);
    GUI_CreateLabelBox(&r.number, x, ry, 24, 16, &Display.font[DIALOGBODY_FONT], row_number_text,
                       nullptr, data);
    GUI_CreateTextSelect(&r.source, x + 26, ry, TEXTSELECT_64, nullptr, row_source_text,
                         const_cast<void *>(data));
    GUI_CreateButton(&r.remove, x + 126, ry, BUTTON_64, delete_text, delete_element, data);
    if (Model.layout.elem[i].type != ELEM_TOGGLE) return 2;
    GUI_CreateButton(&r.edit, x + 194, ry, BUTTON_48, edit_text, edit_toggle, data);
    return 3;
}

GuiObject *config_object(int relrow, int col, void *) {
    if (relrow < 0 || relrow >= (int)LAYOUT_DIALOG_ROWS) return nullptr;
    LayoutRowObjects &r = gui.dialog.config.row[relrow];
    GuiObject *objs[] = {&r.source.header, &r.remove.header, &r.edit.header};
    // The edit button exists only in toggle rows, so column 2 of other rows gives null.
    if (col < 0 || col > 2 || !(objs[col]->flags & GUI_USED)) return nullptr;
    return objs[col];
}

void open_config_dialog_of(unsigned type, int element) {
    // Set before the list is created, because config_row looks up its elements by this kind.
    mc.dialog_type = (uint8_t)type;
    open_dialog(LAYOUT_CONFIG_DIALOG);
    unsigned count = elements_of_kind(type);
    GUI_CreateScrollable(&gui.dialog.config.list, DIALOG_X + 8, DIALOG_Y + 32, DIALOG_W - 16,
                         (uint16_t)(ROW_H * LAYOUT_DIALOG_ROWS), ROW_H, (uint8_t)count, config_row,
                         config_object, nullptr, nullptr);
    if (element < 0) return;
    // Numbers start at 1 and rows at 0: the third element of a kind is in row 2, which is scrolled
    // into view before its source selector is selected.
    unsigned row = number_in_kind((unsigned)element) - 1;
    if (GuiObject *obj = GUI_ShowScrollableRowCol(&gui.dialog.config.list, (int)row, 0))
        GUI_SetSelected(obj);
}

void open_config_dialog() {
    if (mc.chosen < 0) return;
    open_config_dialog_of(chosen().type, mc.chosen);
}

// ---- the toggle icon chooser ----

unsigned total_icons() {
    unsigned n = 0;
    for (unsigned f = 0; f < NUM_TOGGLE_FILES; f++) n += TGLICO_Count(f);
    return n;
}

// Icon number of the g-th icon over all strip files in order.
unsigned icon_at(unsigned g) {
    for (unsigned f = 0; f < NUM_TOGGLE_FILES; f++) {
        if (g < TGLICO_Count(f)) return f << TOGGLE_FILE_SHIFT | g;
        g -= TGLICO_Count(f);
    }
    return 0;
}

// A reference into the model: whatever the chooser assigns takes effect at once, and only
// mc.saved_icons can bring the old icons back.
uint8_t &toggle_icon(unsigned pos) {
    return Model.layout.elem[mc.toggle_elem].extra[pos % NUM_TOGGLE_ICONS];
}

void build_chooser();

// Null data means cancel and restores the icons saved by TGLICO_Select. Either way the modal state
// ends before the editor and its configuration dialog return.
void chooser_done(GuiObject *, const void *data) {
    if (!data)
        for (unsigned p = 0; p < NUM_TOGGLE_ICONS; p++) toggle_icon(p) = mc.saved_icons[p];
    PAGE_SetModal(0);
    PAGE_MainLayoutRestoreDialog(mc.toggle_elem);
}

// Touching another position makes it the one edited; touching the one already edited resets its
// icon to 0. It acts on release, since build_chooser replaces the very image that was touched.
void position_touch(GuiObject *, int8_t press_type, const void *data) {
    if (press_type != TOUCH_RELEASED) return;
    unsigned pos = as_index(data);
    if (pos == mc.toggle_pos)
        toggle_icon(pos) = 0;
    else
        mc.toggle_pos = (uint8_t)pos;
    build_chooser();
}

void grid_touch(GuiObject *, int8_t press_type, const void *data) {
    if (press_type != TOUCH_RELEASED) return;
    toggle_icon(mc.toggle_pos) =
        (uint8_t)icon_at(as_index(data) + mc.toggle_row * TOGGLE_GRID_COLS);
    build_chooser();
}

int chooser_scroll(GuiObject *, uint8_t pos, int8_t step, void *) {
    unsigned rows = (total_icons() + TOGGLE_GRID_COLS - 1) / TOGGLE_GRID_COLS;
    // Moves one row at a time, whatever the size of step. The upper limit lets the last icons rise
    // to the last but one grid row: with 9 rows of icons and a grid of 5, the top row goes up to
    // 5. It cannot be negative, as the scroll bar exists only when there are more rows than
    // TOGGLE_GRID_ROWS - 1.
    int row = std::clamp((int)pos + (step > 0 ? 1 : -1), 0, (int)rows - (int)TOGGLE_GRID_ROWS + 1);
    if (row == mc.toggle_row) return -1;
    mc.toggle_row = (uint8_t)row;
    build_chooser();
    return -1;
}

const char *switch_name(GuiObject *, const void *) {
    return INPUT_SourceNameAbbrevSwitch(tempstring, TEMPSTRING_SIZE,
                                        ELEM_Source(Model.layout.elem[mc.toggle_elem]));
}

const char *pos_label(GuiObject *, const void *data) {
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s %d", _tr("Pos"), (int)as_index(data));
    return tempstring;
}

// Not a local of build_chooser, so that its address stays valid after that function returns; the
// same holds for the static style there.
LabelStyle mark_style;

void build_chooser() {
    PAGE_RemoveAllObjects();
    // From here the editor's boxes are gone, and element_box must give null instead of reading the
    // chooser's objects as labels.
    mc.screen = LAYOUT_SCREEN_CHOOSER;
    PAGE_CreateOkButton(CHOOSER_OK_X, CHOOSER_BUTTON_Y, chooser_done);
    PAGE_CreateCancelButton(CHOOSER_CANCEL_X, CHOOSER_BUTTON_Y, chooser_done);
    GUI_CreateLabelBox(&tgl.name, SWITCH_NAME_BOX.x, SWITCH_NAME_BOX.y, SWITCH_NAME_BOX.width,
                       SWITCH_NAME_BOX.height, &Display.font[NORMALBOX_FONT], switch_name, nullptr,
                       nullptr);
    const LayoutElement &elem = Model.layout.elem[mc.toggle_elem];
    unsigned positions = MAINPAGE_TogglePositions(ELEM_Source(elem));
    for (unsigned p = 0; p < positions; p++) {
        uint16_t x = (uint16_t)(POSITION_STEP * p);
        GUI_CreateLabelBox(&tgl.position_label[p], x + POSITION_LABEL_X, POSITION_LABEL_Y, 0, 0,
                           &Display.font[TINY_FONT], pos_label, nullptr, as_data(p));
        uint16_t x_off;
        const char *file = TGLICO_GetImage(elem.extra[p], &x_off);
        GUI_CreateImageOffset(&tgl.position[p], x + POSITION_ICON_X, POSITION_ICON_Y, TOGGLE_ICON_W,
                              TOGGLE_ICON_H, x_off, 0, file, position_touch, as_data(p));
    }
    LabelStyle frame = Display.font[DEFAULT_FONT];
    frame.style = LABEL_OUTLINE;
    mark_style = frame;
    // One column is 80 pixels, so position 2 has its frame at x = 80 + 160 = 240, round the label
    // at 254 and the icon at 284.
    GUI_CreateRect(&tgl.frame, (uint16_t)(POSITION_FRAME.x + POSITION_STEP * mc.toggle_pos),
                   POSITION_FRAME.y, POSITION_FRAME.width, POSITION_FRAME.height, &mark_style);
    unsigned total = total_icons(), first = mc.toggle_row * TOGGLE_GRID_COLS;
    unsigned current = elem.extra[mc.toggle_pos];
    static LabelStyle assigned;
    assigned = LabelStyle{};
    assigned.style = LABEL_FILL;
    assigned.fill_color = 0;
    assigned.outline_color = Display.select.color;
    for (unsigned i = 0; i < TOGGLE_GRID_COLS * TOGGLE_GRID_ROWS && first + i < total; i++) {
        uint16_t x = (uint16_t)(GRID_X + GRID_STEP * (i % TOGGLE_GRID_COLS)),
                 y = (uint16_t)(GRID_Y + GRID_STEP * (i / TOGGLE_GRID_COLS));
        unsigned icon = icon_at(first + i);
        // Icon numbers differ from each other, so at most one icon matches and one mark object is
        // enough. It is created before its icon and is a pixel larger on each side, which leaves
        // an edge showing round the icon.
        if (icon == current) GUI_CreateRect(&tgl.mark, x - 1, y - 1, MARK_W, MARK_H, &assigned);
        uint16_t x_off;
        const char *file = TGLICO_GetImage(icon, &x_off);
        GUI_CreateImageOffset(&tgl.icon[i], x, y, TOGGLE_ICON_W, TOGGLE_ICON_H, x_off, 0, file,
                              grid_touch, as_data(i));
    }
    unsigned rows = (total + TOGGLE_GRID_COLS - 1) / TOGGLE_GRID_COLS;
    if (rows > TOGGLE_GRID_ROWS - 1) {
        GUI_CreateScrollbar(&tgl.scroll, GRID_SCROLL_X, GRID_Y, GRID_SCROLL_H,
                            (uint8_t)(rows - (TOGGLE_GRID_ROWS - 1)), nullptr, chooser_scroll,
                            nullptr);
        GUI_SetScrollbar(&tgl.scroll, mc.toggle_row);
    }
}

} // namespace

void PAGE_MainLayoutInit(int) {
    memset(&mc, 0, sizeof(mc));
    // Zero would mean the first element, so the cleared state needs -1 set by hand.
    mc.chosen = -1;
    PAGE_SetModal(0);
    BUTTON_RegisterCallback(&editor_action,
                            KEY_LEFT | KEY_RIGHT | KEY_UP | KEY_DOWN | KEY_ENTER | KEY_EXIT,
                            BTN_PRESS | BTN_LONGPRESS | BTN_PRIORITY, editor_buttons, nullptr);
    GUI_SelectionNotify(follow_selection);
    build_editor();
}

void PAGE_MainLayoutExit() {
    BUTTON_UnregisterCallback(&editor_action);
    GUI_SelectionNotify(nullptr);
}

// Also the way back from the icon chooser and after a delete. A negative element, as nth_of_kind
// gives when it finds none, brings up the editor without a dialog. mc.chosen is not changed here.
void PAGE_MainLayoutRestoreDialog(int element) {
    if (element < 0 || element >= (int)MAINPAGE_NumElems()) {
        build_editor();
        return;
    }
    mc.dialog = LAYOUT_NO_DIALOG;
    build_editor();
    open_config_dialog_of(Model.layout.elem[element].type, element);
}

void TGLICO_Select(int element) {
    if (element < 0 || element >= (int)MAINPAGE_NumElems()) return;
    const LayoutElement &elem = Model.layout.elem[element];
    // A toggle without a switch has no positions to give icons to, so the request is ignored.
    if (elem.type != ELEM_TOGGLE || !ELEM_Source(elem)) return;
    mc.toggle_elem = (uint8_t)element;
    mc.toggle_pos = 0;
    mc.toggle_row = 0;
    // Taken before the first change, as the chooser writes straight into the model and cancel
    // depends on this copy.
    std::copy(elem.extra, elem.extra + NUM_TOGGLE_ICONS, mc.saved_icons);
    mc.dialog = LAYOUT_NO_DIALOG;
    // While this is set follow_selection ignores the selection; chooser_done clears it again.
    PAGE_SetModal(1);
    build_chooser();
}
