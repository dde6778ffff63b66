/*
 * Shows live bars for the output and virtual channels or for the inputs, and a picture of the keys
 * with a lock that keeps them from acting. An Init function clears the shared state ms through
 * start, collects the source numbers to show and places their bars. PAGE_ChantestEvent then
 * compares fresh readings with those last drawn and redraws what has changed. PAGE_ChantestModal
 * puts the channel monitor over another page and hands control back through a callback.
 * PAGE_ChantestExit releases the key lock, which would otherwise outlast the page.
 */
#include "pages/monitor_pages.h"

#include <cstring>
#include <initializer_list>

#include "config/display.h"
#include "config/language.h"
#include "config/tx.h"
#include "controls/inputs.h"
#include "mixer/mixer.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "platform/printf.h"
#include "platform/strings.h"

namespace {

MonitorBarObjects &bars = gui_objs.u.monitor.bars;
MonitorButtonObjects &keys = gui_objs.u.monitor.buttons;

constexpr uint8_t MODE_CHANNELS = 0, MODE_INPUTS = 1, MODE_BUTTONS = 2;

// Kept outside pagemem: the channel monitor opens over pages whose own
// state must survive it.
struct MonitorState {
    uint8_t mode;
    uint8_t count;                   // items in item[]
    uint8_t first;                   // item of the first bar shown
    uint8_t shown;                   // bars shown
    uint8_t locked;                  // the button monitor holds every key
    uint8_t item[MONITOR_MAX_ITEMS]; // source numbers
    // Indexed by bar on the screen, not by item: value[b] belongs to item[first + b].
    int16_t value[MONITOR_MAX_BARS]; // percent, as last drawn
    uint32_t keys;                   // key mask as last drawn
    // Set by PAGE_ChantestModal and null for the ordinary pages.
    void (*return_page)(int);
    int return_arg;
} ms;

// Registered while the button monitor is locked: it stays registered
// across page changes until the exit, so it is no page object.
ButtonAction lock_action;

constexpr unsigned ONE_ROW_MAX = 15, TWO_ROWS_MAX = 30, SCROLL_ROW = 14;
constexpr int16_t ONE_ROW_HEIGHT = 187, TWO_ROW_HEIGHT = 86;
constexpr uint16_t BAR_W = 10, BAR_PITCH = 32, NAME_W = 32, NAME_H = 19, VALUE_H = 10;
constexpr uint16_t SCROLL_X = 464, SCROLL_Y = 32, SCROLL_H = 240;

int32_t item_value(unsigned src) {
    // The source ranges are tested from the highest base down, since a lower test placed first
    // would catch the higher ones too. Virtual channels are read from the mixer's inputs by their
    // full source number, the other ranges by their offset.
    if (src >= SRC_PPM1) return ppmChannels[src - SRC_PPM1];
    if (src >= SRC_VIRT1) return MIXER_GetInputs()[src];
    if (src >= SRC_CH1) return Channels[src - SRC_CH1];
    return CHAN_ReadRawInput((int)src);
}

int16_t percent(unsigned src) {
    // Values are in hundredths of a percent and cut towards zero: 5099 gives 50 and -99 gives 0.
    return (int16_t)(item_value(src) / 100);
}

int32_t bar_value(void *data) {
    // Bar and number both draw from the stored value, so the two agree even if the source has
    // moved on since.
    return ms.value[reinterpret_cast<intptr_t>(data)];
}

const char *value_text(GuiObject *, const void *data) {
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", ms.value[reinterpret_cast<intptr_t>(data)]);
    return tempstring;
}

// Output channels by number on the second line; virtual channels by name.
// Input names alternate between two lines so that neighbours do not touch.
const char *name_text(GuiObject *, const void *data) {
    intptr_t bar = reinterpret_cast<intptr_t>(data);
    unsigned src = ms.item[ms.first + bar];
    if (ms.mode == MODE_CHANNELS) {
        if (src < SRC_VIRT1) {
            tfp_snprintf(tempstring, TEMPSTRING_SIZE, "\n%d", (int)(src - SRC_CH1 + 1));
        } else if (Model.virtname[src - SRC_VIRT1][0]) {
            strlcpy(tempstring, Model.virtname[src - SRC_VIRT1], TEMPSTRING_SIZE);
        } else {
            tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s%d", _tr("Virt"),
                         (int)(src - SRC_VIRT1 + 1));
        }
        return tempstring;
    }
    // The name needs its own buffer, because tempstring is the target of the formatting below.
    char name[24];
    INPUT_SourceName(name, sizeof(name), src);
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s%s", (ms.first + bar) & 1 ? "\n" : "", name);
    return tempstring;
}

