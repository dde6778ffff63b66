// A touch calibration saved in tx.ini holds from power-on: with the panel
// reading twice too small in x, a touch at the model picture's half-way
// point lands on the picture and opens the model menu.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"

namespace {

const char OPEN_MENU[] = "wait 4000\ntouch 120 100\nwait 100\nuntouch\nwait 300\nprint texts\n";

struct Case {
    const char *what;
    const char *touch_section;
    bool opens_menu;
};

class TouchCalibration : public ::testing::TestWithParam<Case> {};

TEST_P(TouchCalibration, TheSavedCalibrationHoldsFromPowerOn) {
    TempDir dir;
    TEST_CopyShippedConfig(dir.path());
    dir.write("filesystem/zuve12/tx.ini",
              std::string("current_model=1\nmode=2\n") + GetParam().touch_section);
    RunResult r = TEST_RunHeadless(dir.path(), OPEN_MENU);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.find("\"Mixer\"") != std::string::npos, GetParam().opens_menu)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TouchCalibration,
    ::testing::Values(Case{"x read twice too small",
                           "[touch]\nxscale=131072\nyscale=65536\nxoffset=0\nyoffset=0\n", true},
                      Case{"no calibration saved", "", false},
                      Case{"scales of 0 keep the panel as it is", "[touch]\nxscale=0\nyscale=0\n",
                           false}));

} // namespace
