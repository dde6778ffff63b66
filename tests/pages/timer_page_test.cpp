// The timer pages: each edit on "Timers" through the emulator, with the
// saved model file compared; "Set permanent timer" in process, where its
// sums can be set directly.
#include <gtest/gtest.h>

#include <string>

#include "page_fixture.h"
#include "page_script.h"
#include "pages/page_objects.h"
#include "services/timer.h"
#include "support/files.h"

namespace {

// The model menu, then Right twice: Timers.
const char OPEN_PAGE[] = "wait 4000\n"
                         "touch 240 100\nwait 100\nuntouch\nwait 300\n"
                         "press Right\nwait 100\nrelease Right\nwait 300\n"
                         "press Right\nwait 100\nrelease Right\nwait 300\n";

std::string tap(int x, int y) {
    return SCRIPT_Tap(x, y);
}
// Each timer's column: its right arrows, its value fields; rows 20 apart.
constexpr int RIGHT_ARROW_X[2] = {250, 462}, FIELD_X[2] = {190, 400}, TOP_Y[2] = {56, 156};
std::string right_arrow(int timer, int row) {
    return tap(RIGHT_ARROW_X[timer / 2], TOP_Y[timer % 2] + 20 * row);
}
std::string field(int timer, int row) {
    return tap(FIELD_X[timer / 2], TOP_Y[timer % 2] + 20 * row);
}

struct TimerEdit {
    const char *name;
    std::string script;
    const char *section;
    const char *expected;
};

class TimersPage : public ::testing::TestWithParam<TimerEdit> {};

// The Trainer's first timer counts down from 7:00 on THR; the others are
// unused stopwatches.
const TimerEdit edits[] = {
    {"KindOfTheSecond", right_arrow(1, 0), "timer2", "type=stop-prop\n"},
    {"KindPressedStepsOn", field(2, 0) + field(2, 0), "timer3", "type=countdown\n"},
    {"StartTimeStepsByFive", right_arrow(0, 3), "timer1", "type=countdown\nsrc=THR\ntime=425\n"},
    {"SwitchPressedInverts", field(0, 1), "timer1", "type=countdown\nsrc=!THR\ntime=420\n"},
    {"SwitchOfTheThird", right_arrow(2, 1), "timer3", "src=AIL\n"},
    {"ResetSwitchOfTheFourth", right_arrow(3, 2), "timer4", "resetsrc=AIL\n"},
    // Permanent, then Set to: one hour and two minutes, set, left.
    {"PermanentTimerSet",
     right_arrow(3, 0) + right_arrow(3, 0) + right_arrow(3, 0) + right_arrow(3, 0) + field(3, 3) +
         tap(412, 140) + tap(412, 160) + tap(412, 160) + tap(206, 180) + tap(16, 15),
     "timer4", "type=permanent\nval=3720000\n"},
};

TEST_P(TimersPage, TheEditIsSaved) {
    const TimerEdit &e = GetParam();
    std::string model = SCRIPT_SavedTrainer(OPEN_PAGE + e.script);
    EXPECT_EQ(INI_Section(model, e.section), e.expected);
}

INSTANTIATE_TEST_SUITE_P(Edits, TimersPage, ::testing::ValuesIn(edits),
                         [](const auto &edit) { return std::string(edit.param.name); });

// "Set permanent timer" over the second timer, a permanent one at 2 hours.
class SetTimerPage : public PageScreen {
protected:
    static constexpr int32_t TWO_HOURS = 2 * 3600000;
    void SetUp() override {
        PageScreen::SetUp();
        Model.timers[1].kind = TIMERKIND_PERMANENT;
        Model.timers[1].val = TWO_HOURS;
        TIMER_Init();
        PAGE_ChangeByID(3);
        GUI_RefreshScreen();
        tap(190, 216); // Set to of timer 2
        ASSERT_EQ(PAGE_GetID(), 18u);
        GUI_RefreshScreen();
    }
    static void leave() {
        tap(16, 15);
        ASSERT_EQ(PAGE_GetID(), 3u);
    }
};

TEST_F(SetTimerPage, LeftAtOnceKeepsTheCount) {
    leave();
    EXPECT_EQ(Model.timers[1].val, TWO_HOURS);
    EXPECT_EQ(TIMER_GetValue(1), TWO_HOURS);
}

TEST_F(SetTimerPage, AddOrSetWhatWasEntered) {
    pagemem.timer.hms[0] = 1;
    pagemem.timer.hms[2] = 5;
    tap(140, 180); // Add
    EXPECT_EQ(pagemem.timer.result, TWO_HOURS + 3605000);
    tap(206, 180); // Set
    EXPECT_EQ(pagemem.timer.result, 3605000);
    leave();
    EXPECT_EQ(Model.timers[1].val, 3605000);
    EXPECT_EQ(TIMER_GetValue(1), 3605000);
}

// 99:59:59 more than 2 hours is past 100 hours: the count starts at zero.
TEST_F(SetTimerPage, PastOneHundredHoursAddingGivesZero) {
    pagemem.timer.hms[0] = 99;
    pagemem.timer.hms[1] = 59;
    pagemem.timer.hms[2] = 59;
    tap(140, 180);
    EXPECT_EQ(pagemem.timer.result, 0);
    leave();
    EXPECT_EQ(Model.timers[1].val, 0);
}

} // namespace

namespace {

// With the standard mixer the model menu's pages return to its grid.
class ModelPagesOfTheStandardMixer : public PageScreen {};

TEST_F(ModelPagesOfTheStandardMixer, ReturnToTheModelMenu) {
    for (unsigned page : {3u, 4u, 5u, 6u}) {
        Model.mixermode = MIXERMODE_STANDARD;
        Model.type = MODELTYPE_HELI;
        PAGE_ChangeByID(page);
        GUI_RefreshScreen();
        EXPECT_FALSE(gui_objs.next.header.flags & GUI_USED) << page;
        tap(16, 15);
        EXPECT_EQ(PAGE_GetID(), PAGE_MODELMENU) << page;
        Model.mixermode = MIXERMODE_ADVANCED;
        PAGE_ChangeByID(page);
        EXPECT_TRUE(gui_objs.next.header.flags & GUI_USED) << page;
        PAGE_ChangeByID(PAGE_MAIN);
    }
}

} // namespace
