// "Trims" through the emulator on the shipped configuration: each case a
// script of edits on the list or on the edit screen, then the window's
// close with saving; the Trainer's first trim must be saved as edited.
#include <gtest/gtest.h>

#include <string>

#include "page_script.h"
#include "support/files.h"

namespace {

// The model menu, then Right four times: Trims.
const char OPEN_PAGE[] = "wait 4000\n"
                         "touch 240 100\nwait 100\nuntouch\nwait 300\n"
                         "press Right\nwait 100\nrelease Right\nwait 300\n"
                         "press Right\nwait 100\nrelease Right\nwait 300\n"
                         "press Right\nwait 100\nrelease Right\nwait 300\n"
                         "press Right\nwait 100\nrelease Right\nwait 300\n";

std::string tap(int x, int y) {
    return SCRIPT_Tap(x, y);
}
// The list's first row: its input button and its step's arrows.
const std::string EDIT_FIRST = tap(116, 92), LIST_STEP_LEFT = tap(288, 92),
                  LIST_STEP_RIGHT = tap(370, 92);
// The edit screen's rows and their arrows; OK and Cancel.
constexpr int ROW_STEP = 1, ROW_NEG = 2, ROW_POS = 3, ROW_SWITCH = 4;
std::string left(int row) {
    return tap(222, 64 + 24 * row);
}
std::string right(int row) {
    return tap(336, 64 + 24 * row);
}
const std::string OK = tap(444, 16), CANCEL = tap(368, 16);

const char ORIGINAL[] = "src=LEFT_V\npos=TRIMLV+\nneg=TRIMLV-\n";

struct TrimEdit {
    const char *name;
    std::string script;
    std::string expected; // the [trim1] section
};

class TrimPage : public ::testing::TestWithParam<TrimEdit> {};

const TrimEdit edits[] = {
    {"ListStepRight", LIST_STEP_RIGHT, std::string(ORIGINAL) + "step=2\n"},
    // Below 0.1 come the switch steps, the last of them first.
    {"ListStepLeftIsThreePositions", LIST_STEP_LEFT, std::string(ORIGINAL) + "step=194\n"},
    {"EditStepAndOk", EDIT_FIRST + SCRIPT_Times(2, right(ROW_STEP)) + OK,
     std::string(ORIGINAL) + "step=3\n"},
    {"EditCancelledKeepsTheTrim", EDIT_FIRST + right(ROW_STEP) + right(ROW_POS) + CANCEL, ORIGINAL},
    {"EditIncrementKey", EDIT_FIRST + right(ROW_POS) + OK,
     "src=LEFT_V\npos=TRIMRV-\nneg=TRIMLV-\n"},
    {"EditSwitch", EDIT_FIRST + right(ROW_SWITCH) + OK, std::string(ORIGINAL) + "switch=AIL\n"},
    // Toggle uses one key: its decrement cannot be changed, nor a switch set.
    {"ToggleLocksDecrementAndSwitch",
     EDIT_FIRST + SCRIPT_Times(3, left(ROW_STEP)) + right(ROW_NEG) + right(ROW_SWITCH) + OK,
     std::string(ORIGINAL) + "step=192\n"},
};

TEST_P(TrimPage, TheEditIsSaved) {
    const TrimEdit &e = GetParam();
    std::string model = SCRIPT_SavedTrainer(OPEN_PAGE + e.script);
    EXPECT_EQ(INI_Section(model, "trim1"), e.expected);
}

INSTANTIATE_TEST_SUITE_P(Edits, TrimPage, ::testing::ValuesIn(edits),
                         [](const auto &edit) { return std::string(edit.param.name); });

} // namespace
