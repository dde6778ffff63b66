// The standard mixer's pages on the shipped standard helicopter: each edit
// changes what it names in the model and leaves the pattern intact; the
// model menu's keys; the curve interpolation; refusals of the mixer list.
#include "pages/standard/std_pages.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "../page_fixture.h"
#include "config/model_file.h"
#include "gui/dialog.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "pages/page_objects.h"
#include "protocol/protocol.h"

namespace {

// Each page lays out its own part of this, such as list, rows, drexp, curves or menu, so open the
// page first and only then touch its controls.
StdPageObjects &objs = gui_objs.u.standard;

// A name that is not in the table fails the test but still returns 0, so the caller carries on
// with protocol 0.
unsigned protocol_named(const char *name) {
    for (unsigned p = 0; p < PROTOCOL_COUNT; p++)
        if (std::string(PROTOCOL_Name(p)) == name) return p;
    ADD_FAILURE() << name;
    return 0;
}

// A tap on one part of a selector: an arrow steps once, the field presses.
void press(GuiTextSelect &select, unsigned button) {
    // Both halves of the tap go straight to the selector, so its place on the screen does not
    // matter here.
    GUI_PressTextSelect(&select.header, button, TOUCH_FIRST);
    GUI_PressTextSelect(&select.header, button, TOUCH_RELEASED);
}
void press(GuiButton &button) {
    // Unlike a selector, a button is touched by position: two pixels inside its box corner. It
    // must therefore be on the page that is showing.
    GUI_CheckTouch({(uint16_t)(button.header.box.x + 2), (uint16_t)(button.header.box.y + 2)}, 0);
    GUI_TouchRelease();
}
// The result points at the model's own entry, so a test can write through it and sees later edits
// without asking again. It is null when the channel has fewer mixers, which the gyro move test
// relies on; i must stay below STD_MAX_MIXERS.
MixerEntry *role_mixer(unsigned channel, unsigned i) {
    MixerEntry *m[STD_MAX_MIXERS];
    STDMIX_GetMixers(m, channel, STD_MAX_MIXERS);
    return m[i];
}
bool dialog_open() {
    return gui_objs.dialog.header.flags & GUI_USED;
}

// Starts each test from the shipped standard helicopter, read from a copy in the test's own
// directory, so edits never carry over through the model.
class StdPages : public PageScreen {
protected:
    void SetUp() override {
        PageScreen::SetUp();
        dir.write("template/heli_std.ini",
                  TEST_ReadFile(std::string(ZUVE_SOURCE_DIR) +
                                "/filesystem/zuve12/template/heli_std.ini"));
        // Channel count and protocol are set before the template is read, so that the template
        // meets the channel order the tests count on.
        Model.num_channels = 7;
        Model.protocol = protocol_named("DSMX"); // throttle first
        // A failed assertion here skips the test body, so no test runs its edits on a model that
        // is not a valid standard one.
        ASSERT_TRUE(CONFIG_ReadTemplate("heli_std.ini"));
        ASSERT_EQ(Model.mixermode, MIXERMODE_STANDARD);
        ASSERT_TRUE(STDMIXER_ValidateTraditionModel());
    }
    void TearDown() override {
        // The mixer's state is reset before the base class takes down what SetUp built first.
        STDMIXER_Reset();
        PageScreen::TearDown();
    }
};

// One edit on one page. The two functions are only called once the page is open, because the table
// itself is built before any model is loaded.
struct EditCase {
    const char *what;
    unsigned page;
    std::function<void()> edit;
    std::function<bool()> changed;
};

// A reference, not a copy: the lambdas below look up the channels when they run, and a test that
// changes the mapping sees the change here too.
const MappedSimpleChannels &roles = mapped_std_channels;

const EditCase edit_cases[] = {
    {"reverse", 20, [] { press(objs.list.value[0], BUT_RIGHT); },
     [] { return (Model.limits[0].flags & CH_REVERSE) != 0; }},
    {"subtrim", 22, [] { press(objs.list.value[1], BUT_LEFT); },
     [] { return Model.limits[1].subtrim == -1; }},
    {"fail-safe", 29,
     [] {
         // Two taps, and the check wants the result of both: the enable flag set and the value
         // stepped to 1.
         press(objs.list.value[2], BUT_ENTER);
         press(objs.list.value[2], BUT_RIGHT);
     },
     [] { return (Model.limits[2].flags & CH_FAILSAFE_EN) && Model.limits[2].failsafe == 1; }},
    {"travel up", 23, [] { press(objs.list.up[3], BUT_RIGHT); },
     [] { return Model.limits[3].scale == 101 && Model.limits[3].scale_neg == 100; }},
    {"throttle hold off", 26, [] { press(objs.rows.value[0], BUT_LEFT); },
     [] { return Model.limits[roles.throttle].safetysw == 0; }},
    {"gyro value", 27, [] { press(objs.rows.value[1], BUT_RIGHT); },
     [] { return role_mixer(roles.gear, 0)->scalar == 52; }},
    {"swash mix", 28, [] { press(objs.rows.value[1], BUT_LEFT); },
     [] { return Model.swashmix[0] == 59; }},
    {"rate", 21, [] { press(objs.drexp.rate[0], BUT_LEFT); },
     [] { return role_mixer(roles.aile, 0)->scalar == 99; }},
    {"expo", 21, [] { press(objs.drexp.expo[1], BUT_RIGHT); },
     [] {
         // The one step must reach both points of the second aileron mixer's curve, or the two
         // sides would differ.
         const CurveDef &c = role_mixer(roles.aile, 1)->curve;
         return c.points[0] == 31 && c.points[1] == 31;
     }},
    {"pitch curve L", 25, [] { press(objs.curves.point[0], BUT_RIGHT); },
     [] {
         // Moving the low end also moves the points between the ends. The division is in whole
         // numbers: 119 * 4 / 8 gives 59, so the middle point becomes -29 + 59 = 30.
         const int8_t *p = role_mixer(roles.pitch, 0)->curve.points;
         return p[0] == -29 && p[8] == 90 && p[4] == (-29 + (90 + 29) * 4 / 8);
     }},
    {"throttle curve H", 24, [] { press(objs.curves.point[8], BUT_LEFT); },
     [] { return role_mixer(roles.throttle, 0)->curve.points[8] == 99; }},
    {"switch assignment", 30, [] { press(objs.rows.value[2], BUT_RIGHT); },
     [] { return INPUT_GetFirstSwitch(roles.switches[SWITCHFUNC_GYROSENSE]) != INP_MIX0; }},
};

class StdPageEdit : public StdPages, public testing::WithParamInterface<EditCase> {};

// The edit changes its field, the pattern stays one the standard mixer
// takes, and nothing is refused.
TEST_P(StdPageEdit, ChangesItsFieldAndKeepsThePattern) {
    const EditCase &c = GetParam();
    PAGE_ChangeByID(c.page);
    // An invalid page shows only a label, so there would be no control to press.
    ASSERT_FALSE(pagemem.standard.invalid);
    // The check must fail first; otherwise a template that already held the value would pass
    // without the edit doing anything.
    ASSERT_FALSE(c.changed());
    c.edit();
    EXPECT_TRUE(c.changed());
    EXPECT_TRUE(STDMIXER_ValidateTraditionModel());
    EXPECT_FALSE(dialog_open());
}

INSTANTIATE_TEST_SUITE_P(Edits, StdPageEdit, testing::ValuesIn(edit_cases),
                         [](const testing::TestParamInfo<EditCase> &p) {
                             std::string name = p.param.what;
                             // Test names may hold only letters, digits and underscores, so "pitch
                             // curve L" becomes pitch_curve_L. Two cases must not end up with the
                             // same name.
                             for (char &ch : name)
                                 if (!isalnum((unsigned char)ch)) ch = '_';
                             return name;
                         });

TEST_F(StdPages, EveryPageReturnsToTheModelMenu) {
    for (unsigned page = 20; page <= 30; page++) {
        SCOPED_TRACE(page);
        PAGE_ChangeByID(page);
        press(gui_objs.exit);
        EXPECT_EQ(PAGE_GetID(), PAGE_MODELMENU);
    }
    press(gui_objs.exit);
    EXPECT_EQ(PAGE_GetID(), PAGE_MAIN);
}

// Icons are given by their index in the menu, counted from 0.
struct MenuKeyCase {
    int from; // -1: nothing selected
    unsigned key;
    unsigned to;
};

TEST_F(StdPages, TheModelMenuKeysMoveOnTheGridAndSkipItsEmptyPlaces) {
    // Seventeen icons in rows of five leave only 15 and 16 in the last row. Up from 2 wraps to
    // place 17, which is empty, and goes on to 12; Down from 13 passes 18 and lands on 3. Left and
    // Right run through the icons in order and wrap at the ends.
    const MenuKeyCase cases[] = {
        {-1, BUT_DOWN, 0},   {-1, BUT_LEFT, 0}, {16, BUT_RIGHT, 0}, {0, BUT_LEFT, 16},
        {2, BUT_UP, 12},     {13, BUT_DOWN, 3}, {12, BUT_DOWN, 2},  {4, BUT_RIGHT, 5},
        {15, BUT_RIGHT, 16}, {14, BUT_DOWN, 4}, {3, BUT_UP, 13},    {9, BUT_UP, 4},
    };
    for (const MenuKeyCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
        // Going through the main page builds the menu afresh, so the cases from -1 start with
        // nothing selected.
        PAGE_ChangeByID(PAGE_MAIN);
        PAGE_ChangeByID(PAGE_MODELMENU);
        if (c.from >= 0) GUI_SetSelected(&objs.menu.icon[c.from].header);
        key(c.key);
        EXPECT_EQ(GUI_GetSelected(), &objs.menu.icon[c.to].header);
    }
    GUI_SetSelected(&objs.menu.icon[8].header);
    key(BUT_ENTER);
    EXPECT_EQ(PAGE_GetID(), 27u);
    key(BUT_RIGHT); // the menu's handler is gone with it: Right is the page's
    EXPECT_EQ(PAGE_GetID(), 27u);
}

TEST_F(StdPages, AutoPointsFollowTheLineBetweenTheManualOnes) {
    PAGE_ChangeByID(24);
    int8_t *p = role_mixer(roles.throttle, 0)->curve.points;
    // The ends are written one step short of their goal, because it is the press that makes the
    // page work out the points between.
    p[0] = -99;
    p[8] = 99;
    press(objs.curves.point[0], BUT_LEFT);
    press(objs.curves.point[8], BUT_RIGHT);
    // From -100 to 100 in eight equal steps is 25 a point.
    EXPECT_EQ(std::vector<int>(p, p + 9),
              (std::vector<int>{-100, -75, -50, -25, 0, 25, 50, 75, 100}));
    // Point 4 becomes manual and splits the line in two: -100 to 20 rises by 30 a point, 20 to 100
    // by 20.
    press(objs.curves.lock[4]);
    p[4] = 19;
    press(objs.curves.point[4], BUT_RIGHT);
    EXPECT_EQ(std::vector<int>(p, p + 9),
              (std::vector<int>{-100, -70, -40, -10, 20, 40, 60, 80, 100}));
    // Auto points cannot be stepped; none past the curve's nine is written.
    press(objs.curves.point[3], BUT_RIGHT);
    EXPECT_EQ(p[3], -10);
    EXPECT_EQ(p[9], 0);
    // Back to Auto: the straight line again.
    press(objs.curves.lock[4]);
    EXPECT_EQ(p[4], 0);
}

TEST_F(StdPages, ThePitchPageSkipsTheModeATwoPositionSwitchLacks) {
    // With two positions there is no third flight mode, so the selector goes from 0 to 1 and then
    // straight to 3, the hold curve, and comes back the same way.
    mapped_std_channels.switches[SWITCHFUNC_FLYMODE] = INP_GEAR0; // two positions
    STDMIXER_SaveSwitches();
    PAGE_ChangeByID(25);
    ASSERT_FALSE(pagemem.standard.invalid);
    press(objs.curves.mode, BUT_RIGHT);
    EXPECT_EQ(std_kept.curve_mode, 1);
    press(objs.curves.mode, BUT_RIGHT);
    EXPECT_EQ(std_kept.curve_mode, 3);
    PAGE_Event(); // the rebuild with the hold row
    press(objs.curves.mode, BUT_LEFT);
    EXPECT_EQ(std_kept.curve_mode, 1);
}

TEST_F(StdPages, TheHoldCurveComesAndGoesWithItsSwitch) {
    MixerEntry list[5];
    // Only the count matters; the list is just room for the call to fill.
    unsigned before = MIXER_GetMixers(roles.pitch, list, 5);
    std_kept.curve_mode = 3;
    PAGE_ChangeByID(25);
    ASSERT_FALSE(pagemem.standard.invalid);
    // The test works whichever way the template has the hold curve: it first flips the setting,
    // then flips it back.
    bool had_hold = std_kept.pitch_hold;
    press(objs.curves.hold, had_hold ? BUT_LEFT : BUT_RIGHT);
    EXPECT_EQ(MIXER_GetMixers(roles.pitch, list, 5), had_hold ? before - 1 : before + 1);
    EXPECT_TRUE(STDMIXER_ValidateTraditionModel());
    // The page is rebuilt at the next event, so the second press has to wait for it.
    PAGE_Event();
    press(objs.curves.hold, had_hold ? BUT_RIGHT : BUT_LEFT);
    EXPECT_EQ(MIXER_GetMixers(roles.pitch, list, 5), before);
}

TEST_F(StdPages, TravelAdjustKeepsTheOtherSideAndTheLimitsOutOfTheWay) {
    PAGE_ChangeByID(23);
    ChannelLimit &l = Model.limits[0];
    l.scale = 119;
    // A down scale of 0 means the same as the up scale. Stepping up to 120 must therefore write
    // the old 119 into it, or the down side would move as well.
    l.scale_neg = 0;
    l.max = l.min = 150;
    press(objs.list.up[0], BUT_RIGHT);
    EXPECT_EQ(l.scale, 120);
    EXPECT_EQ(l.scale_neg, 119);
    EXPECT_EQ(l.max, 150);
    // A scale beyond the limit pushes the limit out: at 160 the maximum of 150 would cut the
    // travel short. At 120 it was left alone.
    l.scale = 159;
    press(objs.list.up[0], BUT_RIGHT);
    EXPECT_EQ(l.max, 160);
    l.scale_neg = 159;
    press(objs.list.value[0], BUT_LEFT); // -160, the up scale
    // Both sides are now 160, so the down scale goes back to 0, the shared form.
    EXPECT_EQ(l.scale_neg, 0);
    EXPECT_EQ(l.min, 160);
}

TEST_F(StdPages, HoldSwitchedOnWithoutAPositionHoldsAtMinus110) {
    PAGE_ChangeByID(26);
    ChannelLimit &l = Model.limits[roles.throttle];
    press(objs.rows.value[0], BUT_ENTER); // the template's hold goes off
    ASSERT_EQ(l.safetysw, 0);
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&objs.rows.value[1]));
    // Zero stands for a hold position never set; a value already there would hide the default.
    l.safetyval = 0;
    press(objs.rows.value[0], BUT_RIGHT);
    EXPECT_EQ(l.safetyval, -110);
    // The stored source is the hold switch's first position inverted, so the hold applies whenever
    // the switch is away from that position.
    EXPECT_TRUE(INPUT_IsInverted(l.safetysw));
    EXPECT_EQ(INPUT_SourceNumber(l.safetysw),
              INPUT_GetFirstSwitch(roles.switches[SWITCHFUNC_HOLD]));
    EXPECT_TRUE(GUI_IsTextSelectEnabled(&objs.rows.value[1]));
}

