// The transmitter's pages: page 8's rows and calibrations, the clock page's
// fields, on the page framework and end to end through the emulator (each
// edit made by taps, then the window's close with saving: tx.ini must hold
// it).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>

#include "page_fixture.h"
#include "pages/page_objects.h"
#include "pages/rtc_page.h"
#include "pages/tx_config_page.h"
#include "services/rtc.h"
#include "support/files.h"

namespace {

// ---- on the page framework ----

class TxConfigScreen : public PageScreen {
protected:
    // The settings are put in place before the page opens, so its rows start from known values.
    // Tests that change a setting afterwards either step a row or run the page's init again.
    void SetUp() override {
        PageScreen::SetUp();
        Transmitter.mode = 2;
        Transmitter.brightness = 5;
        Transmitter.batt_alarm = 4000;
        PAGE_ChangeByID(PAGE_TXCONFIG);
    }
    // Calls the row's value callback directly, with no touch or key involved, and returns the text
    // it would show. A dir of 0 formats without stepping, 1 and -1 take the short step, 2 and -2
    // the long one. The row is an index into rows.value and is not range checked.
    static const char *step(unsigned row, int dir) {
        GuiTextSelect &s = gui_objs.u.txconfig.rows.value[row];
        return s.ValueCB(&s.header, dir, s.cb_data);
    }
};

// Indexes into rows.value, so they must follow the order in which the page lays out its selectors.
// Inserting a row before one of these shifts its number.
constexpr unsigned BATTERY_ALARM = 2, ALARM_INTERVAL = 3, DIMMER_TIME = 7, DIMMER_TARGET = 8;

// The alarm is held in millivolts, between 3300 and 12000. A short step is 50 and a long one 500,
// so 4000 with dir 2 gives 4500. A step that would pass an end stops on it: 11950 goes to 12000,
// and 12000 with dir 2 stays there. The text is padded to six characters, hence the leading space
// in " 3.30V".
TEST_F(TxConfigScreen, TheBatteryAlarmStopsAtItsEnds) {
    struct Case {
        uint16_t from;
        int dir;
        uint16_t to;
        const char *shown;
    } cases[] = {{3350, -1, 3300, " 3.30V"},
                 {3300, -1, 3300, " 3.30V"},
                 {3300, -2, 3300, " 3.30V"},
                 {11950, 1, 12000, "12.00V"},
                 {12000, 2, 12000, "12.00V"},
                 {4000, 2, 4500, " 4.50V"},
                 {4050, 0, 4050, " 4.05V"},
                 // A file's value past the end is shown limited, stored limited once stepped.
                 {20000, 0, 20000, "12.00V"},
                 {20000, -1, 12000, "12.00V"}};
    // The alarm is written afresh for each case, so the cases don't depend on their order. The
    // text is checked first because that call also does the step whose stored result is checked
    // next.
    for (const Case &c : cases) {
        Transmitter.batt_alarm = c.from;
        EXPECT_STREQ(step(BATTERY_ALARM, c.dir), c.shown) << c.from << " " << c.dir;
        EXPECT_EQ(Transmitter.batt_alarm, c.to) << c.from << " " << c.dir;
    }
}

// The two fields hold different units though both are shown as minutes and seconds. The warning
// interval is in seconds: 30 plus a long step of 30 is 60, shown as 01:00. The dimmer time is in
// milliseconds: 20000 plus a short step of 5000 is 25000, shown as 00:25.
TEST_F(TxConfigScreen, TimesAreEditedInSecondsAndShownAsTimes) {
    Transmitter.batt_warning_interval = 30;
    EXPECT_STREQ(step(ALARM_INTERVAL, 2), "01:00");
    EXPECT_EQ(Transmitter.batt_warning_interval, 60);
    Transmitter.autodimmer.timer = 20000;
    EXPECT_STREQ(step(DIMMER_TIME, 1), "00:25");
    EXPECT_EQ(Transmitter.autodimmer.timer, 25000u);
}

// Starts at 5000 ms with dim value 3. One short step down reaches 0, shown as Off, and the
// callback must then disable the target row without touching its value, so that stepping back up
// brings the 3 into use again.
TEST_F(TxConfigScreen, DimmerTimeOffDisablesTheTargetWhichKeepsItsValue) {
    Transmitter.autodimmer = {5000, 3};
    PAGE_TxConfigureInit(0);
    GuiTextSelect &target = gui_objs.u.txconfig.rows.value[DIMMER_TARGET];
    EXPECT_TRUE(GUI_IsTextSelectEnabled(&target));
    EXPECT_STREQ(step(DIMMER_TIME, -1), "Off");
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&target));
    EXPECT_EQ(Transmitter.autodimmer.dimvalue, 3);
    step(DIMMER_TIME, 1);
    EXPECT_TRUE(GUI_IsTextSelectEnabled(&target));
    // Opened with the dimmer off, the target starts disabled.
    Transmitter.autodimmer.timer = 0;
    // Writing the timer directly runs no callback, so the page's init has to run again for the
    // target's state to follow the new value.
    PAGE_TxConfigureInit(0);
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&gui_objs.u.txconfig.rows.value[DIMMER_TARGET]));
}

