/*
 * Shows the model's layout as a live page: labels, images and bars are built once, then redrawn
 * only when the values behind them change. PAGE_MainInit builds everything and ends with a first
 * pass of PAGE_MainEvent, which compares current values with the last ones kept in the page state.
 * One index ties together an element's layout entry, its GUI object, its last value and its shown
 * flag, and the callbacks get that index in place of a data pointer. Opening a sub-screen drops
 * the key callback and sets a submode that stops the refresh; PAGE_MainInit is handed over as the
 * way back and rebuilds the page.
 */
#include "pages/main_page.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "config/display.h"
#include "config/layout.h"
#include "config/model_file.h"
#include "config/tx.h"
#include "controls/buttons.h"
#include "controls/inputs.h"
#include "mixer/trim.h"
#include "pages/model_page.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "pages/telem_pages.h"
#include "platform/lcd.h"
#include "platform/strings.h"
#include "platform/stubs.h"
#include "services/rtc.h"
#include "services/telemetry.h"
#include "services/timer.h"

namespace {

// Both references point into storage shared with other pages, so their contents hold only while
// this page is the one built.
MainPageObjects &gui = gui_objs.u.main;
MainPageState &mp = pagemem.main;
// Outside the page union: a registration still linked must never share
// its memory with another page's state.
ButtonAction main_action;

constexpr ImageMap OPTIONS_ICON = {"media/options.bmp", 32, 31, 0, 0},
                   MODEL_ICON = {"media/modelico.bmp", 32, 31, 0, 0};
constexpr char BATTERY_ICON[] = "media/bat.bmp", TXPOWER_IMAGE[] = "media/txpower.bmp";
constexpr uint16_t TXPOWER_W = 48, TXPOWER_H = 24;
// The header: the menu icons at the left, the model's name, and at the
// right end the read-outs (the clock when the style shows it, the battery,
// the transmit power left of them).
constexpr uint16_t MODEL_MENU_X = 32;
constexpr GuiBox NAME_BOX = {176, 8, 128, 24};
constexpr uint16_t READOUT_Y = 10, READOUT_H = 20;
constexpr uint16_t CLOCK_X = 445, CLOCK_W = 34;
// With the clock shown the battery moves left by 35 pixels (80 - 45), which makes room for the
// 34-pixel clock.
constexpr uint16_t RIGHT_END_W = 45, RIGHT_END_W_CLOCK = 80; // the battery, and the clock
constexpr uint16_t BATTERY_W = 45;
constexpr uint16_t BATTERY_ICON_INSET = 5, BATTERY_ICON_Y = 1, BATTERY_ICON_W = 48,
                   BATTERY_ICON_H = 22;
constexpr uint16_t TXPOWER_INSET = 50, TXPOWER_Y = 4;
// Stored as a last value, it makes the first refresh see a change whatever the real value is.
constexpr int32_t NOT_SHOWN = INT32_MIN; // no value drawn yet

constexpr uint32_t KEY_LEFT = INPUT_KeyBit(BUT_LEFT), KEY_RIGHT = INPUT_KeyBit(BUT_RIGHT),
                   KEY_UP = INPUT_KeyBit(BUT_UP), KEY_DOWN = INPUT_KeyBit(BUT_DOWN),
                   KEY_ENTER = INPUT_KeyBit(BUT_ENTER), KEY_EXIT = INPUT_KeyBit(BUT_EXIT);

// The data pointer carries an element index, not an address. The modulo keeps the array access in
// range for any value.
const LayoutElement &element(const void *data) {
    return Model.layout.elem[reinterpret_cast<uintptr_t>(data) % NUM_LAYOUT_ELEMS];
}
const void *index_data(unsigned i) {
    return reinterpret_cast<const void *>((uintptr_t)i);
}

// Drops the last digit of the low 16 bits of the reading, so 4127 gives 412. The callers multiply
// by 10 to get back to the scale of the alarm setting.
unsigned battery_units() {
    return (PWR_ReadVoltage() & 0xFFFF) / 10;
}

const LabelStyle *box_style(const LayoutElement &elem, bool negative) {
    bool big = elem.type == ELEM_BIGBOX;
    if (negative) return &Display.font[big ? BIGBOXNEG_FONT : SMALLBOXNEG_FONT];
    return &Display.font[big ? BIGBOX_FONT : SMALLBOX_FONT];
}

// Works from mp.battery rather than a fresh reading, so the style agrees with the number drawn;
// mp.battery must be set first. With an alarm at 3800, a stored 379 counts as 3790 and takes the
// alarm font, while 380 does not.
const LabelStyle *battery_style() {
    return &Display.font[mp.battery * 10 < Transmitter.batt_alarm ? BATTALARM_FONT : BATTERY_FONT];
}

// ---- texts ----

const char *box_text(GuiObject *, const void *data) {
    const LayoutElement &elem = element(data);
    return MAINPAGE_BoxText(tempstring, TEMPSTRING_SIZE, ELEM_Source(elem),
                            elem.type == ELEM_BIGBOX);
}

const char *battery_text(GuiObject *, const void *) {
    return MAINPAGE_BatteryText(tempstring, TEMPSTRING_SIZE, mp.battery * 10u);
}

const char *power_text(GuiObject *, const void *) {
    return MAINPAGE_TxPowerName(Model.tx_power);
}

// Cut to its box: a long name would run over the power and battery
// read-outs beside it.
const char *name_text(GuiObject *, const void *) {
    // The fitting shortens the text in place, so it works on a copy and Model.name stays whole.
    strlcpy(tempstring, Model.name, sizeof(tempstring));
    MODELPAGE_FitText(tempstring, sizeof(tempstring), Display.font[MODELNAME_FONT].font,
                      NAME_BOX.width);
    return tempstring;
}

const char *clock_text(GuiObject *, const void *) {
    return RTC_GetTimeStringShort(tempstring, TEMPSTRING_SIZE, RTC_GetValue());
}

// ---- touches ----

void open_subscreen(uint8_t submode) {
    // The key callback goes first, so the sub-screen does not share the keys with this page. The
    // submode is set before the sub-screen is built and is cleared again by PAGE_MainInit on
    // return.
    PAGE_MainExit();
    mp.submode = submode;
    if (submode == MAIN_MODEL_LOAD)
        MODELPage_ShowLoadSave(LIST_LOAD_MODEL, PAGE_MainInit);
    else
        PAGE_TelemtestModal(PAGE_MainInit, 0);
}

// A timer box starts or stops its timer on release; held, it resets the
// timer, and the release that ends the hold does nothing more.
void box_touch(GuiObject *, int8_t press_type, const void *data) {
    unsigned src = ELEM_Source(element(data));
    if (BOX_Kind(src) == BoxKind::Timer) {
        if (press_type == TOUCH_HOLD) {
            TIMER_Reset(src - BOX_TIMER1);
            mp.ignore_release = 1;
        } else if (press_type == TOUCH_RELEASED) {
            // After a hold the flag is set, so this release only clears it; the next short touch
            // starts or stops the timer again.
            if (!mp.ignore_release) TIMER_StartStop(src - BOX_TIMER1);
            mp.ignore_release = 0;
        }
    } else if (BOX_Kind(src) == BoxKind::Telem && press_type == TOUCH_RELEASED) {
        open_subscreen(MAIN_TELEM_MONITOR);
    }
}

void name_touch(GuiObject *, int8_t press_type, const void *) {
    if (press_type == TOUCH_RELEASED) open_subscreen(MAIN_MODEL_LOAD);
}

void model_picture_touch(GuiObject *, int8_t press_type, const void *) {
    if (press_type == TOUCH_RELEASED) PAGE_SetSection(SECTION_MODEL);
}

void menu_icon(GuiObject *, const void *data) {
    // The pointer holds a section number put there by index_data, not an address.
    PAGE_SetSection((int8_t) reinterpret_cast<intptr_t>(data));
}

// ---- keys ----

// A sub-screen or a screen of other objects built over the page without
// leaving it has the keys.
bool page_shown() {
    // Without a modal screen, the page counts as shown if its options icon is still in the object
    // list. create_header makes that icon for any layout, so it serves as the page's marker.
    if (PAGE_GetModal()) return false;
    for (GuiObject *obj = objHEAD; obj; obj = obj->next)
        if (obj == &gui.options.header) return true;
    return false;
}

// Returns 0 to leave the keys to others and nonzero when they were used here. The order matters:
// the rest of a long press is swallowed before the selection is looked at, and quick pages get a
// press before the trims do.
unsigned main_buttons(uint32_t buttons, uint8_t flags, void *) {
    if (!page_shown()) return 0;
    if (mp.ignore_release) {
        // The release (or the repeats) after a long press that acted.
        if (flags & (BTN_RELEASE | BTN_LONGRELEASE)) mp.ignore_release = 0;
        // The release that clears the flag is swallowed too, so it can't reach the selected icon,
        // the quick pages or the trims.
        return 1;
    }
    // Once an object is selected, the keys belong to moving among and pressing the GUI objects, so
    // trims and quick pages are off until the selection ends.
    if (GUI_GetSelected()) return 0;
    if (flags & BTN_LONGPRESS) {
        // The comparison is exact: ENTER held together with another key does not count.
        if (buttons == KEY_ENTER) {
            GUI_SetSelected(&gui.options.header);
            mp.ignore_release = 1;
            return 1;
        }
        if (buttons == KEY_EXIT) {
            for (unsigned t = 0; t < NUM_TIMERS; t++) TIMER_Reset(t);
            mp.ignore_release = 1;
            return 1;
        }
    }
    if ((flags & BTN_PRESS) && PAGE_QuickPage(buttons, flags)) return 1;
    return MIXER_UpdateTrim(buttons, flags, nullptr);
}

// ---- building ----

void create_box(unsigned i, const LayoutElement &elem, GuiBox box) {
    unsigned src = ELEM_Source(elem);
    // A box without a source gets no object. Its shown flag stays false from the clearing in
    // PAGE_MainInit, which keeps the refresh away from it.
    if (!src) return;
    bool negative = BOX_Kind(src) == BoxKind::Timer && TIMER_GetValue(src - BOX_TIMER1) < 0;
    GUI_CreateLabelBox(&gui.elem[i].box, box.x, box.y, box.width, box.height,
                       box_style(elem, negative), box_text, box_touch, index_data(i));
    // Telemetry starts as not shown so that the first refresh picks both value and style. Other
    // boxes store the present value, so they aren't redrawn until it changes.
    mp.elem_val[i] = BOX_Kind(src) == BoxKind::Telem ? NOT_SHOWN : MAINPAGE_BoxValue(src);
    mp.elem_shown[i] = true;
}

// Serves both as the bar's own getter and as the refresh's change test, so the two use the same
// scale. Sources count from 1, hence the src - 1. A trim of 25 becomes 2500, a quarter of the way
// from the centre to the 10000 end of the graph.
int32_t graph_value(void *data) {
    const LayoutElement &elem = element(data);
    unsigned src = ELEM_Source(elem);
    if (!src) return 0;
    if (elem.type == ELEM_BAR) return MAINPAGE_ChannelValue(src - 1);
    return MIXER_GetTrim(src - 1) * 100;
}

void create_graph(unsigned i, const LayoutElement &elem, GuiBox box) {
    if (!ELEM_Source(elem)) return;
    uint8_t direction = elem.type == ELEM_BAR     ? BAR_VERTICAL
                        : elem.type == ELEM_VTRIM ? TRIM_VERTICAL
                                                  : TRIM_INVHORIZONTAL;
    void *data = const_cast<void *>(index_data(i));
    GUI_CreateBarGraph(&gui.elem[i].graph, box.x, box.y, box.width, box.height, -10000, 10000,
                       direction, graph_value, data);
    mp.elem_val[i] = graph_value(data);
    mp.elem_shown[i] = true;
}

// Elements that can't be placed or have an unknown type are skipped. Boxes and graphs set their
// own shown flag because they may decline to build; the other kinds reach the common line at the
// end.
void create_element(unsigned i) {
    const LayoutElement &elem = Model.layout.elem[i];
    GuiBox box;
    if (!GetWidgetLoc(&elem, &box.x, &box.y, &box.width, &box.height)) return;
    MainElementObject &obj = gui.elem[i];
    switch (elem.type) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX: create_box(i, elem, box); return;
    case ELEM_TOGGLE: {
        uint16_t x_off;
        const char *file = TGLICO_GetImage(elem.extra[0], &x_off);
        GUI_CreateImageOffset(&obj.image, box.x, box.y, box.width, box.height, x_off, 0, file,
                              nullptr, nullptr);
        // The image starts with the icon in extra[0]; this value forces update_toggle to choose
        // the icon for the present position, or hide it, on the first refresh.
        mp.elem_val[i] = NOT_SHOWN;
        break;
    }
    case ELEM_BAR:
    case ELEM_VTRIM:
    case ELEM_HTRIM: create_graph(i, elem, box); return;
    case ELEM_MODELICO:
        GUI_CreateImageOffset(&obj.image, box.x, box.y, box.width, box.height, 0, 0,
                              CONFIG_GetCurrentIcon(), model_picture_touch, nullptr);
        break;
    case ELEM_BATTERY:
    case ELEM_TXPOWER:
        GUI_CreateLabelBox(&obj.box, box.x, box.y, box.width, box.height, &Display.font[MICRO_FONT],
                           elem.type == ELEM_BATTERY ? battery_text : power_text, nullptr, nullptr);
        break;
    default: return;
    }
    mp.elem_shown[i] = true;
}