TEST_F(StdPages, GyroPercentagesAreStoredAsScalars) {
    PAGE_ChangeByID(27);
    // The percentage runs from 0 to 100 and the scalar from -100 to 100, twice the percentage less
    // 100: 75 gives 50, and 0 gives -100.
    std_kept.gyro_value[0] = 74;
    press(objs.rows.value[1], BUT_RIGHT);
    EXPECT_EQ(role_mixer(roles.gear, 0)->scalar, 50);
    std_kept.gyro_value[1] = 1;
    press(objs.rows.value[2], BUT_LEFT);
    EXPECT_EQ(role_mixer(roles.gear, 1)->scalar, -100);
}

TEST_F(StdPages, TheGyroMovesToCh7AndBack) {
    PAGE_ChangeByID(27);
    press(objs.rows.value[0], BUT_RIGHT);
    // The mixers move rather than being copied: the old channel must be left with none, or two
    // channels would carry the gyro gain.
    EXPECT_EQ(role_mixer(roles.gear, 0), nullptr);
    ASSERT_NE(role_mixer(roles.aux2, 0), nullptr);
    EXPECT_EQ(Model.templates[6], MIXERTEMPLATE_EXPO_DR);
    EXPECT_TRUE(STDMIXER_ValidateTraditionModel());
    press(objs.rows.value[0], BUT_LEFT);
    EXPECT_EQ(role_mixer(roles.aux2, 0), nullptr);
    EXPECT_NE(role_mixer(roles.gear, 0), nullptr);
}