// The targets are the screen points 20,52 and 460,252. A scale is the distance between the targets
// over the distance between the readings, in 1/65536 units; the offset then moves the first
// reading onto its target. In the second case x gives 440 / 880 = 0.5, or 0x8000, and 20 - 140 *
// 0.5 = -50. In the third the readings run backwards: the scale is -1 and the offset 20 + 460 =
// 480.
TEST(TouchCalibration, TwoReadingsGiveScalesAndOffsets) {
    struct Case {
        uint16_t x1, y1, x2, y2;
        TouchCalibrationSettings cal;
    } cases[] = {
        // Readings on the targets: the identity.
        {20, 52, 460, 252, {0x10000, 0x10000, 0, 0}},
        // A panel reading twice the screen's coordinates, shifted.
        {140, 204, 1020, 604, {0x8000, 0x8000, -50, -50}},
        // Swapped axes direction: negative scales.
        {460, 252, 20, 52, {-0x10000, -0x10000, 480, 304}},
    };
    // The function must succeed before its results mean anything, so a refusal ends the test here.
    // The four fields are then compared one by one, and afterwards applied to the readings as a
    // check that doesn't depend on the expected numbers.
    for (const Case &c : cases) {
        TouchCalibrationSettings cal{};
        ASSERT_TRUE(TXCFG_TouchCalibration(c.x1, c.y1, c.x2, c.y2, &cal));
        EXPECT_EQ(cal.xscale, c.cal.xscale);
        EXPECT_EQ(cal.yscale, c.cal.yscale);
        EXPECT_EQ(cal.xoffset, c.cal.xoffset);
        EXPECT_EQ(cal.yoffset, c.cal.yoffset);
        // The targets' readings land on the targets.
        EXPECT_EQ((int64_t)c.x1 * cal.xscale / 65536 + cal.xoffset, 20);
        EXPECT_EQ((int64_t)c.y2 * cal.yscale / 65536 + cal.yoffset, 252);
    }
}

// With equal x or equal y the distance between the readings is zero and no scale can be worked
// out. The function must return false and leave the caller's record as it was. The cases share x,
// share y, and share both.
TEST(TouchCalibration, ReadingsSharingAnAxisAreRefused) {
    const TouchCalibrationSettings untouched = {1, 2, 3, 4};
    for (auto [x1, y1, x2, y2] :
         {std::array<uint16_t, 4>{100, 50, 100, 200}, std::array<uint16_t, 4>{30, 80, 400, 80},
          std::array<uint16_t, 4>{7, 7, 7, 7}}) {
        // Starts from four different values other than zero, so a partial write or a clearing of
        // the record would show in the first or the last field.
        TouchCalibrationSettings cal = untouched;
        EXPECT_FALSE(TXCFG_TouchCalibration(x1, y1, x2, y2, &cal));
        EXPECT_EQ(cal.xscale, 1);
        EXPECT_EQ(cal.yoffset, 4);
    }
}

