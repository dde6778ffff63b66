/*
 * Builds a page of two screens, one with widgets and one with label styles, and swaps them in
 * place. The widgets' records sit in page, while what they show sits in values: a press changes
 * values, a redraw is asked for, and the callbacks read the new value back as text or as a bar.
 * TEST_ShowWidgetPage resets both records and must run first. On a swap next_pressed clears page
 * but not values, so the widget screen returns as it was left.
 */
#include "golden/test_page.h"

#include <cstdio>
#include <cstring>

#include "config/display.h"
#include "gui/bargraph.h"
#include "gui/button.h"
#include "gui/dialog.h"
#include "gui/gui.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/rect.h"
#include "gui/textsel.h"
#include "gui/xygraph.h"
#include "platform/strings.h"

namespace {

// The icons are passed by address, so they are constants at namespace level that outlive the call
// to header.
constexpr ImageMap EXIT_ICON = {"media/exit.bmp", 32, 31, 0, 0},
                   NEXT_ICON = {"media/nextpage.bmp", 32, 31, 0, 0};

struct WidgetScreen {
    GuiTextSelect names, channel, percent, steps, vertical;
    GuiButton hide, dialog, reset, step, off, one;
    // trim, mirrored and vtrim all show values.trim, in three styles; bar follows values.percent
    // and vbar follows values.steps.
    GuiBarGraph bar, vbar, trim, mirrored, vtrim;
    GuiXYGraph curve;
    GuiRect filled, outline;
    GuiImage picture;
    GuiLabel tap;
};

struct LabelScreen {
    GuiLabel styles[NUM_LABEL_STYLES];
    GuiLabel boxes[10];
    GuiLabel automatic, underline;
};

struct TestPage {
    GuiButton exit, next;
    GuiLabel title;
    GuiDialog dialog;
    // Only one screen exists at a time, so the two share storage. The icons, the title and the
    // dialog stay outside the union because they do not belong to one screen.
    union {
        WidgetScreen w;
        LabelScreen l;
    };
} page;

// What the widgets show.
struct Values {
    // The bar graphs hold the addresses of percent, steps and trim, so these must stay plain ints
    // in static storage.
    int name, channel, percent, steps, vertical, taps, trim;
    bool bar_hidden;
} values;

const char *const NAMES[] = {"Throttle curve", "Pitch curve", "Gyro gain", "Mixer"};
// Must match the length of NAMES: name_value uses NUM_NAMES - 1 as its highest index.
constexpr int NUM_NAMES = 4;

// Matched to the fonts by position: entry i labels the sample drawn with Display.font[i], so a new
// style needs its name at the same index.
const char *const STYLE_NAMES[NUM_LABEL_STYLES] = {
    "default",    "modelname",   "title",       "bigbox",     "smallbox",  "battery",
    "batt_alarm", "tiny",        "micro",       "bold",       "narrow",    "small",
    "bigboxneg",  "smallboxneg", "dialogtitle", "dialogbody", "normalbox", "normalboxneg",
    "section",    "textsel",     "button"};
// Entry i names the box drawn with style number i, so the order must follow the values of the
// label styles.
const char *const BOX_NAMES[10] = {"none",   "center", "fill", "outline", "under",
                                   "square", "invert", "left", "right",   "round"};

// Kept outside page, because next_pressed reads it after page has been zeroed.
bool showing_labels;
void show_widgets();
void show_labels();

// The text is built in the shared tempstring, so it must be used before another callback formats
// its own.
const char *number(int v, const char *unit) {
    snprintf(tempstring, sizeof(tempstring), "%d%s", v, unit);
    return tempstring;
}

const char *name_value(GuiObject *, int dir, void *) {
    // The helper gets the lowest and highest index, here 0 and 3, so the result can index NAMES
    // directly. The callbacks below follow the same scheme: one call both applies dir and returns
    // the text.
    values.name = GUI_TextSelectHelper(values.name, 0, NUM_NAMES - 1, dir, 1, 1, nullptr);
    return NAMES[values.name];
}
const char *channel_value(GuiObject *, int dir, void *) {
    values.channel = GUI_TextSelectHelper(values.channel, 1, 16, dir, 1, 4, nullptr);
    snprintf(tempstring, sizeof(tempstring), "Ch%d", values.channel);
    return tempstring;
}
const char *percent_value(GuiObject *, int dir, void *) {
    bool changed;
    values.percent = GUI_TextSelectHelper(values.percent, -100, 100, dir, 5, 20, &changed);
    // The bar reads values.percent, so it is marked only after the new value is stored, and only
    // if it changed, not each time the text is asked for.
    if (changed) _GUI_Redraw(&page.w.bar.header);
    return number(values.percent, "%");
}
const char *steps_value(GuiObject *, int dir, void *) {
    values.steps = GUI_TextSelectHelper(values.steps, 0, 10, dir, 1, 5, nullptr);
    return number(values.steps, "");
}
const char *vertical_value(GuiObject *, int dir, void *) {
    values.vertical = GUI_TextSelectHelper(values.vertical, 0, 9, dir, 1, 3, nullptr);
    return number(values.vertical, "");
}
void channel_pressed(GuiObject *obj, void *) {
    values.channel = 1;
    _GUI_Redraw(obj);
}

// data is the address given when the bar was created, so one callback serves all five bars.
int32_t bar_value(void *data) {
    return *static_cast<const int *>(data);
}

int16_t expo(int16_t x, void *) {
    // Half a cube plus half a straight line, in whole numbers that truncate at each division. For
    // x = 50: 2500 / 100 = 25, 25 * 50 / 100 = 12, half of that is 6, plus 25 gives 31. The ends
    // stay fixed: 100 gives 100 and -100 gives -100.
    return (int16_t)(x * x / 100 * x / 100 / 2 + x / 2);
}
bool curve_points(int16_t *x, int16_t *y, uint8_t pos, void *) {
    // Positions 0 to 4 give x = -100, -50, 0, 50 and 100; false from 5 on ends the list. Each y
    // comes from expo, so the points lie on the drawn curve.
    if (pos > 4) return false;
    *x = (int16_t)(-100 + 50 * pos);
    *y = expo(*x, nullptr);
    return true;
}
bool curve_touched(int16_t, int16_t, void *) {
    return true;
}

const char *button_text(GuiObject *, const void *data) {
    return static_cast<const char *>(data);
}
void hide_pressed(GuiObject *, const void *) {
    // The state is kept in values, so that show_widgets can hide the bar again after a visit to
    // the label screen.
    values.bar_hidden = !values.bar_hidden;
    GUI_SetHidden(&page.w.bar.header, values.bar_hidden);
}
void dialog_done(uint8_t, void *) {}
void dialog_pressed(GuiObject *, const void *) {
    GUI_CreateDialog(&page.dialog, 90, 58, 300, 188, "Widget test", nullptr, dialog_done,
                     dtOkCancel, const_cast<char *>("A dialog over the page.\nOK or Cancel."));
}
void step_pressed(GuiObject *, const void *) {
    values.trim += 25;
    // Steps past the end wrap to the other one: from -50 the trim goes up by 25 to 100, and the
    // next press gives 125 and so -100.
    if (values.trim > 100) values.trim = -100;
    // Three bars show the trim, so everything is redrawn instead of one object.
    GUI_RedrawAllObjects();
}
void nothing_pressed(GuiObject *, const void *) {}

const char *taps_text(GuiObject *, const void *) {
    return number(values.taps, values.taps == 1 ? " tap" : " taps");
}
void tap_pressed(GuiObject *obj, int8_t press_type, const void *) {
    // Other press types are ignored, so one tap counts once, on release.
    if (press_type != TOUCH_RELEASED) return;
    values.taps++;
    _GUI_Redraw(obj);
}

// The page changes from inside the icon's callback: everything is removed
// and the record cleared before the other screen is built.
void next_pressed(GuiObject *, const void *) {
    GUI_RemoveAllObjects();
    // This also zeroes the record of the icon whose callback is running, so nothing after this
    // point may use the object it was called with.
    memset(&page, 0, sizeof(page));
    if (showing_labels)
        show_widgets();
    else
        show_labels();
}

void header(const char *title) {
    GUI_CreateIcon(&page.exit, 0, 0, &EXIT_ICON, nothing_pressed, nullptr);
    // With no text callback, the title itself is passed as the data to show.
    GUI_CreateLabelBox(&page.title, 40, 0, 360, 31, &Display.font[TITLE_FONT], nullptr, nullptr,
                       title);
    GUI_CreateIcon(&page.next, 448, 0, &NEXT_ICON, next_pressed, nullptr);
}

void show_widgets() {
    showing_labels = false;
    header("Widgets");
    WidgetScreen &w = page.w;
    GUI_CreateTextSelect(&w.names, 8, 40, TEXTSELECT_192, nullptr, name_value, nullptr);
    GUI_CreateTextSelect(&w.channel, 8, 62, TEXTSELECT_96, channel_pressed, channel_value, nullptr);
    GUI_CreateTextSelect(&w.percent, 8, 84, TEXTSELECT_64, nullptr, percent_value, nullptr);
    GUI_CreateTextSelect(&w.steps, 8, 106, TEXTSELECT_32, nullptr, steps_value, nullptr);
    GUI_CreateTextSelect(&w.vertical, 248, 40, TEXTSELECT_VERT, nullptr, vertical_value, nullptr);
    GUI_CreateButton(&w.hide, 8, 132, BUTTON_96x24, button_text, hide_pressed, "Hide bar");
    GUI_CreateButton(&w.dialog, 112, 132, BUTTON_48x24, button_text, dialog_pressed, "Ask");
    GUI_CreateButton(&w.reset, 8, 162, BUTTON_96, button_text, nothing_pressed, "Reset");
    GUI_CreateButton(&w.step, 112, 162, BUTTON_64, button_text, step_pressed, "Trim");
    GUI_CreateButton(&w.off, 184, 162, BUTTON_48, button_text, nothing_pressed, "Off");
    GUI_CreateButton(&w.one, 240, 162, BUTTON_32, button_text, nothing_pressed, "1");
    GUI_CreateBarGraph(&w.bar, 296, 40, 176, 12, -100, 100, BAR_HORIZONTAL, bar_value,
                       &values.percent);
    GUI_CreateBarGraph(&w.trim, 296, 58, 150, 12, -100, 100, TRIM_HORIZONTAL, bar_value,
                       &values.trim);
    GUI_CreateBarGraph(&w.mirrored, 296, 74, 150, 12, -100, 100, TRIM_INVHORIZONTAL, bar_value,
                       &values.trim);
    GUI_CreateBarGraph(&w.vtrim, 452, 58, 10, 92, -100, 100, TRIM_VERTICAL, bar_value,
                       &values.trim);
    GUI_CreateBarGraph(&w.vbar, 466, 58, 8, 92, 0, 10, BAR_VERTICAL, bar_value, &values.steps);
    GUI_CreateXYGraph(&w.curve, 296, 92, 150, 110, -100, -100, 100, 100, 25, 25, expo, curve_points,
                      curve_touched, nullptr);
    // Changed in a copy, because the entry in Display.font is shared by everything else drawn with
    // that font.
    LabelStyle outline = Display.font[NORMALBOX_FONT];
    outline.style = LABEL_OUTLINE;
    GUI_CreateRect(&w.filled, 8, 188, 60, 20, &Display.font[NORMALBOX_FONT]);
    GUI_CreateRect(&w.outline, 76, 188, 60, 20, &outline);
    GUI_CreateImageOffset(&w.picture, 248, 100, 32, 31, 0, 0, "media/modelico.bmp", nullptr,
                          nullptr);
    GUI_CreateLabelBox(&w.tap, 144, 188, 120, 20, &Display.font[NORMALBOX_FONT], taps_text,
                       tap_pressed, nullptr);
    // A newly created bar knows nothing of an earlier press on "Hide bar", so the stored state is
    // applied once it exists.
    GUI_SetHidden(&w.bar.header, values.bar_hidden);
}

void show_labels() {
    showing_labels = true;
    header("Label styles");
    LabelScreen &l = page.l;
    // Four columns, filled row by row: style 6 is in column 2 of row 1, at x = 4 + 238 = 242 and y
    // = 36 + 27 = 63. The last name, index 20, starts at y = 171 and ends at 194, just above the
    // boxes at 202.
    for (int i = 0; i < NUM_LABEL_STYLES; i++)
        GUI_CreateLabelBox(&l.styles[i], (uint16_t)(4 + 119 * (i % 4)),
                           (uint16_t)(36 + 27 * (i / 4)), 115, 23, &Display.font[i], nullptr,
                           nullptr, STYLE_NAMES[i]);
    // The font stays the same and only the style number changes, from 0 to 9. The tenth box starts
    // at x = 4 + 47 * 9 = 427 and ends at 471, still on the screen.
    for (int i = 0; i < 10; i++) {
        LabelStyle s = Display.font[NORMALBOX_FONT];
        s.style = (uint32_t)i;
        GUI_CreateLabelBox(&l.boxes[i], (uint16_t)(4 + 47 * i), 202, 44, 20, &s, nullptr, nullptr,
                           BOX_NAMES[i]);
    }
    GUI_CreateLabelBox(&l.automatic, 4, 236, 0, 0, &Display.font[DEFAULT_FONT], nullptr, nullptr,
                       "Sized to its text");
    LabelStyle under = Display.font[DEFAULT_FONT];
    under.style = LABEL_UNDERLINE;
    // Both colours take the section font's text colour, while the text keeps the default font's
    // own.
    under.outline_color = under.fill_color = Display.font[SECTION_FONT].font_color;
    GUI_CreateLabelBox(&l.underline, 200, 236, 0, 0, &under, nullptr, nullptr, "Underlined");
}

} // namespace

// The values are given by position, in the order of the fields of Values: channel starts at 1,
// percent at 25, steps at 3, vertical at 4 and trim at -50. Setting them on each call gives a
// golden screen the same start every time.
void TEST_ShowWidgetPage() {
    GUI_RemoveAllObjects();
    memset(&page, 0, sizeof(page));
    values = {0, 1, 25, 3, 4, 0, -50, false};
    show_widgets();
}
