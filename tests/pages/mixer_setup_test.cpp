// The mixer set-up screen and curve editor through the emulator on the
// shipped configuration (model 1: Ch1 Simple from THR, Ch2...Ch4 Expo &
// dual rate, Ch6 Complex with three mixers): each case a script of edits,
// then the window's close with saving; the saved model file must hold
// what the screen showed on OK and nothing of it after Cancel.
#include <fstream>
#include <string>

#include "pages/mixer_script.h"

namespace {

// The list's template button of row r.
std::string setup_of_row(int r) {
    return tap(244, 56 + 24 * r);
}
constexpr int ROW_CH1 = 0, ROW_CH2 = 1, ROW_CH6 = 5, ROW_VIRT1 = 6;
// A selector at (x, y) of layout 64: its arrows and field.
std::string left(int x, int y, int times = 1) {
    return taps(x + 6, y + 8, times);
}
std::string right(int x, int y, int times = 1) {
    return taps(x + 88, y + 8, times);
}
std::string field(int x, int y) {
    return tap(x + 40, y + 8);
}
// The title row's template selector; the Simple layout's rows.
constexpr int KIND_X = 56, KIND_Y = 8, SIMPLE_X = 136, SRC_Y = 60, CURVE_Y = 100, SCALE_Y = 140,
              OFFSET_Y = 180;
// The Expo & dual rate columns; the Complex layout's count and page.
constexpr int SWITCH2_X = 296, EXPO_SRC_Y = 48, COUNT_X = 136, COUNT_Y = 40, PAGE_X = 296;
// The curve editor's selectors (at x 8) and graph.
constexpr int EDIT_X = 8, POINT_Y = 96, POINT_VALUE_Y = 136, POS_NEG_Y = 56;

class MixerSetup : public MixerScript {};

TEST_F(MixerSetup, SimpleScaleAndOffsetAreSavedOnOk) {
    run(setup_of_row(ROW_CH1) + left(SIMPLE_X, SCALE_Y, 2) + right(SIMPLE_X, OFFSET_Y, 3) + OK);
    std::string ch1 = section_of(model(), "channel1");
    EXPECT_NE(ch1.find("src=THR\ndest=Ch1\nscalar=98\noffset=3"), std::string::npos) << ch1;
}

// Whatever was edited, on the set-up screen or through its curve editor,
// Cancel leaves the model as it was.
TEST_F(MixerSetup, CancelLeavesTheModelAsItWas) {
    const std::string edits[] = {
        setup_of_row(ROW_CH1) + left(SIMPLE_X, SCALE_Y, 2) + CANCEL,
        setup_of_row(ROW_CH1) + left(KIND_X, KIND_Y) + CANCEL,
        setup_of_row(ROW_CH1) + right(SIMPLE_X, CURVE_Y, 10) + field(SIMPLE_X, CURVE_Y) +
            tap(400, 80) + OK + CANCEL,
        setup_of_row(ROW_CH2) + tap(240, 80) + right(192, 96, 2) + CANCEL,
        setup_of_row(ROW_CH6) + right(COUNT_X, COUNT_Y) + CANCEL,
    };
    for (const std::string &script : edits) {
        TempDir own;
        TEST_CopyShippedConfig(own.path());
        MIXER_Run(own, script);
        EXPECT_EQ(MIXER_Model(own), MIXER_ShippedModel()) << script;
    }
}

TEST_F(MixerSetup, TemplateNoneDropsTheChannelsMixers) {
    run(setup_of_row(ROW_CH1) + left(KIND_X, KIND_Y) + OK);
    std::string saved = model();
    EXPECT_EQ(saved.find("dest=Ch1"), std::string::npos) << saved;
    EXPECT_EQ(key_of(saved, "channel1", "template"), "");
    EXPECT_NE(saved.find("src=AIL\ndest=Ch2"), std::string::npos); // the others stay
}

// A new Expo & dual rate channel with only its second switch set keeps
// both the high and the low rate.
TEST_F(MixerSetup, ExpoWithOnlyTheSecondSwitchKeepsTheLowRate) {
    run(setup_of_row(ROW_VIRT1) + right(KIND_X, KIND_Y, 2) + right(84, EXPO_SRC_Y) +
        right(SWITCH2_X, EXPO_SRC_Y) + OK);
    std::string saved = model();
    EXPECT_EQ(key_of(saved, "virtchan1", "template"), "expo_dr");
    EXPECT_EQ(count_of(saved, "dest=Virt1"), 2u) << saved;
    EXPECT_EQ(count_of(saved, "dest=Virt1\nswitch="), 1u) << saved;
}

TEST_F(MixerSetup, ComplexGainsAMixerFromTheCount) {
    run(setup_of_row(ROW_CH6) + right(COUNT_X, COUNT_Y) + OK);
    EXPECT_EQ(count_of(model(), "dest=Ch6"), 4u) << model();
}

// "Mixers" stops at the mixer shown: on page 3 it cannot go below 3.
TEST_F(MixerSetup, TheCountStaysAtLeastTheCurrentPage) {
    run(setup_of_row(ROW_CH6) + right(PAGE_X, COUNT_Y, 2) + left(COUNT_X, COUNT_Y, 2) + OK);
    EXPECT_EQ(count_of(model(), "dest=Ch6"), 3u) << model();
}

// Insert in the mixer reorder list puts a new mixer (scale 0) first.
TEST_F(MixerSetup, ComplexReorderInsertAddsANewMixer) {
    run(setup_of_row(ROW_CH6) + field(PAGE_X, COUNT_Y) + tap(136, 148) + OK + OK);
    std::string ch6 = section_of(model(), "channel6");
    EXPECT_EQ(count_of(ch6, "dest=Ch6"), 4u) << ch6;
    EXPECT_NE(ch6.find("[mixer]\nsrc=AIL\ndest=Ch6\nscalar=0\n"), std::string::npos) << ch6;
}

// Every point curve, its first point and its last (reached through the
// inverted source, which mirrors the input): the throttle stick rests at
// its low end, so channel 1 shows the edited point's value.
TEST_F(MixerSetup, EveryPointCurveEditsItsFirstAndLastPoint) {
    for (int type = 9; type <= 14; type++) {
        int points = 2 * type - 15;
        for (bool last : {false, true}) {
            SCOPED_TRACE("type " + std::to_string(type) + (last ? " last" : " first"));
            TempDir own;
            TEST_CopyShippedConfig(own.path());
            std::string script = setup_of_row(ROW_CH1) + (last ? field(SIMPLE_X, SRC_Y) : "") +
                                 right(SIMPLE_X, CURVE_Y, type) + field(SIMPLE_X, CURVE_Y) +
                                 (last ? right(EDIT_X, POINT_Y, points - 1) : "") +
                                 right(EDIT_X, POINT_VALUE_Y, 3) + OK + OK + "print channels\n";
            RunResult r = MIXER_Run(own, script);
            EXPECT_NE(r.out.find("channels: 300 "), std::string::npos) << r.out;
        }
    }
}

// Every point of every point curve, chosen with "Point" and raised by 3:
// the saved curve holds 3 there and 0 everywhere else.
TEST_F(MixerSetup, EveryPointOfEveryPointCurveIsEditedAndSaved) {
    for (int type = 9; type <= 14; type++) {
        int points = 2 * type - 15;
        for (int k = 0; k < points; k++) {
            SCOPED_TRACE("type " + std::to_string(type) + " point " + std::to_string(k + 1));
            TempDir own;
            TEST_CopyShippedConfig(own.path());
            MIXER_Run(own, setup_of_row(ROW_CH1) + right(SIMPLE_X, CURVE_Y, type) +
                               field(SIMPLE_X, CURVE_Y) + right(EDIT_X, POINT_Y, k) +
                               right(EDIT_X, POINT_VALUE_Y, 3) + OK + OK);
            std::string expected;
            for (int i = 0; i < points; i++)
                expected += (i ? "," : "") + std::string(i == k ? "3" : "0");
            EXPECT_EQ(key_of(MIXER_Model(own), "channel1", "points"), expected);
        }
    }
}

// Touched below the axis, a deadband stays within its 0...25.5 %.
TEST_F(MixerSetup, ADeadbandTouchedBelowTheAxisIsZero) {
    run(setup_of_row(ROW_CH1) + right(SIMPLE_X, CURVE_Y, 8) + field(SIMPLE_X, CURVE_Y) +
        right(EDIT_X, POS_NEG_Y) + tap(300, 240) + OK + OK);
    std::string ch1 = section_of(model(), "channel1");
    EXPECT_NE(ch1.find("curvetype=deadband\npoints=0,0"), std::string::npos) << ch1;
}

TEST_F(MixerSetup, ADeadbandTouchedAboveTheAxisTakesItsHeight) {
    run(setup_of_row(ROW_CH1) + right(SIMPLE_X, CURVE_Y, 8) + field(SIMPLE_X, CURVE_Y) +
        right(EDIT_X, POS_NEG_Y) + tap(300, 100) + OK + OK);
    std::string ch1 = section_of(model(), "channel1");
    EXPECT_EQ(key_of(model(), "channel1", "curvetype"), "deadband");
    EXPECT_EQ(ch1.find("points=0,0"), std::string::npos) << ch1;
}

// Ch1 holds 100 of the 104 slots: ten mixers on Ch6 do not fit. The
// refusal is shown and the channel keeps its kind and its one mixer.
TEST_F(MixerSetup, MixersThatDoNotFitAreRefusedAndWarned) {
    std::string text = "name=Full\nmixermode=Advanced\ntype=plane\n[radio]\nprotocol=DSMX\n"
                       "num_channels=6\n\n[channel1]\ntemplate=complex\n";
    for (int i = 0; i < 100; i++) text += "[mixer]\nsrc=THR\ndest=Ch1\n";
    text += "\n[channel6]\ntemplate=complex\n[mixer]\nsrc=AIL\ndest=Ch6\n";
    std::ofstream(dir.file("filesystem/zuve12/models/model1.ini")) << text;
    RunResult r = run(setup_of_row(ROW_CH6) + right(COUNT_X, COUNT_Y, 9) + OK + "print texts\n");
    EXPECT_NE(r.out.find("do not fit"), std::string::npos) << r.out;
    std::string saved = model();
    EXPECT_EQ(count_of(saved, "dest=Ch6"), 1u) << saved;
    EXPECT_EQ(key_of(saved, "channel6", "template"), "complex");
    EXPECT_EQ(count_of(saved, "dest=Ch1"), 100u);
}

// A touch on the graph opens the curve editor of its mixer.
TEST_F(MixerSetup, AGraphTouchOpensTheCurveEditor) {
    RunResult r = run(setup_of_row(ROW_CH2) + tap(130, 200) + "print texts\n");
    EXPECT_NE(r.out.find("\"Pos/Neg\""), std::string::npos) << r.out;
}

// The low rate's graph lies where the editor's graph comes: a finger held
// on it opens the editor only once lifted, and sets nothing there.
TEST_F(MixerSetup, AHeldGraphTouchOpensTheEditorOnlyOnceLifted) {
    RunResult r = run(setup_of_row(ROW_CH2) + tap(344, 80) +
                      "touch 340 200\nwait 1000\nuntouch\nwait 300\nprint texts\n" + OK + OK);
    EXPECT_NE(r.out.find("\"Pos/Neg\""), std::string::npos) << r.out;
    EXPECT_EQ(model(), MIXER_ShippedModel());
}

} // namespace