// ---- the clock page ----

class ClockScreen : public PageScreen {
protected:
    void SetUp() override {
        PageScreen::SetUp();
        PAGE_ChangeByID(PAGE_RTC);
    }
    // Date format 0 shows year, month, day.
    static const char *step(RtcField field, int dir) {
        // Turns a field into the place of its selector on the screen. Year and day swap ends,
        // while month and the time fields keep their numbers. The table holds for date format 0;
        // with another format it would step the wrong selector.
        static constexpr unsigned place[] = {2, 1, 0, 3, 4, 5};
        GuiTextSelect &s = gui_objs.u.rtc.field[place[field]];
        return s.ValueCB(&s.header, dir, s.cb_data);
    }
    // Writes the page's working values without any callback, so nothing limits the day here.
    // Callers must pass a date that exists, since the tests look at what the next step does to it.
    static void set(int year, int month, int day) {
        pagemem.rtc.value[RTC_YEAR] = year;
        pagemem.rtc.value[RTC_MONTH] = month;
        pagemem.rtc.value[RTC_DAY] = day;
    }
    static int day() { return pagemem.rtc.value[RTC_DAY]; }
};

// A day that no longer fits is cut to the length of the new month, not carried over: 31 March plus
// one month is 30 April, not 1 May. Stepping the day itself stops at the month's end too, so 31
// December stays 31 and does not wrap to 1, and a long step from 28 February 2027 stays on 28.
TEST_F(ClockScreen, TheDayFollowsTheMonthAndLeapYears) {
    struct Case {
        int year, month, day;
        RtcField field;
        int dir, day_after;
    } cases[] = {
        {2027, 1, 31, RTC_MONTH, 1, 28},  // 31 January to February
        {2028, 1, 31, RTC_MONTH, 1, 29},  // ... of a leap year
        {2028, 2, 29, RTC_YEAR, 1, 28},   // out of the leap year
        {2028, 3, 31, RTC_MONTH, -1, 29}, // back into February
        {2027, 3, 31, RTC_MONTH, 1, 30},  // April
        {2027, 5, 15, RTC_MONTH, -1, 15}, // a day that fits stays
        {2028, 2, 28, RTC_DAY, 1, 29},    // leap-year February has a 29th
        {2028, 2, 29, RTC_DAY, 1, 29},    // ... and no 30th
        {2027, 2, 28, RTC_DAY, 2, 28},    {2027, 12, 31, RTC_DAY, 1, 31},
    };
    for (const Case &c : cases) {
        set(c.year, c.month, c.day);
        step(c.field, c.dir);
        EXPECT_EQ(day(), c.day_after) << c.year << "-" << c.month << "-" << c.day;
    }
}

// The entered values reach the clock through the callbacks of the page's two set buttons, so both
// are run before the clock is read back. The time part is in seconds since midnight: 13:05:09 is
// 46800 + 300 + 9 = 47109.
TEST_F(ClockScreen, SettingTheDateAndTimeMovesTheClock) {
    set(2031, 7, 14);
    pagemem.rtc.value[RTC_HOUR] = 13;
    pagemem.rtc.value[RTC_MINUTE] = 5;
    pagemem.rtc.value[RTC_SECOND] = 9;
    gui_objs.u.rtc.set[0].CallBack(&gui_objs.u.rtc.set[0].header, nullptr);
    gui_objs.u.rtc.set[1].CallBack(&gui_objs.u.rtc.set[1].header, nullptr);
    uint32_t now = RTC_GetValue();
    EXPECT_EQ(_RTC_GetYear(now), 2031u);
    EXPECT_EQ(_RTC_GetMonth(now), 7u);
    EXPECT_EQ(_RTC_GetDay(now), 14u);
    EXPECT_EQ(RTC_GetTimeValue(now), 13u * 3600 + 5 * 60 + 9);
    // The clock outlives this test, so it is initialised again for the tests that follow. The
    // checks above don't return on failure, so this line is reached even when one of them fails.
    RTC_Init();
}

