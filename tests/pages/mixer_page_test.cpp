// The mixer page through the emulator on the shipped configuration: each
// case a script of edits on the channel list, the limits screen, the
// renaming keyboard or the channel reorder list, then the window's close
// with saving; the saved model file must hold what the screen showed.
#include <fstream>
#include <string>

#include "pages/mixer_script.h"

namespace {

// The list: row r's name button and template button.
constexpr int NAME_X = 116, ROW0_Y = 56, ROW_H = 24, ORDER_ICON_X = 400, ICON_Y = 16;
std::string name_of_row(int r) {
    return tap(NAME_X, ROW0_Y + ROW_H * r);
}
// The limits screen: row i's right arrow, Cancel and OK.
constexpr int LIMIT_RIGHT_X = 296, LIMIT_LEFT_X = 214, LIMIT_ROW0_Y = 64, LIMIT_ROW_H = 20;
std::string limit_step(int row, int times, bool up = true) {
    return taps(up ? LIMIT_RIGHT_X : LIMIT_LEFT_X, LIMIT_ROW0_Y + LIMIT_ROW_H * row, times);
}
// The reorder list: the copy target's right arrow, Copy To, Move Down.
const std::string COPY_TARGET_NEXT = tap(176, 98), COPY = tap(136, 118), MOVE_DOWN = tap(136, 68);

class MixerPage : public MixerScript {
protected:
    static std::string shipped() { return MIXER_ShippedModel(); }
};

struct LimitCase {
    const char *what;
    int row, steps;
    bool up;
    const char *key, *value; // in [channel1]
};

// Each field of the limits screen, stepped and kept with OK.
TEST_F(MixerPage, EveryLimitFieldSteppedIsSavedOnOk) {
    const LimitCase cases[] = {
        {"reverse", 0, 1, true, "reverse", "1"},
        {"fail-safe", 1, 2, true, "failsafe", "-98"},
        {"safety switch", 2, 1, false, "safetysw", "HOLD0"},
        {"safe value", 3, 3, true, "safetyval", "-97"},
        {"min limit", 4, 2, true, "min", "-148"},
        {"max limit", 5, 2, false, "max", "148"},
        {"scale-", 6, 1, true, "scalar-", "101"},
        {"scale+", 7, 2, false, "scalar", "98"},
        {"subtrim", 8, 3, false, "subtrim", "-3"},
        {"speed", 9, 4, true, "speed", "4"},
    };
    for (const LimitCase &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir own;
        TEST_CopyShippedConfig(own.path());
        MIXER_Run(own, name_of_row(0) + limit_step(c.row, c.steps, c.up) + OK);
        std::string saved = MIXER_Model(own);
        EXPECT_EQ(key_of(saved, "channel1", c.key), c.value) << section_of(saved, "channel1");
    }
}

// Cancel puts back what was there on opening, although the outputs
// followed the edits in between; Left and Right keep the screen open (it
// is modal), so they can neither leave the edits in place nor lose them.
TEST_F(MixerPage, CancelRestoresTheLimitsAndTheScreenIsModal) {
    RunResult r = run(name_of_row(0) + limit_step(0, 1) + "print channels\n" + key("Right") +
                      key("Left") + CANCEL + "print channels\n");
    // Throttle is at its low end: reversed it reads full travel.
    EXPECT_NE(r.out.find("channels: 10000 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("channels: -10000 "), std::string::npos) << r.out;
    EXPECT_EQ(model(), shipped());
}

TEST_F(MixerPage, ScaleMinusEqualToScalePlusIsStoredAsFollowing) {
    run(name_of_row(0) + limit_step(6, 1) + limit_step(6, 1, false) + OK);
    EXPECT_EQ(key_of(model(), "channel1", "scalar-"), "");
}

TEST_F(MixerPage, ChoosingNoSafetySourceClearsTheSafeValue) {
    // HOLD1 down to the first sources and on to none.
    std::string none;
    for (int i = 0; i < 40; i++) none += limit_step(2, 1, false);
    run(name_of_row(0) + none + OK);
    EXPECT_EQ(key_of(model(), "channel1", "safetysw"), "");
    EXPECT_EQ(key_of(model(), "channel1", "safetyval"), "");
}

// DEL held clears the text; then w, e, t and DONE.
const std::string TYPE_WET = "touch 456 176\nwait 1500\nuntouch\nwait 200\n" + tap(127, 72) +
                             tap(159, 72) + tap(223, 72) + tap(454, 228);

TEST_F(MixerPage, AVirtualChannelRenamedOnTheKeyboardIsSaved) {
    run(name_of_row(6) + TYPE_WET);
    EXPECT_EQ(key_of(model(), "virtchan1", "name"), "wet");
}

TEST_F(MixerPage, RenamingCancelledWithExitKeepsTheName) {
    run(name_of_row(6) + "touch 456 176\nwait 1500\nuntouch\nwait 200\n" + key("Exit"));
    EXPECT_EQ(model(), shipped());
}

// Ch1 copied onto Ch2: Ch2 gets the throttle mixer, limit and template
// kind, and loses the aileron mixers it had.
TEST_F(MixerPage, AChannelCopiedInTheReorderListTakesMixersLimitAndKind) {
    run(tap(ORDER_ICON_X, ICON_Y) + COPY_TARGET_NEXT + COPY + OK);
    std::string saved = model();
    EXPECT_EQ(key_of(saved, "channel2", "template"), "simple");
    EXPECT_EQ(key_of(saved, "channel2", "safetysw"), "HOLD1");
    EXPECT_NE(saved.find("src=THR\ndest=Ch2"), std::string::npos) << saved;
    EXPECT_NE(saved.find("src=THR\ndest=Ch1"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("src=AIL\ndest=Ch2"), std::string::npos) << saved;
}

TEST_F(MixerPage, AChannelMovedDownSwapsWithItsNeighbour) {
    run(tap(ORDER_ICON_X, ICON_Y) + MOVE_DOWN + OK);
    std::string saved = model();
    EXPECT_EQ(key_of(saved, "channel1", "template"), "expo_dr");
    EXPECT_EQ(key_of(saved, "channel2", "safetysw"), "HOLD1");
    EXPECT_NE(saved.find("src=THR\ndest=Ch2"), std::string::npos) << saved;
    EXPECT_NE(saved.find("src=AIL\ndest=Ch1"), std::string::npos) << saved;
}

TEST_F(MixerPage, ReorderCancelledChangesNothing) {
    run(tap(ORDER_ICON_X, ICON_Y) + COPY_TARGET_NEXT + COPY + CANCEL);
    EXPECT_EQ(model(), shipped());
}

std::string model_with_mixers_on_ch1(int count) {
    std::string text = "name=Full\nmixermode=Advanced\ntype=plane\n[radio]\nprotocol=DSMX\n"
                       "num_channels=6\n\n[channel1]\ntemplate=complex\n";
    for (int i = 0; i < count; i++)
        text += "[mixer]\nsrc=THR\ndest=Ch1\nscalar=" + std::to_string(i) + "\n";
    return text;
}

// Ch1 copied onto Ch2 needs twice its mixers: 52 of them fill the 104
// slots exactly; with 53 the reorder is refused with a warning, and no
// mixer is lost.
TEST_F(MixerPage, ACopyThatNeedsMoreThanAllSlotsIsRefusedAndWarned) {
    for (int count : {52, 53}) {
        SCOPED_TRACE(count);
        TempDir own;
        TEST_CopyShippedConfig(own.path());
        std::ofstream(own.file("filesystem/zuve12/models/model1.ini"))
            << model_with_mixers_on_ch1(count);
        RunResult r = MIXER_Run(own, tap(ORDER_ICON_X, ICON_Y) + COPY_TARGET_NEXT + COPY + OK +
                                         "print texts\n");
        std::string saved = MIXER_Model(own);
        bool fits = count * 2 <= 104;
        EXPECT_EQ(r.out.find("104 mixers") != std::string::npos, !fits) << r.out;
        EXPECT_EQ(count_of(saved, "dest=Ch1"), (size_t)count);
        EXPECT_EQ(count_of(saved, "dest=Ch2"), fits ? (size_t)count : 0u);
    }
}

} // namespace