bool has_model_element() {
    for (unsigned i = 0, n = MAINPAGE_NumElems(); i < n; i++)
        if (Model.layout.elem[i].type == ELEM_MODELICO) return true;
    return false;
}

void create_header() {
    GUI_CreateIcon(&gui.options, 0, 0, &OPTIONS_ICON, menu_icon, index_data(SECTION_TX));
    // A model picture in the layout opens the same section when touched, so the menu icon is left
    // out then.
    if (!has_model_element())
        GUI_CreateIcon(&gui.model_menu, MODEL_MENU_X, 0, &MODEL_ICON, menu_icon,
                       index_data(SECTION_MODEL));
    GUI_CreateLabelBox(&gui.name, NAME_BOX.x, NAME_BOX.y, NAME_BOX.width, NAME_BOX.height,
                       &Display.font[MODELNAME_FONT], name_text, name_touch, nullptr);
}

// The right end of the header: the clock when the style asks for it, the
// battery, the transmit power.
void create_status() {
    uint16_t right = LCD_WIDTH - RIGHT_END_W;
    if (Display.flags & SHOW_TIME) {
        right = LCD_WIDTH - RIGHT_END_W_CLOCK;
        GUI_CreateLabelBox(&gui.clock, CLOCK_X, READOUT_Y, CLOCK_W, READOUT_H,
                           &Display.font[BATTERY_FONT], clock_text, nullptr, nullptr);
    }
    // Must be set before the battery label is made, since its style and its text both come from
    // this value.
    mp.battery = (uint16_t)battery_units();
    mp.minute = RTC_GetValue() / 60;
    if (Display.flags & SHOW_BAT_ICON)
        GUI_CreateImageOffset(&gui.battery_icon, (uint16_t)(right - BATTERY_ICON_INSET),
                              BATTERY_ICON_Y, BATTERY_ICON_W, BATTERY_ICON_H, 0, 0, BATTERY_ICON,
                              nullptr, nullptr);
    else
        GUI_CreateLabelBox(&gui.battery, right, READOUT_Y, BATTERY_W, READOUT_H, battery_style(),
                           battery_text, nullptr, nullptr);
    // The image holds 48-pixel pictures side by side, one for each power level: level 3 starts at
    // x offset 144. The limit keeps a larger stored value from pointing past the picture of
    // TXPOWER_150mW.
    unsigned power = std::min<unsigned>(Model.tx_power, TXPOWER_150mW);
    GUI_CreateImageOffset(&gui.power, (uint16_t)(right - TXPOWER_INSET), TXPOWER_Y, TXPOWER_W,
                          TXPOWER_H, (uint16_t)(TXPOWER_W * power), 0, TXPOWER_IMAGE, nullptr,
                          nullptr);
}

