// The range test through the emulator on the shipped configuration (the
// Trainer transmits at 150 mW on a module with an amplifier): the power
// while testing, and after each way out, as the saved model holds it.
#include <gtest/gtest.h>

#include <string>

#include "page_script.h"

namespace {

const std::string RIGHT = "press Right\nwait 100\nrelease Right\nwait 300\n";
// The transmitter menu, then Right six times: Range Test.
const std::string OPEN_PAGE =
    "wait 300\nhold Enter 50\nwait 100\n" + SCRIPT_Tap(16, 15) + SCRIPT_Times(6, RIGHT);
const std::string START_STOP = SCRIPT_Tap(162, 52);

std::string saved_power(const std::string &model) {
    size_t at = model.find("\ntx_power=");
    if (at == std::string::npos) return "";
    at += 10;
    return model.substr(at, model.find('\n', at) - at);
}

struct ExitPath {
    const char *name;
    std::string script;
};

class RangeTestExit : public ::testing::TestWithParam<ExitPath> {};

const ExitPath exits[] = {
    {"StopButton", START_STOP},
    {"NextPage", RIGHT},
    {"ExitHeld", "press Exit\nwait 1500\nrelease Exit\nwait 300\n"},
    {"WindowClosedWithSave", ""},
    {"PowerSwitch", "power\n"},
};

TEST_P(RangeTestExit, TheModelKeepsItsPower) {
    std::string model = SCRIPT_SavedTrainer(OPEN_PAGE + START_STOP + GetParam().script);
    EXPECT_EQ(saved_power(model), "150mW");
}

INSTANTIATE_TEST_SUITE_P(Paths, RangeTestExit, ::testing::ValuesIn(exits),
                         [](const auto &path) { return std::string(path.param.name); });

class RangeTest : public ShippedRun {};

// While testing the message names the lowest power and the model's own.
TEST_F(RangeTest, TheMessageNamesThePowerBeforeTheTest) {
    std::string out = run(OPEN_PAGE + "print texts\n" + START_STOP + "print texts\n");
    EXPECT_NE(out.find("\"Power reduced to 100uW from 150mW.\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"Stop test\""), std::string::npos);
}

// The model setup page's power seven steps down: 100 uW, nothing to lower.
TEST_F(RangeTest, NoTestAtTheLowestPower) {
    std::string lowest = "wait 4000\n" + SCRIPT_Tap(240, 100) + RIGHT +
                         SCRIPT_Times(7, SCRIPT_Tap(222, 216)) + SCRIPT_Tap(16, 15) +
                         SCRIPT_Tap(16, 15) + SCRIPT_Times(6, RIGHT);
    std::string out = run(lowest + "print texts\n");
    std::string page = out.substr(out.rfind("\"Range Test\""));
    EXPECT_NE(page.find("\"No range test possible.\""), std::string::npos) << out;
    EXPECT_EQ(page.find("\"Start test\""), std::string::npos);
}

} // namespace
