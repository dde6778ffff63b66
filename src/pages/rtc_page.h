#pragma once
// "Real Time Clock" (page 16, opened from page 8): the clock's date and
// time formats, and six fields that set its date and time.
#include <cstdint>

#include "gui/button.h"
#include "gui/label.h"
#include "gui/textsel.h"

// The fields in the order of their values; the date fields are shown in
// the order of the date format.
enum RtcField : uint8_t { RTC_DAY, RTC_MONTH, RTC_YEAR, RTC_HOUR, RTC_MINUTE, RTC_SECOND };
constexpr unsigned RTC_FIELDS = 6;

struct RtcPageObjects {
    GuiLabel format_label[2];
    GuiTextSelect format[2]; // date, time
    GuiLabel field_label[RTC_FIELDS];
    GuiTextSelect field[RTC_FIELDS]; // by place on the screen
    GuiLabel to_set_label, result_label;
    GuiLabel to_set[2], result[2]; // date, time
    GuiButton set[2];              // date, time
};

struct RtcPageState {
    int value[RTC_FIELDS]; // by RtcField
    uint32_t shown;        // the clock value the result labels show
};

void PAGE_RTCInit(int page);
void PAGE_RTCEvent();
// The days of a month of the clock's calendar (every fourth year has a
// 29 February within 2012...2079).
int RTCPAGE_DaysInMonth(int year, int month);
