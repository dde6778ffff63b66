/*
 * Pins down how a 32-bit count of seconds since 2012-01-01 is set, read, split into dates and
 * times, and printed. The fixture starts from a virtual host clock, cleared settings and a freshly
 * initialised clock, so readings are exact and move when a test advances virtual time. Calendar
 * tests compare dates as ISO text built by local helpers, apart from the formatters under test.
 * Tests of the selectable formats first write the format numbers into the shared Transmitter
 * record, then print fixed values through a caller's buffer.
 */
#include "services/rtc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "config/tx.h"
#include "platform/headless/virtual_time.h"
#include "support/virtual_target.h"

namespace {

// Less 1325376000, which is 2012-01-01 in Unix seconds, this is 441849600 s, exactly 5114 days.
constexpr int64_t HOST_2026 = 1767225600; // the virtual target's start: 2026-01-01 00:00:00 UTC
constexpr uint32_t DAY = 86400;
// 2012 to 2079 are 68 years with 17 leap days: 68 * 365 + 17 = 24837 days, so the last one counted
// from 0 is 24836.
constexpr uint32_t LAST_DAY = 24836; // 2079-12-31

class RtcTest : public ::testing::Test {
protected:
    // Zeroing Transmitter selects format 0 for dates and times, so tests that don't call formats()
    // get ISO dates and the 24-hour clock. RTC_Init drops a clock setting left by an earlier test.
    void SetUp() override {
        TEST_InstallVirtualTarget();
        Transmitter = {};
        RTC_Init();
    }
    // Keeps the low four bits of both numbers, so 0 to 15 can be tried, unknown formats included.
    static void formats(unsigned time_format, unsigned date_format) {
        Transmitter.time_format = time_format & 15;
        Transmitter.date_format = date_format & 15;
    }
};

struct Ymd {
    unsigned year, month, day;
};

// The value is in seconds; a caller with a day count multiplies it by DAY first.
Ymd date_of(uint32_t value) {
    return {_RTC_GetYear(value), _RTC_GetMonth(value), _RTC_GetDay(value)};
}

std::string iso(unsigned year, unsigned month, unsigned day) {
    char buf[16];
    snprintf(buf, sizeof buf, "%04u-%02u-%02u", year, month, day);
    return buf;
}

std::string iso(Ymd d) {
    return iso(d.year, d.month, d.day);
}

using Formatter = char *(*)(char *, size_t, uint32_t);
// The text is copied into the returned string while buf still exists, so a formatter may return a
// pointer into buf.
std::string format(Formatter f, uint32_t value) {
    char buf[32];
    return f(buf, sizeof buf, value);
}

TEST_F(RtcTest, UnsetClockShowsHostUtcAndMovesWithIt) {
    EXPECT_EQ(RTC_GetValue(), (uint32_t)(HOST_2026 - 1325376000));
    EXPECT_EQ(format(RTC_GetDateFormatted, RTC_GetValue()), "2026-01-01");
    EXPECT_EQ(format(RTC_GetTimeFormatted, RTC_GetValue()), " 0:00:00");
    TEST_Advance(62 * 1000);
    EXPECT_EQ(format(RTC_GetTimeFormatted, RTC_GetValue()), " 0:01:02");
}

TEST_F(RtcTest, SettingLastsUntilTheClockIsInitialisedAgain) {
    RTC_SetValue(1000);
    TEST_Advance(5000);
    EXPECT_EQ(RTC_GetValue(), 1005u);
    // Initialising drops the set value and goes back to host time, which has itself moved on by
    // the 5 s advanced above.
    RTC_Init();
    EXPECT_EQ(RTC_GetValue(), (uint32_t)(HOST_2026 + 5 - 1325376000));
}

TEST_F(RtcTest, HostClockBefore2012ReadsAsTheStartOfTheClock) {
    // The host time lies before the 2012 epoch, so the difference is negative; converted straight
    // to unsigned it would wrap to a date far in the future.
    VTIME_Reset(0x10000, 1000000000); // 2001
    EXPECT_EQ(RTC_GetValue(), 0u);
    EXPECT_EQ(format(RTC_GetDateFormatted, RTC_GetValue()), "2012-01-01");
}

TEST_F(RtcTest, HostClockBeyondTheCounterSaturates) {
    // The difference is 2^32 + 5, which cut to 32 bits would read as 5, a few seconds into 2012.
    VTIME_Reset(0x10000, 1325376000 + 0x100000000LL + 5);
    EXPECT_EQ(RTC_GetValue(), UINT32_MAX);
}

TEST_F(RtcTest, DayCountsAroundLeapDaysAndYearEnds) {
    struct Case {
        uint32_t day_count;
        Ymd date;
    };
    // 2012 is a leap year, so day 59 (31 + 28) is 29 February and 2013 begins at 366. The next
    // leap year begins at 366 + 3 * 365 = 1461, and its 29 February is 1461 + 59 = 1520.
    const Case cases[] = {
        {0, {2012, 1, 1}},
        {30, {2012, 1, 31}},
        {31, {2012, 2, 1}},
        {58, {2012, 2, 28}},
        {59, {2012, 2, 29}},
        {60, {2012, 3, 1}},
        {365, {2012, 12, 31}},
        {366, {2013, 1, 1}},
        {424, {2013, 2, 28}},
        {425, {2013, 3, 1}},
        {730, {2013, 12, 31}},
        {731, {2014, 1, 1}},
        {1460, {2015, 12, 31}},
        {1461, {2016, 1, 1}},
        {1520, {2016, 2, 29}},
        {1521, {2016, 3, 1}},
        {LAST_DAY - 364, {2079, 1, 1}},
        {LAST_DAY, {2079, 12, 31}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.day_count);
        // The first and the last second of a day must give the same date.
        EXPECT_EQ(iso(date_of(c.day_count * DAY)), iso(c.date));
        EXPECT_EQ(iso(date_of(c.day_count * DAY + DAY - 1)), iso(c.date));
    }
}

TEST_F(RtcTest, DaysPastTheLastYearStayOnItsLastDay) {
    // UINT32_MAX falls in day 49710, about twice the supported range.
    for (uint32_t value : {(LAST_DAY + 1) * DAY, (LAST_DAY + 400) * DAY, UINT32_MAX})
        EXPECT_EQ(iso(date_of(value)), "2079-12-31") << value;
}

TEST_F(RtcTest, SecondsOfTheDay) {
    EXPECT_EQ(RTC_GetTimeValue(86399), 86399u);
    EXPECT_EQ(RTC_GetDateValue(86399), 0u);
    EXPECT_EQ(RTC_GetTimeValue(86400), 0u);
    EXPECT_EQ(RTC_GetDateValue(86400), 1u);
    EXPECT_EQ(format(RTC_GetTimeFormatted, 86399), "23:59:59");
    EXPECT_EQ(format(RTC_GetDateFormatted, 86400), "2012-01-02");
}

// Every day of the range converts to a date and back to the same day count,
// and setting that date shows it.
TEST_F(RtcTest, DateConversionsAreInversesOverTheWholeRange) {
    for (uint32_t d = 0; d <= LAST_DAY; d++) {
        Ymd date = date_of(d * DAY);
        // ASSERT stops at the first bad day instead of reporting thousands. The text check below
        // needs date format 0, as SetUp leaves it.
        ASSERT_EQ(RTC_GetSerial((int)date.year, (int)date.month, (int)date.day, 0, 0, 0), d * DAY)
            << iso(date);
        RTC_SetDate((int)date.year, (int)date.month, (int)date.day);
        ASSERT_EQ(format(RTC_GetDateFormatted, RTC_GetValue()), iso(date));
    }
}

TEST_F(RtcTest, SetDateKeepsTheTimeAndSetTimeKeepsTheDate) {
    RTC_SetValue(RTC_GetSerial(2014, 3, 7, 9, 5, 3));
    RTC_SetDate(2013, 1, 1);
    EXPECT_EQ(RTC_GetValue(), RTC_GetSerial(2013, 1, 1, 9, 5, 3));
    RTC_SetTime(23, 59, 58);
    EXPECT_EQ(RTC_GetValue(), RTC_GetSerial(2013, 1, 1, 23, 59, 58));
    // Two seconds after 23:59:58 is midnight, so the date has to carry over.
    TEST_Advance(2000);
    EXPECT_EQ(iso(date_of(RTC_GetValue())), "2013-01-02");
}

TEST_F(RtcTest, OutOfRangeFieldsAreClamped) {
    struct Case {
        int year, month, day;
        const char *expected;
    };
    // The day is limited by the length of the resulting month: 31 February becomes the 28th in
    // 2013. The year 5 counts from 2012 and gives 2017, while -1 goes to the first year and 2100
    // to the last.
    const Case cases[] = {
        {2014, 0, 7, "2014-01-07"},  {2014, 13, 7, "2014-12-07"}, {2014, -5, 7, "2014-01-07"},
        {2014, 3, 0, "2014-03-01"},  {2012, 1, 0, "2012-01-01"},  {2013, 2, 31, "2013-02-28"},
        {2012, 2, 30, "2012-02-29"}, {2014, 4, 31, "2014-04-30"}, {2100, 12, 31, "2079-12-31"},
        {5, 6, 1, "2017-06-01"},     {-1, 1, 1, "2012-01-01"},    {2079, 12, 31, "2079-12-31"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        RTC_SetDate(c.year, c.month, c.day);
        EXPECT_EQ(format(RTC_GetDateFormatted, RTC_GetValue()), c.expected);
    }
    // Time fields are clamped one by one, not carried: 24:60:60 becomes 23:59:59 of the same day.
    EXPECT_EQ(RTC_GetSerial(2012, 1, 1, 24, 60, 60), RTC_GetSerial(2012, 1, 1, 23, 59, 59));
    EXPECT_EQ(RTC_GetSerial(2012, 1, 1, -1, -1, -1), 0u);
}

TEST_F(RtcTest, TimeFormats) {
    struct Case {
        unsigned time_format;
        uint32_t seconds;
        const char *expected;
    };
    // In format 1 both hour 0 and hour 12 print as 12, and AM turns to PM between 43199 and 43200.
    const Case cases[] = {
        {0, 0, " 0:00:00"},
        {0, 13 * 3600 + 5 * 60, "13:05:00"},
        {1, 0, "12:00:00 AM"},
        {1, 30 * 60, "12:30:00 AM"},
        {1, 43199, "11:59:59 AM"},
        {1, 43200, "12:00:00 PM"},
        {1, 13 * 3600 + 5 * 60, " 1:05:00 PM"},
        {1, 86399, "11:59:59 PM"},
        // Unknown formats read as the 24-hour one, hours included.
        {2, 13 * 3600 + 5 * 60, "13:05:00"},
        {3, 13 * 3600 + 5 * 60, "13:05:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        formats(c.time_format, 0);
        // The 800 whole days must leave no trace in the text.
        EXPECT_EQ(format(RTC_GetTimeFormatted, 800 * DAY + c.seconds), c.expected);
    }
}

TEST_F(RtcTest, DateFormats) {
    struct Case {
        unsigned date_format;
        Ymd date;
        const char *expected;
    };
    // Formats 6 and 9 are unknown and fall back to format 0. Format 3 leaves the day unpadded (MAR
    // 7), format 4 pads it with a zero (07. MRZ).
    const Case cases[] = {
        {0, {2014, 3, 7}, "2014-03-07"},    {1, {2014, 3, 7}, "03/07/2014"},
        {2, {2014, 3, 7}, "07.03.2014"},    {3, {2014, 3, 7}, "MAR 7 2014"},
        {4, {2014, 3, 7}, "07. MRZ 2014"},  {5, {2014, 3, 7}, "07.03.14"},
        {9, {2014, 3, 7}, "2014-03-07"},    {6, {2014, 3, 7}, "2014-03-07"},
        {3, {2019, 12, 24}, "DEC 24 2019"}, {4, {2019, 12, 24}, "24. DEZ 2019"},
        {4, {2020, 5, 1}, "01. MAI 2020"},  {4, {2020, 10, 3}, "03. OKT 2020"},
        {3, {2020, 10, 3}, "OCT 3 2020"},   {5, {2079, 12, 31}, "31.12.79"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        formats(0, c.date_format);
        uint32_t value =
            RTC_GetSerial((int)c.date.year, (int)c.date.month, (int)c.date.day, 12, 0, 0);
        EXPECT_EQ(format(RTC_GetDateFormatted, value), c.expected);
    }
}

TEST_F(RtcTest, FixedFormatsIgnoreTheChosenDateFormat) {
    struct Case {
        Formatter formatter;
        const char *expected;
    };
    const Case cases[] = {
        {RTC_GetTimeFormattedBigbox, " 9:05:03"}, {RTC_GetDateFormattedBigbox, "07.03.14"},
        {RTC_GetTimeString, " 9:05:03"},          {RTC_GetTimeStringShort, " 9:05"},
        {RTC_GetDateStringLong, " 7.03.2014"},    {RTC_GetDateString, " 7.03.14"},
    };
    // Format 3 would give MAR 7 2014, so a formatter that followed the setting would fail.
    formats(0, 3);
    uint32_t value = RTC_GetSerial(2014, 3, 7, 9, 5, 3);
    for (const Case &c : cases) EXPECT_EQ(format(c.formatter, value), c.expected);
}

TEST_F(RtcTest, TwelveHourClockInTheBigBoxHasNoSuffix) {
    formats(1, 0);
    uint32_t value = RTC_GetSerial(2014, 3, 7, 0, 7, 0);
    EXPECT_EQ(format(RTC_GetTimeFormattedBigbox, value), "12:07:00");
    // 0:07 plus 13 hours is 13:07, or 1:07 on the 12-hour clock.
    EXPECT_EQ(format(RTC_GetTimeStringShort, value + 13 * 3600), " 1:07");
}

TEST_F(RtcTest, MonthNamesFollowTheDateFormat) {
    struct Case {
        unsigned date_format;
        int month;
        const char *expected;
    };
    // Formats 3 and 4 give names, the others two digits. Months are clamped to 1 to 12, so 0 reads
    // as January and 99 as 12.
    const Case cases[] = {
        {3, 3, "MAR"}, {4, 3, "MRZ"},  {0, 3, "03"}, {5, 11, "11"},
        {3, 0, "JAN"}, {4, 13, "DEZ"}, {1, 0, "01"}, {2, 99, "12"},
    };
    for (const Case &c : cases) {
        formats(0, c.date_format);
        char buf[8];
        EXPECT_STREQ(RTC_GetMonthFormatted(buf, sizeof buf, c.month), c.expected);
    }
}

TEST_F(RtcTest, FieldOrderOfEachDateFormat) {
    struct Case {
        unsigned date_format;
        int day, month, year;
    };
    // The numbers are positions from the left: format 1 prints month, day, year, so day is 1,
    // month 0 and year 2. Unknown formats use the order of format 0.
    const Case cases[] = {
        {0, 2, 1, 0}, {1, 1, 0, 2}, {2, 0, 1, 2}, {3, 1, 0, 2},
        {4, 0, 1, 2}, {5, 0, 1, 2}, {6, 2, 1, 0}, {15, 2, 1, 0},
    };
    for (const Case &c : cases) {
        // -1 is no valid position, so an output left unwritten shows up as a failure.
        int day = -1, month = -1, year = -1;
        RTC_GetDateFormattedOrder(c.date_format, &day, &month, &year);
        EXPECT_EQ(day, c.day) << c.date_format;
        EXPECT_EQ(month, c.month) << c.date_format;
        EXPECT_EQ(year, c.year) << c.date_format;
    }
}

TEST_F(RtcTest, NamesAndCounts) {
    char buf[16];
    EXPECT_STREQ(RTC_Name(buf, sizeof buf, 0), "Clock");
    EXPECT_STREQ(RTC_Name(buf, sizeof buf, 1), "Date");
    EXPECT_EQ(RTC_GetNumberTimeFormats(), 2);
    EXPECT_EQ(RTC_GetNumberDateFormats(), 6);
}

TEST_F(RtcTest, ShortBuffersAreCutNotOverrun) {
    // Five bytes hold four characters and the terminator, so 2012-01-01 is cut after the year. The
    // second call passes 3 for the same buffer: the size argument sets the limit.
    char buf[5];
    EXPECT_STREQ(RTC_GetDateFormatted(buf, sizeof buf, 0), "2012");
    EXPECT_STREQ(RTC_Name(buf, 3, 0), "Cl");
}

} // namespace