// A full mixer list refuses the move: the model stays as it was and the
// pilot is told.
TEST_F(StdPages, AGyroMoveTheMixerListRefusesChangesNothingAndWarns) {
    // The first entry without a source ends the list; filling from there leaves no free slot.
    unsigned used = 0;
    while (used < NUM_MIXERS && Model.mixers[used].src) used++;
    for (unsigned i = used; i < NUM_MIXERS; i++) Model.mixers[i] = {{}, 1, 20, 0, 100, 0, 0, 0, 0};
    ModelRecord before = Model;
    PAGE_ChangeByID(27);
    press(objs.rows.value[0], BUT_RIGHT);
    EXPECT_EQ(memcmp(Model.mixers, before.mixers, sizeof(Model.mixers)), 0);
    EXPECT_EQ(memcmp(Model.templates, before.templates, sizeof(Model.templates)), 0);
    EXPECT_TRUE(dialog_open());
    // Channels count from 0 here, so 4 is Ch5: the page must go on showing where the gyro still
    // is.
    EXPECT_EQ(std_kept.gyro_channel, 4);
}

TEST_F(StdPages, SwashMixesKeepTheirSignInTheInvertBits) {
    PAGE_ChangeByID(28);
    // One step left makes it -60. The model keeps the size, 60, and puts the sign in the
    // elevator's invert bit.
    std_kept.swash_mix[0] = -59;
    press(objs.rows.value[1], BUT_LEFT);
    EXPECT_EQ(Model.swashmix[0], 60);
    EXPECT_TRUE(Model.swash_invert & SWASH_INV_ELEVATOR);
    Model.swash_type = SWASH_TYPE_120;
    press(objs.rows.value[0], BUT_LEFT); // no swash: the mixes are off
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&objs.rows.value[1]));
}

