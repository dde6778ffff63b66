// "Telemetry config" through the emulator on the shipped configuration
// (the Trainer flies DSMX: the DSM layout's values): each case a script of
// edits, then the window's close with saving; the saved alarms must hold
// what was set.
#include <gtest/gtest.h>

#include <string>

#include "page_script.h"

namespace {

// The model menu, then Right three times: Telemetry config.
const std::string OPEN_PAGE = "wait 4000\n" + SCRIPT_Tap(240, 100) +
                              SCRIPT_Times(3, "press Right\nwait 100\nrelease Right\nwait 300\n");

// The right arrows of a row's source, direction and limit.
std::string source(int row, int steps) {
    return SCRIPT_Times(steps, SCRIPT_Tap(188, 94 + 25 * row));
}
std::string direction(int row) {
    return SCRIPT_Tap(260, 94 + 25 * row);
}
std::string limit(int row, int steps) {
    return SCRIPT_Times(steps, SCRIPT_Tap(364, 94 + 25 * row));
}

struct AlarmEdit {
    const char *name;
    std::string script;
    const char *section;
    const char *expected;
};

class TelemConfigPage : public ::testing::TestWithParam<AlarmEdit> {};

const AlarmEdit edits[] = {
    {"SourceAndLimit", source(0, 1) + limit(0, 2), "telemalarm1", "source=FadesA\nvalue=2\n"},
    {"DirectionFlips", source(0, 1) + direction(0), "telemalarm1",
     "source=FadesA\nabove=1\nvalue=0\n"},
    {"DirectionFlipsBack", source(0, 1) + direction(0) + direction(0), "telemalarm1",
     "source=FadesA\nvalue=0\n"},
    {"NoLimitWithoutSource", limit(0, 3), "telemalarm1", ""},
    // The seventh DSM value, the receiver's voltage, in hundredths.
    {"SixthRow", source(5, 7) + limit(5, 1), "telemalarm6", "source=RxV\nvalue=1\n"},
    // The pack voltage reaches 60 V: steps of ten.
    {"CoarseStepsForLargeRanges", source(1, 8) + limit(1, 2), "telemalarm2",
     "source=Bat\nvalue=20\n"},
};

TEST_P(TelemConfigPage, TheEditIsSaved) {
    const AlarmEdit &e = GetParam();
    std::string model = SCRIPT_SavedTrainer(OPEN_PAGE + e.script);
    EXPECT_EQ(INI_Section(model, e.section), e.expected);
}

INSTANTIATE_TEST_SUITE_P(Edits, TelemConfigPage, ::testing::ValuesIn(edits),
                         [](const auto &edit) { return std::string(edit.param.name); });

} // namespace