void collect_channels() {
    ms.count = 0;
    // Channels without a mixer template are left out, so the list may have gaps in its numbers, or
    // be empty.
    for (unsigned i = 0; i < NUM_CHANNELS; i++)
        if (MIXER_GetTemplate(i) != MIXERTEMPLATE_NONE)
            ms.item[ms.count++] = (uint8_t)(SRC_CH1 + i);
}

void collect_inputs() {
    ms.count = 0;
    if (Model.ppmin_mode == PPM_IN_EXTEND)
        for (unsigned j = 0; j < Model.ppmin_channels && j < MAX_PPM_IN_CHANNELS; j++)
            ms.item[ms.count++] = (uint8_t)(SRC_PPM1 + j);
    // Source 0 is no input, so counting starts at 1, and bit n of absent_inputs belongs to source
    // n.
    for (unsigned n = 1; n <= NUM_INPUTS; n++)
        if (!((Transmitter.absent_inputs >> n) & 1)) ms.item[ms.count++] = (uint8_t)n;
}

void place_row(unsigned first_bar, unsigned in_row, bool top, int16_t height, bool scrolling) {
    // x of the first bar, which centers the row. Fifteen bars give (32 - 480 + 470) / 2 = 11, and
    // the last name ends at 480. Fourteen with a scrollbar also start at 11, but their last name
    // ends at 448, clear of the bar at 464.
    int d = ((scrolling ? 0 : BAR_PITCH) - BAR_PITCH * (int)in_row + 470) / 2;
    const LabelStyle *tiny = &Display.font[TINY_FONT];
    uint16_t name_y = top ? 32 : (uint16_t)(242 - height);
    uint16_t bar_y = top ? 52 : (uint16_t)(262 - height);
    uint16_t value_y = top ? (uint16_t)(53 + height) : 262;
    for (unsigned j = 0; j < in_row; j++) {
        unsigned b = first_bar + j;
        const void *data = reinterpret_cast<const void *>(intptr_t(b));
        uint16_t x = (uint16_t)(d + BAR_PITCH * (int)j);
        GUI_CreateLabelBox(&bars.name[b], (uint16_t)(x - 11), name_y, NAME_W, NAME_H, tiny,
                           name_text, nullptr, data);
        GUI_CreateBarGraph(&bars.bar[b], x, bar_y, BAR_W, (uint16_t)height, -100, 100, BAR_VERTICAL,
                           bar_value, const_cast<void *>(data));
        GUI_CreateLabelBox(&bars.value[b], (uint16_t)(x - 11), value_y, NAME_W, VALUE_H, tiny,
                           value_text, nullptr, data);
    }
}

int scroll_cb(GuiObject *, uint8_t pos, int8_t step, void *);

void show_bars() {
    bool scrolling = ms.count > TWO_ROWS_MAX;
    unsigned left = ms.count - ms.first;
    // Without scrolling first is 0 and all items are shown, at most TWO_ROWS_MAX of them.
    ms.shown = (uint8_t)(scrolling && left > MONITOR_MAX_BARS ? MONITOR_MAX_BARS : left);
    // The values are read before the objects are created, as their callbacks take them from
    // ms.value.
    for (unsigned b = 0; b < ms.shown; b++) ms.value[b] = percent(ms.item[ms.first + b]);
    // A scrolled view keeps the two-row layout even when few bars are left.
    if (ms.shown <= ONE_ROW_MAX && !scrolling) {
        place_row(0, ms.shown, true, ONE_ROW_HEIGHT, false);
    } else {
        // Unscrolled bars are split evenly with the odd one on top, 17 into 9 and 8. Scrolled ones
        // fill the top row first.
        unsigned top =
            scrolling ? (ms.shown < SCROLL_ROW ? ms.shown : SCROLL_ROW) : (ms.shown + 1u) / 2;
        place_row(0, top, true, TWO_ROW_HEIGHT, scrolling);
        place_row(top, ms.shown - top, false, TWO_ROW_HEIGHT, scrolling);
    }
}