TEST_F(StdPages, AWrongRoleShowsOnlyTheInvalidLabel) {
    // Without its third mixer the aileron no longer fits the standard pattern; the page opened
    // below is the one that edits that role.
    MixerEntry *m = role_mixer(roles.aile, 2);
    m->src = 0;
    MIXER_SetMixers(nullptr, 0);
    std_kept.drexp_func = 0;
    PAGE_ChangeByID(21);
    EXPECT_TRUE(pagemem.standard.invalid);
    EXPECT_EQ(GUI_GetSelected(), nullptr);
}

// Channel count, and the highest row the list can be scrolled to as its first.
struct ListCase {
    uint8_t channels, max_first;
};

TEST_F(StdPages, TheChannelListsScrollOverTheChannelsPastNine) {
    for (ListCase c : {ListCase{8, 0}, ListCase{12, 3}, ListCase{9, 0}, ListCase{10, 1}}) {
        SCOPED_TRACE(c.channels);
        Model.num_channels = c.channels;
        // Leaving and coming back rebuilds the list for the new channel count.
        PAGE_ChangeByID(PAGE_MAIN);
        PAGE_ChangeByID(20);
        // Nine rows fit, so twelve channels can start at row 0, 1, 2 or 3: four scrollbar places.
        // Up to nine channels leave just one.
        EXPECT_EQ(GUI_GetScrollbarNumItems(&objs.list.scroll), c.max_first + 1);
        unsigned rows = 0;
        for (GuiLabel &l : objs.list.name) rows += (l.header.flags & GUI_USED) != 0;
        EXPECT_EQ(rows, std::min<unsigned>(c.channels, 9));
    }
}

