/*
 * Keeps a clock that counts seconds from 2012-01-01 00:00:00 and turns its values into dates,
 * times and text. The clock itself is only an offset, delta, to the host's time: RTC_SetValue
 * changes it and RTC_GetValue subtracts it. A value splits into a day count and the seconds of the
 * day; date_of_day converts the day count with tables built at compile time and keeps the last
 * result in today, which the day, month and year getters share. The formatting functions build on
 * these getters and on the formats chosen in Transmitter.
 */
#include "services/rtc.h"

#include <algorithm>
#include <array>

#include "config/language.h"
#include "config/tx.h"
#include "platform/printf.h"
#include "platform/target.h"

const char *const timeformats[RTC_NUM_TIME_FORMATS] = {"hh:mm:ss", "hh:mm:ss am/pm"};
const char *const dateformats[RTC_NUM_DATE_FORMATS] = {"YYYY-MM-DD",  "MM/DD/YYYY",   "DD.MM.YYYY",
                                                       "Mon DD YYYY", "DD. Mon YYYY", "DD.MM.YY"};

namespace {

constexpr int64_t HOST_TIME_OF_2012 = 1325376000; // 2012-01-01 00:00:00 UTC
constexpr uint32_t SECONDS_PER_DAY = 86400;
constexpr uint32_t NOON = 43200;
constexpr unsigned NUM_YEARS = RTC_LAST_YEAR - RTC_FIRST_YEAR + 1;

constexpr const char *usmonth[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr const char *germanmonth[12] = {"JAN", "FEB", "MRZ", "APR", "MAI", "JUN",
                                         "JUL", "AUG", "SEP", "OKT", "NOV", "DEZ"};

// Days before each month, for a common and for a leap year.
constexpr uint16_t daysInYear[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

// Within 2012...2079 every fourth year is a leap year, starting with 2012.
constexpr bool is_leap(unsigned year) {
    // Works for full years and for years since 2012 alike, because 2012 is itself divisible by 4.
    return year % 4 == 0;
}

// Day count of 1 January of each year since 2012; the last entry is the
// first day past the clock's range.
constexpr auto first_day = [] {
    std::array<uint32_t, NUM_YEARS + 1> days{};
    // The year before decides the step: days[1] is 366 after the leap year 2012, days[2] is 731.
    for (unsigned y = 1; y <= NUM_YEARS; y++)
        days[y] = days[y - 1] + daysInYear[is_leap(y - 1)][12];
    return days;
}();
constexpr uint32_t LAST_DAY = first_day[NUM_YEARS] - 1;

struct Date {
    uint32_t day_count;
    uint8_t year;  // since 2012
    uint8_t month; // 0...11
    uint8_t day;   // 0-based
};
// The last day converted; all zero is day 0, 2012-01-01.
Date today;

int64_t delta = HOST_TIME_OF_2012; // host time at which the clock read 0

// The result refers to today, so the next conversion of another day overwrites it; the getters
// take their field at once. Day counts past the range give the last day.
const Date &date_of_day(uint32_t day_count) {
    day_count = std::min(day_count, LAST_DAY);
    // Formatting one date asks for day, month and year in turn; only the first needs the search.
    if (day_count == today.day_count) return today;
    // upper_bound finds the first entry above the day, the one before it is the year, and the
    // month is found the same way. Day 425: the year starts at 366, so the year is 1 (2013) and
    // the day of the year 59; in a common year March starts at 59, so this is 1 March.
    unsigned year = (unsigned)(std::upper_bound(first_day.begin(), first_day.end(), day_count) -
                               first_day.begin() - 1);
    unsigned day_of_year = day_count - first_day[year];
    const uint16_t *before = daysInYear[is_leap(year)];
    unsigned month = (unsigned)(std::upper_bound(before, before + 12, day_of_year) - before - 1);
    today = {day_count, (uint8_t)year, (uint8_t)month, (uint8_t)(day_of_year - before[month])};
    return today;
}

const Date &date_of(uint32_t value) {
    return date_of_day(value / SECONDS_PER_DAY);
}

// Takes a full year or one counted from 2012, and clamps each field to its valid range. The month
// is settled before the day, whose limit depends on it: 2014-02-30 becomes 28 February, 731 + 31 +
// 27 = 789.
uint32_t day_count_of(int year, int month, int day) {
    if (year >= RTC_FIRST_YEAR) year -= RTC_FIRST_YEAR;
    unsigned y = (unsigned)std::clamp(year, 0, (int)NUM_YEARS - 1);
    const uint16_t *before = daysInYear[is_leap(y)];
    unsigned m = (unsigned)std::clamp(month, 1, 12) - 1;
    unsigned d = (unsigned)std::clamp(day, 1, before[m + 1] - before[m]) - 1;
    return first_day[y] + before[m] + d;
}

uint32_t seconds_of_day(int hour, int minute, int second) {
    return (uint32_t)(std::clamp(hour, 0, 23) * 3600 + std::clamp(minute, 0, 59) * 60 +
                      std::clamp(second, 0, 59));
}

unsigned chosen_date_format() {
    // A stored number past the last format falls back to format 0.
    return Transmitter.date_format < RTC_NUM_DATE_FORMATS ? Transmitter.date_format : 0;
}
bool twelve_hour() {
    return Transmitter.time_format == 1;
}

const char *month_name(const char *const (&names)[12], int month) {
    return names[std::clamp(month, 1, 12) - 1];
}

// "%2d:%02d:%02d" followed by suffix.
char *format_time(char *buf, size_t len, uint32_t value, const char *suffix) {
    tfp_snprintf(buf, len, "%2d:%02d:%02d%s", _RTC_GetHour(value), _RTC_GetMinute(value),
                 _RTC_GetSecond(value), suffix);
    return buf;
}

// Day, month and two-digit year joined by dots.
char *format_short_date(char *buf, size_t len, uint32_t value, bool pad_day_with_zero) {
    tfp_snprintf(buf, len, pad_day_with_zero ? "%02d.%02d.%02d" : "%2d.%02d.%02d",
                 _RTC_GetDay(value), _RTC_GetMonth(value), _RTC_GetYear(value) % 100);
    return buf;
}

} // namespace

void RTC_Init() {
    delta = HOST_TIME_OF_2012;
}

uint32_t RTC_GetValue() {
    // A host clock before 2012 reads as the clock's start, not a wrapped value.
    return (uint32_t)std::clamp<int64_t>(TARGET().unix_time() - delta, 0, UINT32_MAX);
}

void RTC_SetValue(uint32_t value) {
    delta = TARGET().unix_time() - value;
}

uint32_t RTC_GetTimeValue(uint32_t value) {
    return value % SECONDS_PER_DAY;
}
uint32_t RTC_GetDateValue(uint32_t value) {
    return value / SECONDS_PER_DAY;
}

uint32_t RTC_GetSerial(int year, int month, int day, int hour, int minute, int second) {
    return day_count_of(year, month, day) * SECONDS_PER_DAY + seconds_of_day(hour, minute, second);
}

void RTC_SetTime(int hour, int minute, int second) {
    // The day is kept and only the seconds within it are replaced; RTC_SetDate does the reverse.
    RTC_SetValue(RTC_GetDateValue(RTC_GetValue()) * SECONDS_PER_DAY +
                 seconds_of_day(hour, minute, second));
}

void RTC_SetDate(int year, int month, int day) {
    RTC_SetValue(RTC_GetTimeValue(RTC_GetValue()) +
                 day_count_of(year, month, day) * SECONDS_PER_DAY);
}

unsigned _RTC_GetSecond(uint32_t value) {
    return value % 60;
}
unsigned _RTC_GetMinute(uint32_t value) {
    return value / 60 % 60;
}
// Follows the chosen time format: in 12-hour mode 0 and 12 both give 12, and 13 gives 1. Callers
// that need 24 hours can't use it then.
unsigned _RTC_GetHour(uint32_t value) {
    unsigned hour = value / 3600 % 24;
    if (!twelve_hour()) return hour;
    hour %= 12;
    return hour ? hour : 12;
}

unsigned _RTC_GetDay(uint32_t value) {
    return date_of(value).day + 1u;
}
unsigned _RTC_GetMonth(uint32_t value) {
    return date_of(value).month + 1u;
}
unsigned _RTC_GetYear(uint32_t value) {
    return date_of(value).year + (unsigned)RTC_FIRST_YEAR;
}

char *RTC_GetTimeFormatted(char *buf, size_t len, uint32_t value) {
    if (!twelve_hour()) return format_time(buf, len, value, "");
    // Uses the seconds of the day, as the hour getter no longer tells morning from afternoon here.
    return format_time(buf, len, value, RTC_GetTimeValue(value) < NOON ? " AM" : " PM");
}

char *RTC_GetDateFormatted(char *buf, size_t len, uint32_t value) {
    unsigned day = _RTC_GetDay(value), month = _RTC_GetMonth(value), year = _RTC_GetYear(value);
    // The case numbers are the indices of dateformats. Month numbers start at 1 and the name
    // tables at 0.
    switch (chosen_date_format()) {
    case 1: tfp_snprintf(buf, len, "%02d/%02d/%4d", month, day, year); break;
    case 2: tfp_snprintf(buf, len, "%02d.%02d.%4d", day, month, year); break;
    case 3: tfp_snprintf(buf, len, "%3s %d %4d", usmonth[month - 1], day, year); break;
    case 4: tfp_snprintf(buf, len, "%02d. %3s %4d", day, germanmonth[month - 1], year); break;
    case 5: tfp_snprintf(buf, len, "%02d.%02d.%2d", day, month, year % 100); break;
    default: tfp_snprintf(buf, len, "%4d-%02d-%02d", year, month, day); break;
    }
    return buf;
}

// Only formats 3 and 4 use month names. The month comes straight from the caller, so it is clamped
// to 1...12 before use.
char *RTC_GetMonthFormatted(char *buf, size_t len, int month) {
    switch (chosen_date_format()) {
    case 3: tfp_snprintf(buf, len, "%3s", month_name(usmonth, month)); break;
    case 4: tfp_snprintf(buf, len, "%3s", month_name(germanmonth, month)); break;
    default: tfp_snprintf(buf, len, "%02d", std::clamp(month, 1, 12)); break;
    }
    return buf;
}

// No AM or PM is added, even in 12-hour mode.
char *RTC_GetTimeFormattedBigbox(char *buf, size_t len, uint32_t value) {
    return format_time(buf, len, value, "");
}

char *RTC_GetDateFormattedBigbox(char *buf, size_t len, uint32_t value) {
    return format_short_date(buf, len, value, true);
}

char *RTC_GetTimeString(char *buf, size_t len, uint32_t value) {
    return format_time(buf, len, value, "");
}

char *RTC_GetTimeStringShort(char *buf, size_t len, uint32_t value) {
    tfp_snprintf(buf, len, "%2d:%02d", _RTC_GetHour(value), _RTC_GetMinute(value));
    return buf;
}

char *RTC_GetDateStringLong(char *buf, size_t len, uint32_t value) {
    tfp_snprintf(buf, len, "%2d.%02d.%04d", _RTC_GetDay(value), _RTC_GetMonth(value),
                 _RTC_GetYear(value));
    return buf;
}

char *RTC_GetDateString(char *buf, size_t len, uint32_t value) {
    return format_short_date(buf, len, value, false);
}

char *RTC_Name(char *buf, size_t len, int which) {
    tfp_snprintf(buf, len, "%s", _tr(which ? _tr_noop("Date") : _tr_noop("Clock")));
    return buf;
}

int RTC_GetNumberTimeFormats() {
    return RTC_NUM_TIME_FORMATS;
}
int RTC_GetNumberDateFormats() {
    return RTC_NUM_DATE_FORMATS;
}

void RTC_GetDateFormattedOrder(unsigned format, int *day, int *month, int *year) {
    struct Order {
        int day, month, year;
    };
    // The place of day, month and year in the text, counted from 0, in the order of dateformats:
    // MM/DD/YYYY is {1, 0, 2}.
    constexpr Order orders[RTC_NUM_DATE_FORMATS] = {{2, 1, 0}, {1, 0, 2}, {0, 1, 2},
                                                    {1, 0, 2}, {0, 1, 2}, {0, 1, 2}};
    const Order &order = orders[format < RTC_NUM_DATE_FORMATS ? format : 0];
    *day = order.day;
    *month = order.month;
    *year = order.year;
}