// ---- refresh ----

void update_timer_box(unsigned i, GuiLabel &label, const LayoutElement &elem, unsigned src) {
    int32_t value = TIMER_GetValue(src - BOX_TIMER1), &last = mp.elem_val[i];
    // The sign is tested apart from the seconds because division rounds toward zero: 500 and -500
    // both give second 0, yet the style must change. Otherwise 61900 to 61200 draws nothing, and
    // 61200 to 60900 redraws.
    if ((value < 0) != (last < 0)) {
        GUI_SetLabelDesc(&label, box_style(elem, value < 0));
        _GUI_Redraw(&label.header);
    } else if (value / 1000 != last / 1000) {
        _GUI_Redraw(&label.header);
    }
    last = value;
}

// In alarm, or before anything was received, the box shows its negative
// style and stays so until a new value arrives.
void update_telemetry_box(unsigned i, GuiLabel &label, const LayoutElement &elem, unsigned src) {
    // Telemetry values are numbered from 1, so BOX_TELEM1 gives 1.
    unsigned n = src - BOX_TELEM1 + 1;
    if (TELEMETRY_HasAlarm(n) || !TELEMETRY_IsUpdated(TELEM_ANY)) {
        GUI_SetLabelDesc(&label, box_style(elem, true));
        return;
    }
    int32_t value = TELEMETRY_GetValue(n);
    if (value == mp.elem_val[i]) return;
    mp.elem_val[i] = value;
    GUI_SetLabelDesc(&label, box_style(elem, false));
    _GUI_Redraw(&label.header);
}

