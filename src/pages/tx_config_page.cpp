/*
 * Builds the transmitter settings page from constant tables and runs its language list, stick
 * calibration, touch calibration and touch test. tc.screen names the screen being shown;
 * PAGE_TxConfigureEvent and PAGE_TxConfigureExit choose their work by it. On the rows, each
 * selector carries its index into settings, and setting_text reads, steps and stores the value
 * through that entry. The calibrations advance with tc.step, the sticks on key presses and the
 * touch screen on page events. The screens share one block of object memory, so each set-up
 * removes all objects before it creates its own.
 */
#include "pages/tx_config_page.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>

#include "config/display.h"
#include "config/language.h"
#include "controls/buttons.h"
#include "controls/inputs.h"
#include "graphics/lcd_gfx.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "platform/channels.h"
#include "platform/lcd.h"
#include "platform/notice.h"
#include "platform/printf.h"
#include "platform/strings.h"
#include "platform/stubs.h"
#include "protocol/protocol.h"
#include "services/music.h"
#include "services/timer.h"

namespace {

// These three references overlay each other, as TxConfigObjects is a union: creating objects of
// one screen overwrites those of another.
TxConfigRowsObjects &rows = gui_objs.u.txconfig.rows;
LanguageListObjects &langs = gui_objs.u.txconfig.languages;
CalibrationObjects &calib = gui_objs.u.txconfig.calibration;
TxConfigState &tc = pagemem.txconfig;

constexpr uint16_t LEFT_LABEL_X = 16, LEFT_CONTROL_X = 122, RIGHT_LABEL_X = 262,
                   RIGHT_CONTROL_X = 368;
constexpr uint16_t SCROLL_X = 464, SCROLL_Y = 32, SCROLL_H = 240;

struct Heading {
    uint16_t x, y;
    const char *text;
};
constexpr Heading headings[TXCFG_HEADINGS] = {
    {LEFT_LABEL_X, 40, _tr_noop("Generic settings")},
    {LEFT_LABEL_X, 154, _tr_noop("Buzzer settings")},
    {RIGHT_LABEL_X, 40, _tr_noop("LCD settings")},
    {RIGHT_LABEL_X, 124, _tr_noop("Timer settings")},
    {RIGHT_LABEL_X, 208, _tr_noop("Telemetry settings")},
};

// How a setting's value reads on its selector.
enum class Shown : uint8_t {
    Number,  // "%d"
    Mode,    // "Mode %d"
    Minutes, // "%2dmn"
    Volts,   // millivolts as "%2d.%02dV"
    Time,    // seconds as a timer shows them
    Choice,  // one of two names
};

constexpr const char *on_off[] = {_tr_noop("Off"), _tr_noop("On")};
constexpr const char *temperatures[] = {_tr_noop("Celsius"), _tr_noop("Fahren")};
constexpr const char *lengths[] = {_tr_noop("Meter"), _tr_noop("Foot")};

// One selector row. Times stored in milliseconds are edited in seconds.
struct Setting {
    uint16_t label_x, control_x, y;
    const char *label;
    // In the unit being edited, not the stored one. The two interval rows stop at 60 s, and 60 *
    // 1000 = 60000 still fits their uint16_t; anything above 65 s would not.
    int min, max, step, big_step;
    Shown shown;
    // A value of 0 then reads "Off", whatever shown says.
    bool zero_is_off;
    const char *const *names; // Shown::Choice
    // get and set convert between the stored and the edited unit, so the selector code needs to
    // know neither the field nor its type.
    int (*get)();
    void (*set)(int);
};

// Changes one unit's bit and keeps the others, since temperature and length share telem_units.
void set_unit(uint8_t bit, int on) {
    Transmitter.telem_units =
        (uint8_t)(on ? Transmitter.telem_units | bit : Transmitter.telem_units & ~bit);
}

// Indexes into settings and, equally, into rows.value. Inserting or moving a row above them means
// changing these too.
constexpr unsigned DIMMER_TIME = 7, DIMMER_TARGET = 8;

// A dimmer time of 0 means off and disables the target row. The selector must already exist, so
// page set-up calls this after creating all rows.
void enable_dimmer_target() {
    GUI_TextSelectEnable(&rows.value[DIMMER_TARGET], Transmitter.autodimmer.timer != 0);
}

constexpr uint16_t L = LEFT_LABEL_X, LC = LEFT_CONTROL_X, R = RIGHT_LABEL_X, RC = RIGHT_CONTROL_X;
// The order counts: a row's index is also that of its selector in rows.value, and it travels as
// callback data to setting_text.
constexpr Setting settings[TXCFG_SELECTORS] = {
    {L, LC, 78, _tr_noop("Stick mode"), 1, 4, 1, 1, Shown::Mode, false, nullptr,
     [] { return (int)Transmitter.mode; },
     [](int v) {
         Transmitter.mode = v;
         CHAN_SetStickMode(v);
     }},
    {L, LC, 173, _tr_noop("Power On alarm"), 0, 60, 1, 5, Shown::Minutes, true, nullptr,
     [] { return (int)Transmitter.power_alarm; },
     [](int v) { Transmitter.power_alarm = (uint8_t)v; }},
    {L, LC, 192, _tr_noop("Battery alarm"), 3300, 12000, 50, 500, Shown::Volts, false, nullptr,
     [] { return (int)Transmitter.batt_alarm; },
     [](int v) { Transmitter.batt_alarm = (uint16_t)v; }},
    {L, LC, 211, _tr_noop("Alarm interval"), 0, 60, 5, 30, Shown::Time, true, nullptr,
     [] { return (int)Transmitter.batt_warning_interval; },
     [](int v) { Transmitter.batt_warning_interval = (uint16_t)v; }},
    {L, LC, 230, _tr_noop("Buzz volume"), 0, 10, 1, 1, Shown::Number, true, nullptr,
     [] { return (int)Transmitter.volume; },
     [](int v) {
         Transmitter.volume = (uint8_t)v;
         MUSIC_Play(MUSIC_VOLUME);
     }},
    {L, LC, 249, _tr_noop("Power-down alert"), 0, 1, 1, 1, Shown::Choice, false, on_off,
     [] { return (int)(Transmitter.music_shutdown != 0); },
     [](int v) { Transmitter.music_shutdown = (uint8_t)v; }},
    {R, RC, 59, _tr_noop("Backlight"), 1, 10, 1, 1, Shown::Number, false, nullptr,
     [] { return (int)Transmitter.brightness; },
     [](int v) {
         Transmitter.brightness = (uint8_t)v;
         BACKLIGHT_Brightness((unsigned)v);
     }},
    {R, RC, 78, _tr_noop("Dimmer time"), 0, 120, 5, 10, Shown::Time, true, nullptr,
     [] { return (int)(Transmitter.autodimmer.timer / 1000); },
     [](int v) {
         // 120 s gives 120000 ms, which needs the 32-bit field.
         Transmitter.autodimmer.timer = (uint32_t)v * 1000;
         enable_dimmer_target();
     }},
    {R, RC, 97, _tr_noop("Dimmer target"), 0, 10, 1, 1, Shown::Number, true, nullptr,
     [] { return (int)Transmitter.autodimmer.dimvalue; },
     [](int v) { Transmitter.autodimmer.dimvalue = (uint8_t)v; }},
    {R, RC, 143, _tr_noop("Prealert time"), 0, 60, 5, 10, Shown::Time, true, nullptr,
     [] { return (int)(Transmitter.countdowntimersettings.prealerttime / 1000); },
     [](int v) { Transmitter.countdowntimersettings.prealerttime = (uint32_t)v * 1000; }},
    {R, RC, 162, _tr_noop("Prealert interval"), 0, 60, 1, 5, Shown::Number, true, nullptr,
     [] { return (int)(Transmitter.countdowntimersettings.prealertinterval / 1000); },
     [](int v) { Transmitter.countdowntimersettings.prealertinterval = (uint16_t)(v * 1000); }},
    {R, RC, 181, _tr_noop("Timeup interval"), 0, 60, 1, 5, Shown::Number, true, nullptr,
     [] { return (int)(Transmitter.countdowntimersettings.timeupinterval / 1000); },
     [](int v) { Transmitter.countdowntimersettings.timeupinterval = (uint16_t)(v * 1000); }},
    {R, RC, 227, _tr_noop("Temperature"), 0, 1, 1, 1, Shown::Choice, false, temperatures,
     [] { return (int)((Transmitter.telem_units & TELEM_UNITS_FAHRENHEIT) != 0); },
     [](int v) { set_unit(TELEM_UNITS_FAHRENHEIT, v); }},
    {R, RC, 246, _tr_noop("Length"), 0, 1, 1, 1, Shown::Choice, false, lengths,
     [] { return (int)((Transmitter.telem_units & TELEM_UNITS_FEET) != 0); },
     [](int v) { set_unit(TELEM_UNITS_FEET, v); }},
};
// Stops the build if the dimmer rows move away from their two index constants.
static_assert(settings[DIMMER_TIME].shown == Shown::Time && settings[DIMMER_TARGET].y == 97);

// The format may be a translation (checked by PAGE_TrFormat).
const char *formatted(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    tfp_vsnprintf(tempstring, sizeof(tempstring), format, ap);
    va_end(ap);
    // This is the shared buffer, so the text holds only until the next use of tempstring.
    return tempstring;
}

// Returns either a translated name or tempstring, so the result must be used before the next
// formatting call.
const char *shown_text(const Setting &s, int v) {
    if (s.zero_is_off && v == 0) return _tr("Off");
    switch (s.shown) {
    case Shown::Number: tfp_snprintf(tempstring, sizeof(tempstring), "%d", v); break;
    case Shown::Mode: return formatted(PAGE_TrFormat(_tr_noop("Mode %d")), v);
    case Shown::Minutes: tfp_snprintf(tempstring, sizeof(tempstring), "%2dmn", v); break;
    case Shown::Volts:
        // 3350 mV gives 3 and 350 / 10 = 35, shown as " 3.35V". The 50 mV step never loses a digit
        // here.
        tfp_snprintf(tempstring, sizeof(tempstring), "%2d.%02dV", v / 1000, v % 1000 / 10);
        break;
    // The row edits seconds, while the timer formatter takes milliseconds.
    case Shown::Time: TIMER_SetString(tempstring, sizeof(tempstring), v * 1000); break;
    case Shown::Choice: return _tr(s.names[v ? 1 : 0]);
    }
    return tempstring;
}

// Serves both drawing and stepping: dir is 0 when only the text is wanted. A battery alarm stored
// as 3000 is shown as " 3.30V", the row's minimum, but stays 3000 in Transmitter until a step
// changes it.
const char *setting_text(GuiObject *, int dir, void *data) {
    const Setting &s = settings[(intptr_t)data];
    bool changed = false;
    int v = GUI_TextSelectHelper(s.get(), s.min, s.max, dir, s.step, s.big_step, &changed);
    // Only a step stores: a value from the file outside the row's range is
    // shown limited but kept until the user changes it.
    if (changed && dir) s.set(v);
    return shown_text(s, v);
}

// Packs a table index into the callback pointer; setting_text casts it back and never dereferences
// it.
void *as_data(intptr_t i) {
    return reinterpret_cast<void *>(i);
}

// Translates when the text is asked for, so data has to be the untranslated string and must stay
// valid as long as the object does. The table literals do.
const char *fixed_text(GuiObject *, const void *data) {
    return _tr(static_cast<const char *>(data));
}

void label(GuiLabel *obj, uint16_t x, uint16_t y, int font, const char *text) {
    GUI_CreateLabelBox(obj, x, y, 0, 0, &Display.font[font], fixed_text, nullptr, text);
}

void back_to_rows(GuiObject *, const void *) {
    PAGE_TxConfigureInit(0);
}

// ---- the language list ----

const char *language_name(uint8_t item, void *) {
    // Guards against an index past the names that were read.
    return item < tc.languages ? tc.language[item] : "";
}

void language_chosen(GuiObject *, uint16_t item, void *) {
    // Only remembers the row; the language is read when the list closes through Load.
    tc.chosen = (int16_t)item;
}

// Closes the list for both Cancel and Load. Load passes its caption as data, and that non-null
// pointer is what makes the choice take effect.
void close_languages(GuiObject *, const void *data) {
    // The reader reports a file it cannot read and leaves English shown.
    if (data && tc.chosen >= 0) CONFIG_ReadLang((unsigned)tc.chosen);
    PAGE_SetModal(0);
    // Comes last, as the page it opens replaces this screen's objects.
    tc.return_page(0);
}

// ---- stick calibration ----

constexpr const char *stick_messages[] = {
    _tr_noop("Center all \nsticks and knobs\nthen press ENT"),
    _tr_noop("Move sticks and knobs\nto max & min positions\nthen press ENT"),
    _tr_noop("Calibration done.\n \nPress ENT."),
};

// Outside pagemem: a page set-up clears that while the keys may be linked.
// Ahead of the GUI's own keys, which would take Exit.
ButtonAction calibration_keys;

// Table indexes start at 0 but raw inputs at 1, hence the + 1. Readings outside 16 bits are
// limited, so 40000 becomes 32767 instead of wrapping to a negative value.
int16_t raw_reading(unsigned input) {
    int32_t v = CHAN_ReadRawInput((int)input + 1);
    return (int16_t)(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
}

// The stored readings are this target's signed raw values in 16 bits.
void widen_calibration() {
    for (unsigned i = 0; i < NUM_CALIBRATED_INPUTS; i++) {
        // The fields are unsigned but hold signed readings: -2000 is stored as 63536. Without the
        // casts it would compare as larger than every positive reading.
        StickCalibration &c = Transmitter.calibrate[i];
        int16_t v = raw_reading(i);
        if (v > (int16_t)c.max) c.max = (uint16_t)v;
        if (v < (int16_t)c.min) c.min = (uint16_t)v;
    }
}

// Undoes calibrate_sticks: restores the saved ranges unless they are to be kept, unlinks the keys
// and restarts the protocol. It reads tc.saved, so it must run before pagemem is cleared.
void end_stick_calibration(bool keep) {
    if (!keep) std::copy(std::begin(tc.saved), std::end(tc.saved), Transmitter.calibrate);
    BUTTON_UnregisterCallback(&calibration_keys);
    PROTOCOL_Init(0);
}

unsigned stick_keys(uint32_t buttons, uint8_t flags, void *) {
    bool enter = buttons & INPUT_KeyBit(BUT_ENTER), leave = buttons & INPUT_KeyBit(BUT_EXIT);
    // Other keys are left to the handlers that follow.
    if (!enter && !leave) return 0;
    // Releases and long presses are taken too, but do nothing, so one push of a key advances one
    // step.
    if (!(flags & BTN_PRESS)) return 1;
    // Steps are 0 for centring, 1 for moving to the ends and 2 for done. At step 2 either key
    // keeps the result; before that, Exit discards it.
    if (tc.step == 2 || leave) {
        end_stick_calibration(tc.step == 2);
        // Sets tc.screen back to the rows, so that leaving the page later does not end the
        // calibration a second time.
        PAGE_TxConfigureInit(0);
        return 1;
    }
    if (tc.step == 0) {
        // Every range starts at the centre reading, so that it only widens.
        for (unsigned i = 0; i < NUM_CALIBRATED_INPUTS; i++) {
            uint16_t v = (uint16_t)raw_reading(i);
            Transmitter.calibrate[i] = {v, v, v};
        }
    } else {
        GUI_DrawBackground(0, 0, LCD_WIDTH, LCD_HEIGHT);
    }
    // Must precede the redraw, since stick_message picks its text by tc.step. It cannot pass 2, as
    // step 2 has returned above.
    tc.step++;
    _GUI_Redraw(&calib.message.header);
    return 1;
}

const char *stick_message(GuiObject *, const void *) {
    return _tr(stick_messages[tc.step]);
}

void calibrate_sticks(GuiObject *, const void *) {
    // The protocol stays stopped until end_stick_calibration starts it again, so each way out of
    // this screen has to go through that function.
    PROTOCOL_DeInit();
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    tc.screen = TXCFG_STICKS;
    tc.step = 0;
    // Taken before the keys are linked, because the first Enter overwrites the ranges.
    std::copy(std::begin(Transmitter.calibrate), std::end(Transmitter.calibrate), tc.saved);
    BUTTON_RegisterCallback(&calibration_keys, INPUT_KeyBit(BUT_ENTER) | INPUT_KeyBit(BUT_EXIT),
                            BTN_PRESS | BTN_RELEASE | BTN_LONGPRESS | BTN_LONGRELEASE |
                                BTN_PRIORITY,
                            stick_keys, nullptr);
    GUI_CreateLabelBox(&calib.message, 1, 40, 0, 0, &Display.font[NARROW_FONT], stick_message,
                       nullptr, nullptr);
}

// ---- touch calibration ----

struct Target {
    uint16_t x, y;
};
// Opposite corners, differing in both x and y, so that the two touches give a scale for each axis.
constexpr Target targets[2] = {{20, 52}, {460, 252}};
// The arms reach 5 pixels to each side of the centre: 2 * 5 + 1 = 11.
constexpr uint16_t MARKER_SIZE = 11, CROSS_HALF = 5;
// 1.0 in fixed point with 16 fraction bits.
constexpr int32_t UNIT_SCALE = 0x10000;

void draw_cross(Target t) {
    uint16_t color = Display.font[SMALLBOX_FONT].font_color;
    LCD_DrawFastHLine(t.x - CROSS_HALF, t.y, MARKER_SIZE, color);
    LCD_DrawFastVLine(t.x, t.y - CROSS_HALF, MARKER_SIZE, color);
}

void show_marker() {
    Target t = targets[tc.step];
    // One label object serves both targets, so the first marker has to go before the second is
    // created in its place.
    if (calib.marker.header.flags & GUI_USED) GUI_RemoveObj(&calib.marker.header);
    GUI_CreateLabelBox(&calib.marker, (uint16_t)(t.x - CROSS_HALF), (uint16_t)(t.y - CROSS_HALF),
                       MARKER_SIZE, MARKER_SIZE, &Display.font[SMALLBOX_FONT], nullptr, nullptr,
                       "");
}

const char *touch_message(GuiObject *, const void *) {
    return formatted(PAGE_TrFormat(_tr_noop("Touch target %d")), tc.step + 1);
}

const char *touch_reading(GuiObject *, const void *) {
    return tc.reading;
}

// No pressure is measured on this target: the pen is either down or up.
void set_reading(uint16_t x, uint16_t y) {
    // A pen at 120, 80 reads "120*80-0-0".
    tfp_snprintf(tc.reading, sizeof(tc.reading), "%d*%d-%d-%d", x, y, 0, 0);
}

// The pen where it is now, if it is down.
void follow_pen() {
    if (!SPITouch_IRQ()) return;
    TouchPoint p = SPITouch_GetCoords();
    // Compared before the old position is overwritten. The touch test redraws only when this is
    // true.
    bool moved = p.x != tc.pen_x || p.y != tc.pen_y;
    tc.pen_x = p.x;
    tc.pen_y = p.y;
    tc.pen_down = true;
    if (tc.screen == TXCFG_TOUCH_TEST && moved) {
        set_reading(p.x, p.y);
        _GUI_Redraw(&calib.message.header);
    }
}

// Every press and repeat of a touch on the label, as the touch handler
// gives them: a tap shorter than the page's event step still counts.
void pen_seen(GuiObject *, int8_t, const void *) {
    follow_pen();
}

// Starts the two-target sequence; touch_step carries it on from the page event.
void calibrate_touch(GuiObject *, const void *) {
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    tc.screen = TXCFG_TOUCH;
    tc.step = 0;
    tc.pen_down = false;
    // Scale 1 and offset 0 make the driver give uncorrected points. TXCFG_TouchCalibration needs
    // these, or the new factors would build on the old ones.
    SPITouch_Calibrate(UNIT_SCALE, UNIT_SCALE, 0, 0);
    // First, so that it lies below the rest: the whole screen takes touches.
    GUI_CreateLabelBox(&calib.message, 0, 0, LCD_WIDTH, LCD_HEIGHT, &Display.font[DEFAULT_FONT],
                       touch_message, pen_seen, nullptr);
    GUI_CreateLabelBox(&gui_objs.title, 40, 10, 0, 0, &Display.font[TITLE_FONT], nullptr, nullptr,
                       _tr("Touch Calibrate"));
    show_marker();
}

void show_touch_test() {
    PAGE_RemoveAllObjects();
    tc.screen = TXCFG_TOUCH_TEST;
    PAGE_ShowHeader_ExitOnly(_tr("Touch Test"), back_to_rows);
    // Starts with the last point seen; follow_pen replaces it once the pen is somewhere else.
    set_reading(tc.pen_x, tc.pen_y);
    GUI_CreateLabelBox(&calib.message, 165, 123, 150, 25, &Display.font[DEFAULT_FONT],
                       touch_reading, pen_seen, nullptr);
}

// Takes the first target's point from first_x and first_y and the second's from the pen position,
// which still holds the last touch.
void finish_touch_calibration() {
    TouchCalibrationSettings cal;
    if (!TXCFG_TouchCalibration(tc.first_x, tc.first_y, tc.pen_x, tc.pen_y, &cal)) {
        // A failed calculation leaves cal unset, so it is filled here with scale 1 and offset 0.
        // These are stored and applied below like a good result.
        cal = {UNIT_SCALE, UNIT_SCALE, 0, 0};
        fprintf(stderr, "touch calibration: the touches at %d,%d and %d,%d share an axis\n",
                tc.first_x, tc.first_y, tc.pen_x, tc.pen_y);
        NOTICE_Warning(_tr("Touch Calibrate"),
                       _tr("The two touches were in one line: the touch screen is left "
                           "uncalibrated."));
    }
    Transmitter.touch = cal;
    SPITouch_Calibrate(cal.xscale, cal.yscale, cal.xoffset, cal.yoffset);
    show_touch_test();
}

// A touch counts when the pen lifts, at the point it was last seen at.
void touch_step() {
    // While the pen is down, or before any touch was seen, there is nothing to take yet. The cross
    // is drawn straight to the LCD and belongs to no object, so it is drawn again on each event.
    if (SPITouch_IRQ() || !tc.pen_down) {
        draw_cross(targets[tc.step]);
        return;
    }
    // Cleared so that the second target needs a touch of its own.
    tc.pen_down = false;
    if (tc.step == 1) {
        finish_touch_calibration();
        return;
    }
    // Saved because the next touch overwrites the pen position.
    tc.first_x = tc.pen_x;
    tc.first_y = tc.pen_y;
    tc.step = 1;
    show_marker();
    _GUI_Redraw(&calib.message.header);
}

// ---- the rows ----

void open_languages(GuiObject *, const void *) {
    LANGPage_Select(PAGE_TxConfigureInit);
}

void open_clock(GuiObject *, const void *) {
    PAGE_ChangeByID(PAGE_RTC);
}

struct ButtonRow {
    uint16_t y;
    const char *label, *text;
    void (*press)(GuiObject *, const void *);
};
// The index in this table is also that of the row's button and of its label.
constexpr ButtonRow button_rows[TXCFG_BUTTONS] = {
    {59, _tr_noop("Language"), _tr_noop("Change"), open_languages},
    {97, _tr_noop("Touch screen"), _tr_noop("Calibrate"), calibrate_touch},
    {116, _tr_noop("Sticks"), _tr_noop("Calibrate"), calibrate_sticks},
    {135, _tr_noop("Clock"), _tr_noop("Set"), open_clock},
};

} // namespace

// Solves target = reading * scale + offset for each axis. Readings x 15 and 235 lie 220 apart and
// the targets 440, so the scale is 131072 (2.0) and the offset 20 - 30 = -10; 235 then maps to
// 460. An axis running backwards works too: readings y 250 and 50 give scale -65536 and offset
// 302.
bool TXCFG_TouchCalibration(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2,
                            TouchCalibrationSettings *cal) {
    // Equal readings on an axis would divide by zero below.
    if (x1 == x2 || y1 == y2) return false;
    const Target a = targets[0], b = targets[1];
    // Kept in 64 bits because the offset multiplies the scale by a reading: touches 1 apart give a
    // scale of 28835840, and that product can exceed 32 bits.
    int64_t xscale = (int64_t)(b.x - a.x) * UNIT_SCALE / (x2 - x1);
    int64_t yscale = (int64_t)(b.y - a.y) * UNIT_SCALE / (y2 - y1);
    cal->xscale = (int32_t)xscale;
    cal->yscale = (int32_t)yscale;
    // Chosen so that the first reading lands on the first target, apart from rounding.
    cal->xoffset = (int32_t)(a.x - xscale * x1 / UNIT_SCALE);
    cal->yoffset = (int32_t)(a.y - yscale * y1 / UNIT_SCALE);
    return true;
}

// Opens the page and also brings the rows back after a sub-screen, which is why it first clears
// the objects and the modal state.
void PAGE_TxConfigureInit(int) {
    PAGE_RemoveAllObjects();
    PAGE_SetModal(0);
    tc.screen = TXCFG_ROWS;
    PAGE_ShowHeader(PAGE_GetTitle(PAGE_TXCONFIG));
    for (unsigned i = 0; i < TXCFG_HEADINGS; i++)
        label(&rows.heading[i], headings[i].x, headings[i].y, SECTION_FONT, headings[i].text);
    for (unsigned i = 0; i < TXCFG_BUTTONS; i++) {
        const ButtonRow &b = button_rows[i];
        label(&rows.label[i], LEFT_LABEL_X, b.y, DEFAULT_FONT, b.label);
        GUI_CreateButton(&rows.button[i], LEFT_CONTROL_X, b.y, BUTTON_96, fixed_text, b.press,
                         b.text);
    }
    for (unsigned i = 0; i < TXCFG_SELECTORS; i++) {
        const Setting &s = settings[i];
        // Button labels fill the first four slots, so selector 7 uses label 11.
        label(&rows.label[TXCFG_BUTTONS + i], s.label_x, s.y, DEFAULT_FONT, s.label);
        GUI_CreateTextSelect(&rows.value[i], s.control_x, s.y, TEXTSELECT_64, nullptr, setting_text,
                             as_data((intptr_t)i));
    }
    // Sets the target row's initial state; later changes come from the dimmer time's setter.
    enable_dimmer_target();
    GUI_CreateScrollbar(&rows.scroll, SCROLL_X, SCROLL_Y, SCROLL_H, 1, nullptr, nullptr, nullptr);
}

void PAGE_TxConfigureEvent() {
    switch (tc.screen) {
    // Widening goes on at step 2 as well, until a key ends the calibration.
    case TXCFG_STICKS:
        // Before the first Enter the old ranges stay as they were.
        if (tc.step > 0) widen_calibration();
        break;
    case TXCFG_TOUCH: touch_step(); break;
    case TXCFG_TOUCH_TEST: follow_pen(); break;
    default: break;
    }
}

// Leaving the page during a stick calibration drops it, even at its last step: only a key press
// there keeps the new ranges.
void PAGE_TxConfigureExit() {
    if (tc.screen == TXCFG_STICKS) end_stick_calibration(false);
    tc.screen = TXCFG_ROWS;
    PAGE_SetModal(0);
}

// Usable from other pages through return_page, which is kept in tc until the list closes.
void LANGPage_Select(void (*return_page)(int)) {
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    tc.screen = TXCFG_LANGUAGES;
    tc.return_page = return_page;
    tc.languages = 0;
    // Names are read from index 0 until one fails or the array is full, so the row number is also
    // the language number given to CONFIG_ReadLang.
    while (tc.languages < MAX_LANGUAGES &&
           CONFIG_LanguageName(tc.languages, tc.language[tc.languages], LANGUAGE_NAME_LEN))
        tc.languages++;
    // A stored language beyond the names found falls back to entry 0.
    tc.chosen = Transmitter.language < tc.languages ? Transmitter.language : 0;
    PAGE_CreateCancelButton(272, 4, close_languages);
    // The caption doubles as the non-null data that close_languages tests.
    GUI_CreateButton(&langs.load, 376, 4, BUTTON_96x24, fixed_text, close_languages,
                     _tr_noop("Load"));
    GUI_CreateListBox(&langs.list, 140, 40, 200, 224, tc.languages, tc.chosen, language_name,
                      language_chosen, nullptr, nullptr);
}