// The gyro role from its 3-position switch to GEAR and back, the second time
// with no room for the third mixer: the row shows the switch the mixers
// still follow, and the pilot is told.
TEST_F(StdPages, ASwitchTheMixerListHasNoRoomForKeepsTheOldOne) {
    PAGE_ChangeByID(30);
    press(objs.rows.value[2], BUT_LEFT);
    ASSERT_EQ(std_kept.switches[2], INP_GEAR0);
    // Earlier notices are dropped, so the one taken at the end can only come from the refused
    // switch.
    NOTICE_Reset();
    unsigned used = 0;
    while (used < NUM_MIXERS && Model.mixers[used].src) used++;
    // The list is filled only after the change to GEAR has given up a mixer, so the way back finds
    // no room for it.
    for (unsigned i = used; i < NUM_MIXERS; i++) Model.mixers[i] = {{}, 1, 20, 0, 100, 0, 0, 0, 0};
    press(objs.rows.value[2], BUT_RIGHT);
    EXPECT_EQ(std_kept.switches[2], INP_GEAR0);
    Notice n;
    EXPECT_TRUE(NOTICE_Take(&n));
}

// Every position of the dual-rate switch has its column: the third rate is
// the third mixer's.
TEST_F(StdPages, DualRateShowsAColumnPerSwitchPosition) {
    std_kept.drexp_func = 1; // elevator
    PAGE_ChangeByID(21);
    ASSERT_EQ(pagemem.standard.mixer_count, 3);
    MixerEntry *third = role_mixer(roles.elev, 2);
    // Compared with its own earlier value, so the test does not depend on the template's third
    // rate.
    int8_t before = third->scalar;
    press(objs.drexp.rate[2], BUT_RIGHT);
    EXPECT_EQ(third->scalar, before + 1);
}

} // namespace
