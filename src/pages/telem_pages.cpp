/*
 * Shows live telemetry values in columns chosen by the telemetry type, or a message when
 * PAGE_TelemStateCheck returns false. Both ways in fill ts and call build, which creates the
 * labels and records each one's value number and last value. PAGE_TelemtestEvent then works from
 * those records, so it has to be called regularly for the values to follow. The modal form also
 * keeps a callback in ts, which leave_modal runs once the monitor is taken down.
 */
#include "pages/telem_pages.h"

#include <cstring>
#include <iterator>
#include <span>

#include "config/display.h"
#include "config/language.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "platform/printf.h"
#include "platform/strings.h"
#include "services/telemetry.h"

namespace {

TelemMonitorObjects &gui = gui_objs.u.telem;

// A column of values one below the other: names at name_x, values at
// value_x (value_dy below their name), rows step apart from y0.
struct Column {
    uint16_t name_x, name_w, value_x, value_w, y0, step, value_dy;
    uint8_t values[5]; // 0 ends a short column
};
constexpr uint16_t ROW_H = 18, SCREEN_DX = 80, SCREEN_DY = 16;

constexpr Column GPS_WIDE = {15, 65, 85, 190, 140, 20, 0, {59, 60, 61, 62, 63}};
constexpr Column dave_layout[] = {
    {15, 40, 60, 40, 40, 20, 0, {4, 5, 6, 7}},
    {115, 40, 160, 40, 40, 20, 0, {1, 2, 3}},
    {215, 40, 260, 40, 40, 20, 0, {8, 9}},
    GPS_WIDE,
};
constexpr Column dsm_layout[] = {
    {15, 40, 60, 40, 40, 20, 0, {1, 2, 3, 4}},
    {115, 40, 160, 40, 40, 20, 0, {5, 6, 64, 65}},
    {215, 40, 260, 40, 40, 20, 0, {7, 8, 9, 10}},
    GPS_WIDE,
};
// The columns hold 5 + 5 + 5 + 5 + 2 + 5 = 27 values, exactly TELEM_MONITOR_ITEMS, which sizes the
// label and record arrays; a longer layout needs that constant raised first. The column with
// value_dy 20 puts each value under its name, hence its step of 40.
constexpr Column frsky_layout[] = {
    {15, 40, 60, 40, 40, 20, 0, {1, 8, 9, 10, 19}},
    {115, 40, 160, 40, 40, 20, 0, {2, 3, 4, 11, 12}},
    {185, 40, 228, 40, 40, 20, 0, {13, 14, 15, 16, 17}},
    {215, 40, 260, 40, 140, 20, 0, {20, 23, 7, 21, 22}},
    {275, 40, 275, 40, 40, 40, 20, {5, 6}},
    {0, 55, 60, 140, 140, 20, 0, {59, 60, 61, 62, 63}},
};

// Kept outside pagemem: the monitor opens over the main page, whose own
// state must survive it.
struct TelemMonitorState {
    uint8_t count;
    uint8_t ticks;
    uint8_t value_no[TELEM_MONITOR_ITEMS];
    int32_t shown[TELEM_MONITOR_ITEMS];
    char message[64];
    void (*return_page)(int);
    int return_arg;
} ts;

// A type other than the two named gets the frsky columns. The span refers to static arrays, so it
// stays valid after the return.
std::span<const Column> layout_of(int type) {
    switch (type) {
    case TELEM_DAVE: return dave_layout;
    case TELEM_DSM: return dsm_layout;
    default: return frsky_layout;
    }
}

const char *name_text(GuiObject *, const void *data) {
    // The name needs a buffer of its own, as it is an input to the formatting that fills
    // tempstring.
    char name[24];
    TELEMETRY_ShortName(name, sizeof(name), (unsigned)reinterpret_cast<intptr_t>(data));
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s:", name);
    return tempstring;
}

const char *value_text(GuiObject *, const void *data) {
    return TELEMETRY_GetValueStr(tempstring, TEMPSTRING_SIZE,
                                 (unsigned)reinterpret_cast<intptr_t>(data));
}

void show_values() {
    LabelStyle right = Display.font[DEFAULT_FONT];
    right.style = LABEL_RIGHT;
    for (const Column &c : layout_of(TELEMETRY_Type())) {
        for (unsigned r = 0; r < std::size(c.values) && c.values[r]; r++) {
            // The index runs on across the columns, so one number finds a value's two labels and
            // its records in ts.
            unsigned i = ts.count++;
            unsigned n = c.values[r];
            const void *data = reinterpret_cast<const void *>(intptr_t(n));
            uint16_t y = (uint16_t)(c.y0 + c.step * r + SCREEN_DY);
            ts.value_no[i] = (uint8_t)n;
            ts.shown[i] = TELEMETRY_GetValue(n);
            GUI_CreateLabelBox(&gui.name[i], (uint16_t)(c.name_x + SCREEN_DX), y, c.name_w, ROW_H,
                               &right, name_text, nullptr, data);
            GUI_CreateLabelBox(&gui.value[i], (uint16_t)(c.value_x + SCREEN_DX),
                               (uint16_t)(y + c.value_dy), c.value_w, ROW_H,
                               &Display.font[NORMALBOXNEG_FONT], value_text, nullptr, data);
        }
    }
}

void build() {
    // Zeroed before the check, so that with only the message up the event has no value labels to
    // touch.
    ts.count = 0;
    ts.ticks = 0;
    if (!PAGE_TelemStateCheck(ts.message, sizeof(ts.message))) {
        GUI_CreateLabelBox(&gui.message, 20, 80, 280, 100, &Display.font[NARROW_FONT], nullptr,
                           nullptr, ts.message);
        return;
    }
    show_values();
}

void leave_modal(GuiObject *, const void *) {
    PAGE_SetModal(0);
    // Taken out before ts is cleared, and called last, when the monitor's objects are gone and
    // another page can be built.
    auto back = ts.return_page;
    int arg = ts.return_arg;
    ts = {};
    PAGE_RemoveAllObjects();
    if (back) back(arg);
}

} // namespace

void PAGE_TelemtestInit(int) {
    ts = {};
    PAGE_ShowHeader(PAGE_GetTitle(PAGE_TELEMMONITOR));
    build();
}

// An alarm value is dark one tick in four, so it flashes; a value that has
// not arrived lately stays dark.
void PAGE_TelemtestEvent() {
    // The counter wraps from 255 to 0; as 256 is a multiple of 4, the flashing keeps its rhythm.
    ts.ticks++;
    for (unsigned i = 0; i < ts.count; i++) {
        unsigned n = ts.value_no[i];
        bool dark = (TELEMETRY_HasAlarm(n) && ts.ticks % 4 == 0) || !TELEMETRY_IsUpdated(n);
        GUI_SetLabelDesc(&gui.value[i], &Display.font[dark ? NORMALBOXNEG_FONT : NORMALBOX_FONT]);
        int32_t v = TELEMETRY_GetValue(n);
        if (v != ts.shown[i]) {
            ts.shown[i] = v;
            _GUI_Redraw(&gui.value[i].header);
        }
    }
}

void PAGE_TelemtestModal(void (*return_page)(int), int arg) {
    PAGE_RemoveAllObjects();
    ts = {};
    // Set after the clearing. As build resets only count and ticks, the callback lasts until
    // leave_modal.
    ts.return_page = return_page;
    ts.return_arg = arg;
    PAGE_SetModal(1);
    PAGE_ShowHeader_ExitOnly(PAGE_GetTitle(PAGE_TELEMMONITOR), leave_modal);
    build();
}