// The stored hour stays on the 24-hour scale and only its text changes: 0 reads 12 am, 1 reads 1
// am padded to two digits, 12 reads 12 pm. Back in format 0, the same 12 stepped once reads 13.
TEST_F(ClockScreen, TwelveHourFormatShowsAmAndPm) {
    Transmitter.time_format = 1;
    pagemem.rtc.value[RTC_HOUR] = 0;
    EXPECT_STREQ(step(RTC_HOUR, 0), "12 am");
    EXPECT_STREQ(step(RTC_HOUR, 1), " 1 am");
    pagemem.rtc.value[RTC_HOUR] = 12;
    EXPECT_STREQ(step(RTC_HOUR, 0), "12 pm");
    Transmitter.time_format = 0;
    EXPECT_STREQ(step(RTC_HOUR, 1), "13");
}

// Months count from 1, so 2 is February. 2012 is a leap year and 2013 is not.
TEST(ClockCalendar, DaysInMonth) {
    EXPECT_EQ(RTCPAGE_DaysInMonth(2012, 2), 29);
    EXPECT_EQ(RTCPAGE_DaysInMonth(2013, 2), 28);
    EXPECT_EQ(RTCPAGE_DaysInMonth(2013, 4), 30);
    EXPECT_EQ(RTCPAGE_DaysInMonth(2013, 12), 31);
}

// ---- end to end ----

// Past the Welcome page, the main page's menu icon opens page 8.
const char OPEN_PAGE[] = "wait 300\nhold Enter 50\nwait 100\n"
                         "touch 16 15\nwait 100\nuntouch\nwait 300\n";

// One whole press as script lines. The waits let the page see the pen go down and come up, and act
// on it, before the next line runs.
std::string tap(int x, int y) {
    return "touch " + std::to_string(x) + " " + std::to_string(y) +
           "\nwait 100\nuntouch\nwait 300\n";
}

// The selectors' arrows of each column; a row's middle is 8 below its y.
constexpr int LEFT_DEC = 128, LEFT_INC = 210, RIGHT_DEC = 374, RIGHT_INC = 456;
// The row values are the tops of the rows, and 8 is added where they are tapped: the language
// button at y 67, the sticks button at y 124.
constexpr int BUTTON_X = 170, ROW_LANGUAGE = 59, ROW_STICKS = 116;

// Finds a key's value in the text of an ini file. The current section starts empty, so an empty
// section name selects the keys above the first header. The first match wins, and a missing key
// gives the same empty string as a key without a value.
std::string key_of(const std::string &file, const std::string &section, const std::string &key) {
    std::istringstream in(file);
    std::string line, current;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            // Drops both brackets: "[touch]" has 7 characters, and the 5 after the first give
            // "touch". The header must end in its bracket, with nothing after it.
            current = line.substr(1, line.size() - 2);
            continue;
        }
        // Leading spaces are skipped, and the key is compared together with its equals sign, so a
        // longer key that merely begins with the same letters does not match.
        size_t start = line.find_first_not_of(' ');
        if (current == section && start != std::string::npos &&
            line.compare(start, key.size() + 1, key + "=") == 0)
            return line.substr(start + key.size() + 1);
    }
    return "";
}

// Each test gets its own copy of the shipped configuration. Runs within one test share that
// folder, so a second run starts from the tx.ini the first one saved.
class TxConfigRun : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override { TEST_CopyShippedConfig(dir.path()); }
    // Plays the script after opening page 8, then the end line, which by default closes the window
    // with saving. A non-zero exit is reported with the error output but does not stop the test.
    RunResult run(const std::string &script, const std::string &end = "close save\n") {
        RunResult r = TEST_RunHeadless(dir.path(), std::string(OPEN_PAGE) + script + end);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r;
    }
    std::string tx() const { return TEST_ReadFile(dir.file("filesystem/zuve12/tx.ini")); }
};

