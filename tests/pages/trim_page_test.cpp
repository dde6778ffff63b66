// "Trims" through the emulator on the shipped configuration: each case a
// script of edits on the list or on the edit screen, then the window's
// close with saving; the Trainer's first trim must be saved as edited.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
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

// The text a run drew last into the first row's decrement column (148 to
// 211 wide, its labels written at y 84).
std::string shown_decrement(const std::string &out) {
    std::istringstream in(out);
    std::string line, shown;
    while (std::getline(in, line)) {
        int x = 0, y = 0;
        char text[64] = "";
        if (std::sscanf(line.c_str(), "text %d %d \"%63[^\"]\"", &x, &y, text) == 3 && y == 84 &&
            x >= 148 && x < 212)
            shown = text;
    }
    return shown;
}

// Stepping the first trim down from 0.1 on the list: 3 Pos, Momentary,
// Toggle, On/Off. The two one-key steps show no decrement key, and the list
// must show that at once, not on the next visit.
TEST(TrimList, TheDecrementFollowsTheStepAtOnce) {
    const struct {
        int lefts;
        const char *decrement;
    } cases[] = {{1, "TRIMLV-"}, {2, "None"}, {3, "None"}, {4, "TRIMLV-"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lefts);
        TempDir dir;
        TEST_CopyShippedConfig(dir.path());
        RunResult r = TEST_RunHeadless(
            dir.path(), OPEN_PAGE + SCRIPT_Times(c.lefts, LIST_STEP_LEFT) + "print texts\n");
        EXPECT_EQ(shown_decrement(r.out), c.decrement) << r.out;
    }
}

} // namespace
