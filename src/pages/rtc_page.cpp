/*
 * Edits a date and time in six fields held apart from the clock, which changes only when a set
 * button is pressed. rs.value holds the fields by RtcField while the widgets are numbered by
 * screen place; field_at translates, so a new date format moves the fields without touching their
 * values. The to_set boxes are computed from rs.value when drawn, and the result boxes show
 * rs.shown, which PAGE_RTCEvent updates from the clock. A format change, by contrast, goes
 * straight into Transmitter.
 */
#include "pages/rtc_page.h"

#include "config/display.h"
#include "config/language.h"
#include "config/tx.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "platform/printf.h"
#include "platform/strings.h"
#include "services/rtc.h"

namespace {

RtcPageObjects &gui = gui_objs.u.rtc;
RtcPageState &rs = pagemem.rtc;

constexpr uint16_t FORMAT_X[2] = {36, 316}, FORMAT_LABEL_Y = 40, FORMAT_Y = 56;
// Indexed by place on the screen, unlike ranges and field_names, which go by RtcField.
constexpr uint16_t FIELD_X[RTC_FIELDS] = {17, 84, 151, 297, 364, 431};
constexpr uint16_t FIELD_LABEL_Y = 84, FIELD_Y = 100;
constexpr uint16_t BOX_X[2] = {10, 290}, BOX_W = 180, BOX_H = 32, TO_SET_Y = 150, RESULT_Y = 225;
constexpr uint16_t SET_X[2] = {52, 332}, SET_Y = 184;
constexpr uint16_t CENTRE_X = 240, TO_SET_TEXT_Y = 168, RESULT_TEXT_Y = 243;

struct Range {
    int min, max;
};
// The day's 31 is not the limit in use: field_text takes day_limit() instead, which depends on the
// month and year.
constexpr Range ranges[RTC_FIELDS] = {{1, 31}, {1, 12}, {RTC_FIRST_YEAR, RTC_LAST_YEAR},
                                      {0, 23}, {0, 59}, {0, 59}};
constexpr const char *field_names[RTC_FIELDS] = {_tr_noop("Day"),    _tr_noop("Month"),
                                                 _tr_noop("Year"),   _tr_noop("Hour"),
                                                 _tr_noop("Minute"), _tr_noop("Second")};

// Carries a small index in a callback's data pointer; the callbacks cast it back and never
// dereference it. Index 0 becomes null, which to_set_text and result_text test for.
void *as_data(intptr_t i) {
    return reinterpret_cast<void *>(i);
}

// The field shown at a place: the date's in the order of its format.
RtcField field_at(unsigned place) {
    // Places 3 to 5 equal RTC_HOUR to RTC_SECOND, so the time fields stay where they are in every
    // format.
    if (place >= 3) return (RtcField)place;
    int day, month, year;
    // Yields the place of each date part. With day 1, month 0 and year 2, place 0 shows the month
    // and place 1 the day.
    RTC_GetDateFormattedOrder(Transmitter.date_format, &day, &month, &year);
    return (int)place == day ? RTC_DAY : (int)place == month ? RTC_MONTH : RTC_YEAR;
}

uint32_t value_to_set() {
    const int *v = rs.value;
    return RTC_GetSerial(v[RTC_YEAR], v[RTC_MONTH], v[RTC_DAY], v[RTC_HOUR], v[RTC_MINUTE],
                         v[RTC_SECOND]);
}

void redraw_pair(GuiLabel (&pair)[2]) {
    _GUI_Redraw(&pair[0].header);
    _GUI_Redraw(&pair[1].header);
}

// Both ends are included, and they are places, not RtcField values. Labels are redrawn too, since
// a place may now show another field.
void redraw_fields(unsigned first, unsigned last) {
    for (unsigned p = first; p <= last; p++) {
        _GUI_Redraw(&gui.field_label[p].header);
        _GUI_Redraw(&gui.field[p].header);
    }
}

int day_limit() {
    return RTCPAGE_DaysInMonth(rs.value[RTC_YEAR], rs.value[RTC_MONTH]);
}

// Steps and draws the field at a place: the helper applies dir, then the text is built from the
// result. v refers into rs.value, so a new month or year already counts when day_limit() is called
// again below.
const char *field_text(GuiObject *, int dir, void *data) {
    RtcField f = field_at((unsigned)(intptr_t)data);
    int &v = rs.value[f];
    int max = f == RTC_DAY ? day_limit() : ranges[f].max;
    bool changed = false;
    v = GUI_TextSelectHelper(v, ranges[f].min, max, dir, 1, 4, &changed);
    if (changed) {
        // A shorter month limits the day, as the clock's calendar does.
        if ((f == RTC_MONTH || f == RTC_YEAR) && rs.value[RTC_DAY] > day_limit()) {
            // 31 January stepped to February 2023 becomes 28 February. All three date places are
            // redrawn because the day may stand at any of them.
            rs.value[RTC_DAY] = day_limit();
            redraw_fields(0, 2);
        }
        redraw_pair(gui.to_set);
    }
    switch (f) {
    case RTC_MONTH: return RTC_GetMonthFormatted(tempstring, sizeof(tempstring), v);
    case RTC_YEAR: tfp_snprintf(tempstring, sizeof(tempstring), "%4d", v); break;
    case RTC_HOUR:
        // Only the text is in 12 hours, v stays 0 to 23: 0 reads 12 am, 12 reads 12 pm and 13
        // reads 1 pm. Other time formats use the plain number below.
        if (Transmitter.time_format == 1) {
            tfp_snprintf(tempstring, sizeof(tempstring), "%2d %s", v % 12 ? v % 12 : 12,
                         v < 12 ? "am" : "pm");
            break;
        }
        [[fallthrough]];
    default: tfp_snprintf(tempstring, sizeof(tempstring), "%2d", v); break;
    }
    return tempstring;
}

const char *field_label_text(GuiObject *, const void *data) {
    return _tr(field_names[field_at((unsigned)(intptr_t)data)]);
}

// A format steps only when asked to: a value from the file outside the
// formats is shown as the clock reads it (the first format) and kept.
bool step_format(int current, int count, int dir, int *stepped) {
    bool changed = false;
    *stepped = GUI_TextSelectHelper(current, 0, count - 1, dir, 1, 1, &changed);
    // With dir 0 the answer is false even if the helper brought the value into range, so the
    // callers then leave Transmitter alone.
    return changed && dir;
}

void redraw_formatted() {
    redraw_pair(gui.to_set);
    redraw_pair(gui.result);
}

const char *date_format_text(GuiObject *, int dir, void *) {
    int f;
    if (step_format(Transmitter.date_format, RTC_NUM_DATE_FORMATS, dir, &f)) {
        Transmitter.date_format = (uint8_t)f & 0xF;
        // Redrawing the places is enough to reorder the fields, as field_at reads the new format
        // at the next draw.
        redraw_fields(0, 2);
        redraw_formatted();
    }
    unsigned now = Transmitter.date_format;
    return _tr(dateformats[now < RTC_NUM_DATE_FORMATS ? now : 0]);
}

const char *time_format_text(GuiObject *, int dir, void *) {
    int f;
    if (step_format(Transmitter.time_format, RTC_NUM_TIME_FORMATS, dir, &f)) {
        Transmitter.time_format = (uint8_t)f & 0xF;
        // Place 3 is the hour, the one field whose text depends on the time format.
        redraw_fields(3, 3);
        redraw_formatted();
    }
    unsigned now = Transmitter.time_format;
    return _tr(timeformats[now < RTC_NUM_TIME_FORMATS ? now : 0]);
}

// data: 0 the date, 1 the time.
const char *to_set_text(GuiObject *, const void *data) {
    // tempstring is shared by the text callbacks of this page, so a returned text lasts only until
    // the next one is built.
    return data ? RTC_GetTimeFormatted(tempstring, sizeof(tempstring), value_to_set())
                : RTC_GetDateFormatted(tempstring, sizeof(tempstring), value_to_set());
}

const char *result_text(GuiObject *, const void *data) {
    return data ? RTC_GetTimeFormatted(tempstring, sizeof(tempstring), rs.shown)
                : RTC_GetDateFormatted(tempstring, sizeof(tempstring), rs.shown);
}

const char *fixed_text(GuiObject *, const void *data) {
    return _tr(static_cast<const char *>(data));
}

void set_date(GuiObject *, const void *) {
    // Nothing is redrawn here: the result boxes follow in PAGE_RTCEvent once the clock's value
    // differs from rs.shown. The time fields are not written, and set_time likewise leaves out the
    // date.
    RTC_SetDate(rs.value[RTC_YEAR], rs.value[RTC_MONTH], rs.value[RTC_DAY]);
}

void set_time(GuiObject *, const void *) {
    RTC_SetTime(rs.value[RTC_HOUR], rs.value[RTC_MINUTE], rs.value[RTC_SECOND]);
}

void back_to_tx_config(GuiObject *, const void *) {
    PAGE_ChangeByID(PAGE_TXCONFIG);
}

void label(GuiLabel *obj, uint16_t x, uint16_t y, const char *text) {
    GUI_CreateLabelBox(obj, x, y, 0, 0, &Display.font[DEFAULT_FONT], fixed_text, nullptr, text);
}

// A label whose text is centred on a point.
void centred_label(GuiLabel *obj, uint16_t y, const char *text) {
    uint16_t w, h;
    const LabelStyle &style = Display.font[DEFAULT_FONT];
    // Measures the translation, because that is what fixed_text draws. A text 80 wide starts at
    // 240 - 40 = 200.
    GUI_TextSize(_tr(text), GUI_StyleFont(&style), &w, &h);
    label(obj, (uint16_t)(CENTRE_X - w / 2), (uint16_t)(y - h / 2), text);
}

void value_boxes(GuiLabel (&pair)[2], uint16_t y, LabelStringCallback text) {
    for (intptr_t i = 0; i < 2; i++)
        GUI_CreateLabelBox(&pair[i], BOX_X[i], y, BOX_W, BOX_H, &Display.font[BIGBOX_FONT], text,
                           nullptr, as_data(i));
}

} // namespace