void show_monitor() {
    show_bars();
    if (ms.count <= TWO_ROWS_MAX) return;
    // Rounded up: 31 items make 3 rows. The scrollbar gets rows - 1, here 2, the number of rows
    // that can stand on top in scroll_cb.
    unsigned rows = (ms.count + SCROLL_ROW - 1) / SCROLL_ROW;
    GUI_CreateScrollbar(&bars.scroll, SCROLL_X, SCROLL_Y, SCROLL_H, (uint8_t)(rows - 1), nullptr,
                        scroll_cb, nullptr);
}

void remove_bars() {
    // Relies on ms.shown still describing the bars on screen, so it must run before show_bars sets
    // a new count. The scrollbar stays.
    for (unsigned b = 0; b < ms.shown; b++)
        for (GuiObject *obj : {&bars.name[b].header, &bars.bar[b].header, &bars.value[b].header})
            GUI_RemoveObj(obj);
}

// One row of 14 a step; a page step is the two rows shown.
int scroll_cb(GuiObject *, uint8_t pos, int8_t step, void *) {
    int rows = (ms.count + (int)SCROLL_ROW - 1) / (int)SCROLL_ROW;
    int row = pos + (step > 1 ? 2 : step < -1 ? -2 : step);
    // The last row may not become the top one. With 31 items, a page step from row 0 aims at 2 and
    // is held at 1, so the view starts at item 14.
    if (row > rows - 2) row = rows - 2;
    if (row < 0) row = 0;
    // Nothing moved, so the bars are left standing and -1 is returned instead of a row.
    if ((unsigned)row * SCROLL_ROW == ms.first) return -1;
    remove_bars();
    ms.first = (uint8_t)(row * (int)SCROLL_ROW);
    show_bars();
    return row;
}

void start(uint8_t mode) {
    // The lock must be released before ms is cleared; otherwise ms.locked would read 0 while the
    // keys were still held.
    BUTTON_UnregisterCallback(&lock_action);
    memset(&ms, 0, sizeof(ms));
    ms.mode = mode;
}

// ---- button monitor ----

struct KeyPlace {
    // The sign of x chooses a layout and is no screen position: positive puts the name before its
    // indicator, negative uses the absolute value with the indicator first.
    int16_t x, y;
};
// By key number - 1.
constexpr KeyPlace key_place[NUM_KEYS] = {
    {51, 120},   {51, 105},  {-229, 120}, {-229, 105}, {-106, 135}, {21, 135},
    {-259, 135}, {174, 135}, {30, 71},    {30, 56},    {-250, 71},  {-250, 56},
    {185, 220},  {185, 200}, {-95, 220},  {-95, 200},  {200, 180},  {-80, 180},
};
constexpr uint16_t IND_W = 16, IND_H = 16, KEY_NAME_W = 48, KEY_NAME_H = 16;

const char *key_name_text(GuiObject *, const void *data) {
    return INPUT_ButtonName((unsigned)reinterpret_cast<intptr_t>(data));
}

const char *lock_text(GuiObject *, const void *) {
    return ms.locked ? _tr("Touch to Unlock") : _tr("Touch to Lock");
}

unsigned swallow_keys(uint32_t, uint8_t, void *) {
    // Reports each event as handled. The monitor still sees the keys, because it reads them with
    // ScanButtons.
    return 1;
}

void lock_touch(GuiObject *, int8_t press_type, const void *) {
    // Only the first event of a touch counts, so a finger held down does not flip the lock again
    // and again.
    if (press_type != TOUCH_FIRST) return;
    ms.locked = !ms.locked;
    if (ms.locked)
        BUTTON_RegisterCallback(&lock_action, 0xFFFFFFFFu,
                                BTN_PRESS | BTN_RELEASE | BTN_LONGPRESS | BTN_LONGRELEASE |
                                    BTN_PRIORITY,
                                swallow_keys, nullptr);
    else
        BUTTON_UnregisterCallback(&lock_action);
    _GUI_Redraw(&keys.lock.header);
}