void redraw_on_change(unsigned i, GuiObject &obj, int32_t value) {
    if (value == mp.elem_val[i]) return;
    mp.elem_val[i] = value;
    _GUI_Redraw(&obj);
}

void update_toggle(unsigned i, GuiImage &image, const LayoutElement &elem) {
    unsigned icon = MAINPAGE_ToggleIcon(elem);
    if ((int32_t)icon == mp.elem_val[i]) return;
    mp.elem_val[i] = (int32_t)icon;
    // Icon 0 means no picture for this position: the old image stays loaded but hidden. For any
    // other icon the image is changed before it is unhidden, so the old one doesn't reappear.
    if (icon) {
        uint16_t x_off;
        const char *file = TGLICO_GetImage(icon, &x_off);
        GUI_ChangeImage(&image, file, x_off, 0);
    }
    GUI_SetHidden(&image.header, icon == 0);
}

// The type selects which member of the object is used, so it must still be the type create_element
// built; after a layout change the page has to be built again.
void update_element(unsigned i, bool battery_changed) {
    const LayoutElement &elem = Model.layout.elem[i];
    MainElementObject &obj = gui.elem[i];
    unsigned src = ELEM_Source(elem);
    switch (elem.type) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX:
        if (BOX_Kind(src) == BoxKind::Timer)
            update_timer_box(i, obj.box, elem, src);
        else if (BOX_Kind(src) == BoxKind::Telem)
            update_telemetry_box(i, obj.box, elem, src);
        else
            redraw_on_change(i, obj.box.header, MAINPAGE_BoxValue(src));
        break;
    case ELEM_TOGGLE: update_toggle(i, obj.image, elem); break;
    case ELEM_BAR:
    case ELEM_VTRIM:
    case ELEM_HTRIM:
        redraw_on_change(i, obj.graph.header, graph_value(const_cast<void *>(index_data(i))));
        break;
    case ELEM_BATTERY:
        if (battery_changed) _GUI_Redraw(&obj.box.header);
        break;
    default: break;
    }
}