// Each case taps one arrow and compares one key as the file's text, so the expected strings must
// match what is written letter for letter. Times appear in the file's own units: the dimmer's
// 25000 is milliseconds, the battery interval's 35 is seconds.
TEST_F(TxConfigRun, EachRowsEditIsSaved) {
    struct Case {
        int x, y, taps;
        const char *section, *key, *value;
    } cases[] = {
        {LEFT_INC, 78, 1, "", "mode", "3"},
        {LEFT_INC, 173, 2, "", "power_alarm", "2"},
        {LEFT_INC, 192, 1, "", "batt_alarm", "4050"},
        {LEFT_INC, 211, 1, "", "batt_warning_interval", "35"},
        {LEFT_DEC, 230, 1, "", "volume", "9"},
        {LEFT_INC, 249, 1, "", "music_shutdown", "1"},
        {RIGHT_INC, 59, 1, "", "brightness", "6"},
        {RIGHT_INC, 78, 1, "autodimmer", "timer", "25000"},
        {RIGHT_INC, 97, 1, "autodimmer", "dimvalue", "1"},
        {RIGHT_INC, 143, 1, "countdowntimersettings", "prealerttime", "35000"},
        {RIGHT_INC, 162, 1, "countdowntimersettings", "prealertinterval", "11000"},
        {RIGHT_INC, 181, 1, "countdowntimersettings", "timeupinterval", "11000"},
        {RIGHT_INC, 227, 1, "telemetry", "temp", "farenheit"},
        {RIGHT_INC, 246, 1, "telemetry", "length", "feet"},
    };
    for (const Case &c : cases) {
        std::string script;
        for (int i = 0; i < c.taps; i++) script += tap(c.x, c.y + 8);
        run(script);
        EXPECT_EQ(key_of(tx(), c.section, c.key), c.value) << c.key;
        // Removes the saved settings so the next case does not start from this one's edit. The
        // expected values are a single edit away from the starting ones.
        std::filesystem::remove(dir.file("filesystem/zuve12/tx.ini"));
    }
}

// Every row changed and saved: the next start reads the file back to the
// same settings (saved again unchanged) and draws the same page.
TEST_F(TxConfigRun, AllRowsChangedReadBackToTheSameScreen) {
    // Page 9 and back draws page 8 whole; what was drawn before is dropped.
    const std::string redraw = "hold Right 50\nwait 300\nprint texts\nprint channels\n"
                               "hold Left 50\nwait 300\nprint texts\n";
    // Keeps what follows the last "channels:" line. The script prints the channels on page 9, just
    // before going back, so this line serves as the mark after which page 8 is drawn anew.
    auto last_drawing = [](const std::string &out) {
        return out.substr(out.find('\n', out.rfind("channels:")) + 1);
    };
    std::string edits;
    // The volume row at y 230 is left out here and stepped down on the next line, as in the single
    // edits above.
    for (int y : {78, 173, 192, 211, 249}) edits += tap(LEFT_INC, y + 8);
    edits += tap(LEFT_DEC, 230 + 8);
    for (int y : {59, 78, 97, 143, 162, 181, 227, 246}) edits += tap(RIGHT_INC, y + 8);
    const std::string edited = last_drawing(run(edits + redraw).out);
    // Must be read before the second run, which also closes with saving and writes the file again.
    // Equal text then shows that reading and writing lose nothing.
    const std::string saved = tx();
    const std::string restarted = last_drawing(run(redraw).out);
    EXPECT_EQ(tx(), saved);
    EXPECT_EQ(restarted, edited);
    // Equal drawings alone would not show that the edits took effect, so some edited values are
    // looked for. The closing quote makes the text end there: "On" does not match a longer word
    // that starts with it.
    for (const char *shown : {"Mode 3", "4.05V", "Fahren", "Foot", "On", "00:25"})
        EXPECT_NE(restarted.find(std::string(shown) + "\""), std::string::npos) << shown;
}

