#pragma once
// Real-time clock and date formats. The clock value is seconds since
// 2012-01-01 00:00:00; on this target it follows the host's UTC clock, and
// a setting shifts it for the rest of the run only.
#include <cstddef>
#include <cstdint>

constexpr int RTC_FIRST_YEAR = 2012;
constexpr int RTC_LAST_YEAR = 2079;
constexpr int RTC_NUM_TIME_FORMATS = 2;
constexpr int RTC_NUM_DATE_FORMATS = 6;

// Names of the formats, as shown when choosing one.
extern const char *const timeformats[RTC_NUM_TIME_FORMATS];
extern const char *const dateformats[RTC_NUM_DATE_FORMATS];

void RTC_Init();
uint32_t RTC_GetValue();
void RTC_SetValue(uint32_t value);

uint32_t RTC_GetTimeValue(uint32_t value); // seconds of the day
uint32_t RTC_GetDateValue(uint32_t value); // day count, 0 = 2012-01-01
// Out-of-range fields are clamped: years to 2012...2079 (a value below 2012
// counts as years since 2012), months to 1...12, days to the month's days,
// hours to 0...23, minutes and seconds to 0...59.
uint32_t RTC_GetSerial(int year, int month, int day, int hour, int minute, int second);
void RTC_SetTime(int hour, int minute, int second); // keeps the date
void RTC_SetDate(int year, int month, int day);     // keeps the time of day

unsigned _RTC_GetSecond(uint32_t value);
unsigned _RTC_GetMinute(uint32_t value);
unsigned _RTC_GetHour(uint32_t value); // 1...12 in the 12-hour format
// Dates past the end of 2079 read as 2079-12-31.
unsigned _RTC_GetDay(uint32_t value);   // 1...31
unsigned _RTC_GetMonth(uint32_t value); // 1...12
unsigned _RTC_GetYear(uint32_t value);  // 2012...2079

// In the formats chosen in the transmitter settings.
char *RTC_GetTimeFormatted(char *buf, size_t len, uint32_t value);
char *RTC_GetDateFormatted(char *buf, size_t len, uint32_t value);
char *RTC_GetMonthFormatted(char *buf, size_t len, int month);
// Fixed formats.
char *RTC_GetTimeFormattedBigbox(char *buf, size_t len, uint32_t value);
char *RTC_GetDateFormattedBigbox(char *buf, size_t len, uint32_t value);
char *RTC_GetTimeString(char *buf, size_t len, uint32_t value);
char *RTC_GetTimeStringShort(char *buf, size_t len, uint32_t value);
char *RTC_GetDateStringLong(char *buf, size_t len, uint32_t value);
char *RTC_GetDateString(char *buf, size_t len, uint32_t value);
// The translated "Date" when which is nonzero, else "Clock".
char *RTC_Name(char *buf, size_t len, int which);

int RTC_GetNumberTimeFormats();
int RTC_GetNumberDateFormats();
// Where day, month and year stand in a date of that format (0 first ... 2 last).
void RTC_GetDateFormattedOrder(unsigned format, int *day, int *month, int *year);
