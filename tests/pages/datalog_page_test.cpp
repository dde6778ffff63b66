// "Datalog" through the emulator on the shipped configuration: each case a
// script of edits, then the window's close with saving; the Trainer's
// [datalog] section must hold what was set.
#include <gtest/gtest.h>

#include <string>

#include "page_script.h"

namespace {

// The model menu, then Right five times: Datalog.
const std::string OPEN_PAGE = "wait 4000\n" + SCRIPT_Tap(240, 100) +
                              SCRIPT_Times(5, "press Right\nwait 100\nrelease Right\nwait 300\n");

// The list's first rows: Timer1, Timer2 on the left, Ch1, Ch2 on the right.
std::string check(int column, int row) {
    return SCRIPT_Tap(column ? 240 : 100, 110 + 20 * row);
}
const std::string ENABLE_RIGHT = SCRIPT_Tap(260, 48), RATE_RIGHT = SCRIPT_Tap(260, 68),
                  ALL = SCRIPT_Tap(172, 88), NONE = SCRIPT_Tap(240, 88);
const char HEAD[] = "switch=None\nrate=1 sec\n";

struct DatalogEdit {
    const char *name;
    std::string script;
    std::string expected; // the [datalog] section
};

class DatalogPage : public ::testing::TestWithParam<DatalogEdit> {};

const DatalogEdit edits[] = {
    {"ChecksInBothColumns", check(0, 0) + check(1, 1),
     std::string(HEAD) + "source=Timer1\nsource=Ch2\n"},
    {"CheckedTwiceIsOff", check(0, 1) + check(0, 1), HEAD},
    {"Rate", RATE_RIGHT, "switch=None\nrate=5 sec\n"},
    {"AllThenNone", ALL + NONE, HEAD},
    // The right stick's horizontal moved: the log runs, its choice is fixed.
    {"NoChoiceWhileLogging",
     ENABLE_RIGHT + "hostkey r\nhostkey r\nhostkey r\nwait 300\n" + check(0, 0) + ALL,
     "switch=AIL\nrate=1 sec\n"},
};

TEST_P(DatalogPage, TheEditIsSaved) {
    const DatalogEdit &e = GetParam();
    std::string model = SCRIPT_SavedTrainer(OPEN_PAGE + e.script);
    EXPECT_EQ(INI_Section(model, "datalog"), e.expected);
}

INSTANTIATE_TEST_SUITE_P(Edits, DatalogPage, ::testing::ValuesIn(edits),
                         [](const auto &edit) { return std::string(edit.param.name); });

// Every item the Trainer's layout offers: the timers, DSM's telemetry, the
// inputs, the channels, PPM, GPS and the clock.
TEST(DatalogAll, SelectsEveryItem) {
    std::string section = INI_Section(SCRIPT_SavedTrainer(OPEN_PAGE + ALL), "datalog");
    size_t count = 0;
    for (size_t at = section.find("source="); at != std::string::npos;
         at = section.find("source=", at + 1))
        count++;
    EXPECT_EQ(count, 132u);
    EXPECT_NE(section.find("source=Timer1\n"), std::string::npos);
    EXPECT_NE(section.find("source=RTC Time\n"), std::string::npos);
}

} // namespace