int RTCPAGE_DaysInMonth(int year, int month) {
    constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Keeps the index inside days; a month outside 1 to 12 gets the longest length.
    if (month < 1 || month > 12) return 31;
    // The comparison adds one day as 0 or 1: February has 29 days in 2024 and 28 in 2023.
    return days[month - 1] + (month == 2 && year % 4 == 0);
}

void PAGE_RTCInit(int) {
    // Not modal: the page is in no menu, so only the quick pages' ring
    // leaves it with Left and Right.
    PAGE_RemoveAllObjects();
    uint32_t now = RTC_GetValue();
    // The fields and the result boxes start from this one reading, so they agree when the page
    // opens.
    rs.shown = now;
    // The fields are plain 24-hour values whatever the time format.
    uint32_t seconds = RTC_GetTimeValue(now);
    rs.value[RTC_DAY] = (int)_RTC_GetDay(now);
    rs.value[RTC_MONTH] = (int)_RTC_GetMonth(now);
    rs.value[RTC_YEAR] = (int)_RTC_GetYear(now);
    // Whole hours of the day: 50400 seconds give 14.
    rs.value[RTC_HOUR] = (int)(seconds / 3600);
    rs.value[RTC_MINUTE] = (int)_RTC_GetMinute(now);
    rs.value[RTC_SECOND] = (int)_RTC_GetSecond(now);

    PAGE_ShowHeader_ExitOnly(PAGE_GetTitle(PAGE_RTC), back_to_tx_config);
    label(&gui.format_label[0], FORMAT_X[0], FORMAT_LABEL_Y, _tr_noop("Date format"));
    GUI_CreateTextSelect(&gui.format[0], FORMAT_X[0], FORMAT_Y, TEXTSELECT_96, nullptr,
                         date_format_text, nullptr);
    label(&gui.format_label[1], FORMAT_X[1], FORMAT_LABEL_Y, _tr_noop("Time format"));
    GUI_CreateTextSelect(&gui.format[1], FORMAT_X[1], FORMAT_Y, TEXTSELECT_96, nullptr,
                         time_format_text, nullptr);
    for (unsigned p = 0; p < RTC_FIELDS; p++) {
        GUI_CreateLabelBox(&gui.field_label[p], FIELD_X[p], FIELD_LABEL_Y, 0, 0,
                           &Display.font[DEFAULT_FONT], field_label_text, nullptr,
                           as_data((intptr_t)p));
        GUI_CreateTextSelect(&gui.field[p], FIELD_X[p], FIELD_Y, TEXTSELECT_VERT, nullptr,
                             field_text, as_data((intptr_t)p));
    }
    centred_label(&gui.to_set_label, TO_SET_TEXT_Y, _tr_noop("value to set"));
    value_boxes(gui.to_set, TO_SET_Y, to_set_text);
    GUI_CreateButton(&gui.set[0], SET_X[0], SET_Y, BUTTON_96x24, fixed_text, set_date,
                     _tr_noop("Set date"));
    GUI_CreateButton(&gui.set[1], SET_X[1], SET_Y, BUTTON_96x24, fixed_text, set_time,
                     _tr_noop("Set time"));
    centred_label(&gui.result_label, RESULT_TEXT_Y, _tr_noop("resulting value"));
    value_boxes(gui.result, RESULT_Y, result_text);
}

void PAGE_RTCEvent() {
    uint32_t now = RTC_GetValue();
    // Redraws only when the clock's value has moved on, not at every event.
    if (now == rs.shown) return;
    rs.shown = now;
    redraw_pair(gui.result);
}