TEST_F(TxConfigRun, TheLanguageChosenSurvivesARestart) {
    // The list's second entry is the German file; Load returns to page 8.
    run(tap(BUTTON_X, ROW_LANGUAGE + 8) + tap(240, 65) + tap(420, 16));
    // Entries are counted from 0, so the second one is saved as 1. The next run gets no taps for
    // the language and can know it only from the file.
    EXPECT_EQ(key_of(tx(), "", "language"), "1");
    RunResult r = run("print texts\n", "close exit\n");
    EXPECT_NE(r.out.find("\"Sender-Einstellung\""), std::string::npos) << r.out;
}

TEST_F(TxConfigRun, SticksCalibratedWithTheKeyMapAreSaved) {
    // The left stick's vertical axis (input 2, at rest low in mode 2) moved
    // up twice and down again; the others stay centred.
    run(tap(BUTTON_X, ROW_STICKS + 8) + "hold Enter 50\nwait 300\n" +
        "hostkey q\nhostkey q\nwait 300\nhostkey a\nhostkey a\nwait 300\n" +
        "hold Enter 50\nwait 300\nhold Enter 50\nwait 300\n");
    const std::string t = tx();
    EXPECT_EQ(key_of(t, "calibrate2", "zero"), "55536"); // -10000 in 16 bits
    EXPECT_EQ(key_of(t, "calibrate2", "min"), "55536");
    // Each press of q moves the stick by 2000, so two take it from -10000 to -6000, which is 65536
    // - 6000 = 59536 in 16 bits. The lowest reading is the rest position itself, so min equals
    // zero above.
    EXPECT_EQ(key_of(t, "calibrate2", "max"), "59536"); // -6000
    EXPECT_EQ(key_of(t, "calibrate1", "max"), "0");
}

// The file is seeded with three different values. Exit is pressed at two points: on the first
// screen, and after one Enter with the stick already moved. Both runs still save on closing, so a
// calibration half taken over would appear in the file.
TEST_F(TxConfigRun, ExitDuringStickCalibrationKeepsTheOldOne) {
    dir.write("filesystem/zuve12/tx.ini", "[calibrate2]\nmax=100\nmin=7\nzero=50\n");
    for (const char *exit_after : {"", "hold Enter 50\nwait 300\nhostkey q\nwait 300\n"}) {
        run(tap(BUTTON_X, ROW_STICKS + 8) + exit_after + "hold Exit 50\nwait 300\n");
        const std::string t = tx();
        EXPECT_EQ(key_of(t, "calibrate2", "max"), "100");
        EXPECT_EQ(key_of(t, "calibrate2", "min"), "7");
        EXPECT_EQ(key_of(t, "calibrate2", "zero"), "50");
    }
}

// The first run taps exactly on the two targets, which gives a scale of 65536 and an offset of 0.
// The second starts from that saved file and taps two points with the same x of 200. It must
// report this and leave the first calibration in place.
TEST_F(TxConfigRun, TouchCalibrationIsSavedAndEqualPointsAreReported) {
    constexpr int TOUCH_Y = 97 + 8;
    run(tap(BUTTON_X, TOUCH_Y) + tap(20, 52) + tap(460, 252));
    EXPECT_EQ(key_of(tx(), "touch", "xscale"), "65536");
    EXPECT_EQ(key_of(tx(), "touch", "yoffset"), "0");
    RunResult r = run(tap(BUTTON_X, TOUCH_Y) + tap(200, 52) + tap(200, 252));
    EXPECT_NE(r.err.find("share an axis"), std::string::npos) << r.err;
    EXPECT_EQ(key_of(tx(), "touch", "xscale"), "65536");
    EXPECT_EQ(key_of(tx(), "touch", "xoffset"), "0");
}

} // namespace