void update_keys() {
    uint32_t held = ScanButtons();
    // Stored for PAGE_ChantestEvent, which calls here again once the mask differs.
    ms.keys = held;
    for (unsigned key = 1; key <= NUM_KEYS; key++)
        if (PAGE_KeyPresent(key))
            GUI_SetLabelDesc(
                &keys.indicator[key - 1],
                &Display.font[held & INPUT_KeyBit(key) ? SMALLBOXNEG_FONT : SMALLBOX_FONT]);
}

void show_title() {
    PAGE_ShowHeader(PAGE_GetTitle(PAGE_GetID()));
}

void leave_modal(GuiObject *, const void *) {
    PAGE_ChantestExit();
    PAGE_SetModal(0);
    // Copied out before the call, since the page returned to may open a monitor again, and start
    // clears ms.
    auto back = ms.return_page;
    int arg = ms.return_arg;
    PAGE_RemoveAllObjects();
    if (back) back(arg);
}

} // namespace

bool PAGE_KeyPresent(unsigned key) {
    // The range test comes first and keeps the shift within bounds. Bit numbers equal key numbers,
    // from 1.
    return key >= 1 && key <= NUM_KEYS && !((Transmitter.absent_keys >> key) & 1);
}

void PAGE_ChantestInit(int) {
    start(MODE_CHANNELS);
    show_title();
    collect_channels();
    show_monitor();
}

void PAGE_InputtestInit(int) {
    start(MODE_INPUTS);
    show_title();
    collect_inputs();
    show_monitor();
}

void PAGE_ButtontestInit(int) {
    start(MODE_BUTTONS);
    show_title();
    GUI_CreateLabelBox(&keys.lock, 80, 34, 320, 20, &Display.font[NARROW_FONT], lock_text,
                       lock_touch, nullptr);
    LabelStyle right = Display.font[DEFAULT_FONT];
    right.style = LABEL_RIGHT;
    for (unsigned key = 1; key <= NUM_KEYS; key++) {
        if (!PAGE_KeyPresent(key)) continue;
        KeyPlace p = key_place[key - 1];
        const void *data = reinterpret_cast<const void *>(intptr_t(key));
        bool right_side = p.x > 0;
        // Key 1, at x 51, has its name at 131 and its indicator at 181; key 3, at x -229, has its
        // indicator at 289 and its name at 309.
        GUI_CreateLabelBox(&keys.indicator[key - 1], (uint16_t)(right_side ? p.x + 130 : 60 - p.x),
                           (uint16_t)(p.y + 16), IND_W, IND_H, &Display.font[SMALLBOX_FONT],
                           nullptr, nullptr, "");
        GUI_CreateLabelBox(&keys.name[key - 1], (uint16_t)((right_side ? p.x : -p.x) + 80),
                           (uint16_t)(p.y + 16), KEY_NAME_W, KEY_NAME_H,
                           right_side ? &right : &Display.font[DEFAULT_FONT], key_name_text,
                           nullptr, data);
    }
    // Needs the indicators to exist, and shows keys already held when the page opens.
    update_keys();
}

void PAGE_ChantestEvent() {
    if (ms.mode == MODE_BUTTONS) {
        if (ScanButtons() != ms.keys) update_keys();
        return;
    }
    for (unsigned b = 0; b < ms.shown; b++) {
        int16_t v = percent(ms.item[ms.first + b]);
        // Compared in whole percent, so smaller movements cause no redraw.
        if (v == ms.value[b]) continue;
        ms.value[b] = v;
        _GUI_Redraw(&bars.bar[b].header);
        _GUI_Redraw(&bars.value[b].header);
    }
}

void PAGE_ChantestExit() {
    BUTTON_UnregisterCallback(&lock_action);
    ms.locked = 0;
}

void PAGE_ChantestModal(void (*return_page)(int), int arg) {
    PAGE_RemoveAllObjects();
    start(MODE_CHANNELS);
    // Must follow start, which clears the whole of ms.
    ms.return_page = return_page;
    ms.return_arg = arg;
    PAGE_SetModal(1);
    PAGE_ShowHeader_ExitOnly(PAGE_GetTitle(PAGE_CHANMONITOR), leave_modal);
    collect_channels();
    show_monitor();
}
