// The channel list pages: reverse, subtrim, fail-safe and travel adjust,
// one row per output channel, nine at a time.
#include <initializer_list>

#include "config/display.h"
#include "config/language.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "pages/standard/std_pages.h"
#include "platform/lcd.h"
#include "platform/printf.h"
#include "platform/strings.h"

namespace {

// Lists the output channels in rows whose selectors edit Model.limits directly. Opening a page
// clears the shared page state, records which list is shown and creates the header, the scrollbar
// and the visible rows. The list kind then decides the layout and the callbacks a row gets, and
// the channel number travels to those callbacks as their data. Scrolling removes the rows,
// repaints their area and creates them again from the new first channel, while the header and
// scrollbar stay.
StdListObjects &gui = gui_objs.u.standard.list;
StdPageState &sp = pagemem.standard;

enum ListKind : uint8_t { LIST_REVERSE, LIST_SUBTRIM, LIST_FAILSAFE, LIST_TRAVEL };

constexpr uint16_t SCROLL_X = 464, SCROLL_Y = 32, SCROLL_H = 240;
constexpr uint16_t NAME_X = 110, VALUE_X = 230, ROW_Y = 56, ROW_H = 24;
constexpr uint16_t TRAVEL_NAME_X = 90, DOWN_X = 170, UP_X = 276, TRAVEL_ROW_Y = 72,
                   TRAVEL_ROW_H = 22, COLUMN_Y = 52, COLUMN_W = 96, COLUMN_H = 16;
constexpr uint8_t MAX_SCALE = 175, LIMIT_FLOOR = 150;
constexpr int SUBTRIM_MAX = 500, FAILSAFE_MAX = 125;

// The data is a channel number in a pointer's clothing, not an address. create_rows passes only
// numbers below Model.num_channels.
ChannelLimit &limit_of(void *data) {
    return Model.limits[reinterpret_cast<uintptr_t>(data)];
}

const char *reverse_text(GuiObject *, int dir, void *data) {
    ChannelLimit &l = limit_of(data);
    // Stepping sets a fixed state for each direction, so repeated steps the same way change
    // nothing; a press toggles instead.
    if (dir > 0) l.flags |= CH_REVERSE;
    if (dir < 0) l.flags &= (uint8_t)~CH_REVERSE;
    return l.flags & CH_REVERSE ? _tr("Reversed") : _tr("Normal");
}

void reverse_press(GuiObject *obj, void *data) {
    limit_of(data).flags ^= CH_REVERSE;
    _GUI_Redraw(obj);
}

const char *subtrim_text(GuiObject *, int dir, void *data) {
    ChannelLimit &l = limit_of(data);
    l.subtrim =
        (int16_t)GUI_TextSelectHelper(l.subtrim, -SUBTRIM_MAX, SUBTRIM_MAX, dir, 1, 5, nullptr);
    // The value is in tenths, so -125 shows as "-12.5". The sign is printed apart because -5 / 10
    // is 0 and would lose it; -5 must show as "-0.5".
    int magnitude = l.subtrim < 0 ? -l.subtrim : l.subtrim;
    tfp_snprintf(tempstring, sizeof(tempstring), "%s%d.%d", l.subtrim < 0 ? "-" : "",
                 magnitude / 10, magnitude % 10);
    return tempstring;
}

const char *failsafe_text(GuiObject *, int dir, void *data) {
    ChannelLimit &l = limit_of(data);
    // Returning before the helper keeps the stored value from moving while the fail-safe is off,
    // so enabling it again brings the old value back.
    if (!(l.flags & CH_FAILSAFE_EN)) return _tr("Off");
    l.failsafe =
        (int8_t)GUI_TextSelectHelper(l.failsafe, -FAILSAFE_MAX, FAILSAFE_MAX, dir, 1, 5, nullptr);
    return STDMIX_Number(l.failsafe);
}

void failsafe_press(GuiObject *obj, void *data) {
    limit_of(data).flags ^= CH_FAILSAFE_EN;
    _GUI_Redraw(obj);
}

// The limit never drops below 150: a scale of 100 gives 150, one of 160 gives 160.
uint8_t travel_limit(unsigned magnitude) {
    return (uint8_t)(magnitude <= LIMIT_FLOOR ? LIMIT_FLOOR : magnitude);
}

// The up scale; the down travel must not move with it, so a down scale
// that followed it keeps the old value.
const char *up_text(GuiObject *, int dir, void *data) {
    ChannelLimit &l = limit_of(data);
    bool changed = false;
    int scale = GUI_TextSelectHelper(l.scale, 1, MAX_SCALE, dir, 1, 5, &changed);
    if (changed) {
        // With the up scale at 100 and the down scale at 0, a step to 101 first stores 100 as the
        // down scale. This must happen before l.scale is overwritten.
        if (l.scale_neg == 0) l.scale_neg = l.scale;
        l.scale = (uint8_t)scale;
        l.max = travel_limit((unsigned)scale);
    }
    return STDMIX_Number(l.scale, "+");
}

// The down scale; one equal to the up scale is stored as 0, following it.
const char *down_text(GuiObject *, int dir, void *data) {
    ChannelLimit &l = limit_of(data);
    bool changed = false;
    // The travel is shown and stepped as a negative number from -175 to -1, while the model stores
    // its magnitude.
    int shown = -(l.scale_neg ? l.scale_neg : l.scale);
    shown = GUI_TextSelectHelper(shown, -MAX_SCALE, -1, dir, 1, 5, &changed);
    if (changed) {
        unsigned magnitude = (unsigned)-shown;
        // Zero is free to mean "same as up" because a magnitude is at least 1. With an up scale of
        // 100, choosing -100 stores 0 and choosing -90 stores 90.
        l.scale_neg = magnitude == l.scale ? 0 : (uint8_t)magnitude;
        l.min = travel_limit(magnitude);
    }
    return STDMIX_Number(shown);
}

uint16_t list_top() {
    return sp.list_kind == LIST_TRAVEL ? TRAVEL_ROW_Y : ROW_Y;
}

void create_rows() {
    for (unsigned i = 0; i < STD_LIST_ROWS; i++) {
        unsigned ch = sp.first_row + i;
        // A model with fewer than nine channels leaves the remaining rows uncreated.
        if (ch >= Model.num_channels) break;
        const void *name = reinterpret_cast<const void *>(uintptr_t{ch});
        if (sp.list_kind == LIST_TRAVEL) {
            uint16_t y = (uint16_t)(TRAVEL_ROW_Y + TRAVEL_ROW_H * i);
            GUI_CreateLabelBox(&gui.name[i], TRAVEL_NAME_X, y, 0, 0, &Display.font[DEFAULT_FONT],
                               STDMIX_channelname_cb, nullptr, name);
            GUI_CreateTextSelect(&gui.value[i], DOWN_X, y, TEXTSELECT_64, nullptr, down_text,
                                 STDMIX_Data(ch));
            GUI_CreateTextSelect(&gui.up[i], UP_X, y, TEXTSELECT_64, nullptr, up_text,
                                 STDMIX_Data(ch));
            continue;
        }
        uint16_t y = (uint16_t)(ROW_Y + ROW_H * i);
        GUI_CreateLabelBox(&gui.name[i], NAME_X, y, 0, 0, &Display.font[DEFAULT_FONT],
                           STDMIX_channelname_cb, nullptr, name);
        TextSelectPressCallback press = sp.list_kind == LIST_REVERSE    ? reverse_press
                                        : sp.list_kind == LIST_FAILSAFE ? failsafe_press
                                                                        : nullptr;
        TextSelectValueCallback value = sp.list_kind == LIST_REVERSE    ? reverse_text
                                        : sp.list_kind == LIST_FAILSAFE ? failsafe_text
                                                                        : subtrim_text;
        GUI_CreateTextSelect(&gui.value[i], VALUE_X, y, TEXTSELECT_96, press, value,
                             STDMIX_Data(ch));
    }
}

void remove_rows() {
    // Rows past the last channel, and the up selectors outside travel adjust, may not exist, hence
    // the check of the used flag.
    for (unsigned i = 0; i < STD_LIST_ROWS; i++)
        for (GuiObject *obj : {&gui.name[i].header, &gui.value[i].header, &gui.up[i].header})
            if (obj->flags & GUI_USED) GUI_RemoveObj(obj);
}

void rebuild(uint8_t first) {
    sp.first_row = first;
    remove_rows();
    uint16_t top = list_top();
    // Erases the old rows before new ones are created. The area starts at the first row and ends
    // at the scrollbar, so the column headings and the bar are untouched.
    GUI_DrawBackground(0, top, SCROLL_X, (uint16_t)(LCD_HEIGHT - top));
    create_rows();
}

int scroll_cb(GuiObject *, uint8_t pos, int8_t step, void *) {
    // A step of 2 or -2 moves a whole page: from position 3 a page up gives -6, which becomes 0.
    // When the clamped position equals the old one, nothing is rebuilt.
    int next = pos + (step == 2 ? 9 : step == -2 ? -9 : step);
    if (next < 0) next = 0;
    if (next > sp.max_first_row) next = sp.max_first_row;
    if (next != pos) rebuild((uint8_t)next);
    return next;
}

void show_list(ListKind kind) {
    PAGE_SetModal(0);
    sp = {};
    sp.list_kind = kind;
    // Twelve channels give 3, so the last view shows channels 3 to 11 counted from 0. Nine or
    // fewer give 0, and the scrollbar gets a single position.
    sp.max_first_row = (uint8_t)(Model.num_channels >= 10 ? Model.num_channels - STD_LIST_ROWS : 0);
    STDMIX_ShowHeader(PAGE_GetID(), -1);
    GUI_CreateScrollbar(&gui.scroll, SCROLL_X, SCROLL_Y, SCROLL_H, (uint8_t)(sp.max_first_row + 1),
                        nullptr, scroll_cb, nullptr);
    if (kind == LIST_TRAVEL) {
        GUI_CreateLabelBox(&gui.column[0], DOWN_X, COLUMN_Y, COLUMN_W, COLUMN_H,
                           &Display.font[NARROW_FONT], STDMIX_TrText, nullptr, _tr_noop("Down"));
        GUI_CreateLabelBox(&gui.column[1], UP_X, COLUMN_Y, COLUMN_W, COLUMN_H,
                           &Display.font[NARROW_FONT], STDMIX_TrText, nullptr, _tr_noop("Up"));
    }
    create_rows();
}

} // namespace

void PAGE_ReverseInit(int) {
    show_list(LIST_REVERSE);
}

void PAGE_SubtrimInit(int) {
    show_list(LIST_SUBTRIM);
}

void PAGE_FailSafeInit(int) {
    show_list(LIST_FAILSAFE);
}

void PAGE_TravelAdjInit(int) {
    show_list(LIST_TRAVEL);
}