// Steps of 10 mV, and a rise of one step is taken for noise.
bool update_battery() {
    // With 412 stored, 413 is ignored but 411 and 414 are taken. The stored value stays put when a
    // rise is ignored, so a slow climb still shows once it is two steps up.
    unsigned units = battery_units();
    if (units == mp.battery || units == mp.battery + 1u) return false;
    mp.battery = (uint16_t)units;
    // In icon style the header's battery label was never created and must not be touched. The
    // result is still true, so battery elements in the layout get redrawn.
    if (!(Display.flags & SHOW_BAT_ICON)) {
        GUI_SetLabelDesc(&gui.battery, battery_style());
        _GUI_Redraw(&gui.battery.header);
    }
    return true;
}

} // namespace

void PAGE_MainInit(int) {
    // A sub-screen that returns here leaves its own objects.
    PAGE_RemoveAllObjects();
    // Clearing sets all shown flags to false, which the create functions rely on, and drops any
    // submode or pending release left from before. It has to come before anything is built.
    memset(&mp, 0, sizeof(mp));
    PAGE_SetModal(0);
    BUTTON_RegisterCallback(
        &main_action, KEY_LEFT | KEY_RIGHT | KEY_DOWN | KEY_UP | KEY_ENTER | KEY_EXIT,
        BTN_PRESS | BTN_RELEASE | BTN_LONGPRESS | BTN_PRIORITY, main_buttons, nullptr);
    create_header();
    for (unsigned i = 0, n = MAINPAGE_NumElems(); i < n; i++) create_element(i);
    create_status();
    // Fills in what building left open, such as toggle icons and telemetry values, without waiting
    // for the next regular call.
    PAGE_MainEvent();
}

void PAGE_MainEvent() {
    if (mp.submode == MAIN_TELEM_MONITOR) PAGE_TelemtestEvent();
    // During a sub-screen this page's objects are gone, so nothing below may run.
    if (mp.submode != MAIN_NORMAL) return;
    // Runs once, ahead of the loop, because it overwrites the stored value: a second call would no
    // longer report the change to the battery elements.
    bool battery_changed = update_battery();
    for (unsigned i = 0, n = MAINPAGE_NumElems(); i < n; i++)
        if (mp.elem_shown[i]) update_element(i, battery_changed);
    // The clock label exists only in this style, so the redraw below depends on this test.
    if (!(Display.flags & SHOW_TIME)) return;
    uint32_t minute = RTC_GetValue() / 60;
    if (minute == mp.minute) return;
    mp.minute = minute;
    _GUI_Redraw(&gui.clock.header);
}

// Undoes only the key registration. The objects stay linked until something removes them, as
// PAGE_MainInit does at its start.
void PAGE_MainExit() {
    BUTTON_UnregisterCallback(&main_action);
}
