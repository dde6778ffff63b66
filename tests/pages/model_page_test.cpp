// Model setup through the emulator on the shipped configuration: each case
// a script of edits on page 2 and its list screen, then the window's close
// with saving; the saved files must hold what was set.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"

namespace {

// After the Welcome page: the model picture opens the model menu, whose
// second page is Model setup.
const char OPEN_PAGE[] = "wait 4000\n"
                         "touch 240 100\nwait 100\nuntouch\nwait 300\n"
                         "press Right\nwait 100\nrelease Right\nwait 300\n";

std::string tap(int x, int y) {
    return "touch " + std::to_string(x) + " " + std::to_string(y) +
           "\nwait 100\nuntouch\nwait 300\n";
}
// The rows' controls: the value field (a press), the arrows (a step).
constexpr int FIELD_X = 280, RIGHT_ARROW_X = 336;
constexpr int ROW_FILE = 68, ROW_MIXER = 88, ROW_NAME = 108, ROW_PPM = 152, ROW_PROTOCOL = 172;
// The list screen.
constexpr int LIST_X = 180, LIST_ROW0_Y = 48, LIST_ROW_H = 17, ACTION_X = 420, ACTION_Y = 16;
std::string list_entry(int i) {
    return tap(LIST_X, LIST_ROW0_Y + LIST_ROW_H * i);
}
std::string file_op(int steps) {
    std::string s;
    for (int i = 0; i < steps; i++) s += tap(RIGHT_ARROW_X, ROW_FILE);
    return s + tap(FIELD_X, ROW_FILE);
}

std::string key_of(const std::string &file, const std::string &section, const std::string &key) {
    std::istringstream in(file);
    std::string line, current;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            current = line.substr(1, line.size() - 2);
            continue;
        }
        if (current == section && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return "";
}

class ModelPage : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override { TEST_CopyShippedConfig(dir.path()); }
    RunResult run(const std::string &script) {
        RunResult r =
            TEST_RunHeadless(dir.path(), std::string(OPEN_PAGE) + script + "close save\n");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r;
    }
    std::string file(const std::string &name) const {
        return TEST_ReadFile(dir.file("filesystem/zuve12/" + name));
    }
    bool exists(const std::string &name) const {
        return std::filesystem::exists(dir.file("filesystem/zuve12/" + name));
    }
    static std::string shipped(const std::string &name) {
        return TEST_ReadFile(std::string(ZUVE_SOURCE_DIR) + "/filesystem/zuve12/" + name);
    }
};

TEST_F(ModelPage, TheNameTypedOnTheKeyboardIsSaved) {
    // DEL held clears the text; then w, e, t and DONE.
    run(tap(FIELD_X, ROW_NAME) + "touch 456 176\nwait 1500\nuntouch\nwait 200\n" + tap(127, 72) +
        tap(159, 72) + tap(223, 72) + tap(454, 228));
    EXPECT_EQ(key_of(file("models/model1.ini"), "", "name"), "wet");
}

// The shipped Trainer flies DSMX (throttle first); the next protocol of the
// table puts aileron first: throttle's mixers, safety and template go from
// Ch1 to Ch3, aileron's from Ch2 to Ch1, elevator's from Ch3 to Ch2.
TEST_F(ModelPage, AnotherProtocolMovesTheChannelsToItsOrder) {
    std::string before = file("models/model1.ini");
    ASSERT_EQ(key_of(before, "mixer", "dest"), "Ch1"); // the first mixer is the throttle's
    run(tap(RIGHT_ARROW_X, ROW_PROTOCOL));
    std::string after = file("models/model1.ini");
    EXPECT_EQ(key_of(after, "radio", "protocol"), "J6Pro");
    EXPECT_EQ(key_of(after, "channel3", "safetysw"), "HOLD1");
    EXPECT_EQ(key_of(after, "channel1", "safetysw"), "");
    EXPECT_EQ(key_of(after, "channel1", "template"), "expo_dr");
    EXPECT_NE(after.find("[channel3]\nsafetysw=HOLD1"), std::string::npos);
    EXPECT_NE(after.find("src=THR\ndest=Ch3"), std::string::npos);
    EXPECT_NE(after.find("src=AIL\ndest=Ch1"), std::string::npos);
    EXPECT_NE(after.find("src=ELE\ndest=Ch2"), std::string::npos);
    EXPECT_EQ(key_of(after, "protocol_opts", "Telemetry"), ""); // the old protocol's options go
}

TEST_F(ModelPage, CopyToTheFreeSlotMakesTheCopyTheCurrentModel) {
    run(file_op(1) + list_entry(4) + tap(ACTION_X, ACTION_Y));
    EXPECT_EQ(key_of(file("models/model5.ini"), "", "name"), "Trainer");
    EXPECT_EQ(key_of(file("tx.ini"), "", "current_model"), "5");
    EXPECT_EQ(file("models/model1.ini"), shipped("models/model1.ini"));
}

TEST_F(ModelPage, CopyToWithNoEntryChosenDoesNothing) {
    run(file_op(1) + tap(ACTION_X, ACTION_Y));
    EXPECT_FALSE(exists("models/model5.ini"));
    EXPECT_EQ(file("tx.ini"), shipped("tx.ini"));
}

// Glider's slot is a folder: the copy cannot be written, is reported and
// the model stays where it was.
TEST_F(ModelPage, ACopyThatCannotBeWrittenKeepsTheModelWhereItWas) {
    std::filesystem::remove(dir.file("filesystem/zuve12/models/model2.ini"));
    std::filesystem::create_directory(dir.file("filesystem/zuve12/models/model2.ini"));
    RunResult r = TEST_RunHeadless(dir.path(), std::string(OPEN_PAGE) + file_op(1) + list_entry(1) +
                                                   tap(ACTION_X, ACTION_Y) + "close save\n");
    EXPECT_NE(r.err.find("models/model2.ini"), std::string::npos) << r.err;
    EXPECT_EQ(file("tx.ini"), shipped("tx.ini"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("filesystem/zuve12/models/model2.ini")));
}

TEST_F(ModelPage, LoadingAModelFromTheListMakesItCurrent) {
    run(file_op(0) + list_entry(2) + tap(ACTION_X, ACTION_Y));
    EXPECT_EQ(key_of(file("tx.ini"), "", "current_model"), "3");
    EXPECT_EQ(file("models/model3.ini"), shipped("models/model3.ini"));
}

TEST_F(ModelPage, CancelLeavesEverythingAsItWas) {
    run(file_op(0) + list_entry(2) + tap(320, 16));
    EXPECT_EQ(file("tx.ini"), shipped("tx.ini"));
}

TEST_F(ModelPage, ResetGivesTheDefaultModelUnderTheSlotsName) {
    run(file_op(3));
    std::string saved = file("models/model1.ini");
    EXPECT_EQ(key_of(saved, "", "name"), "Model1");
    EXPECT_EQ(key_of(saved, "radio", "protocol"),
              key_of(file("models/default.ini"), "radio", "protocol"));
}

TEST_F(ModelPage, ATemplateReplacesTheMixers) {
    run(file_op(2) + list_entry(0) +
        tap(ACTION_X, ACTION_Y)); // the first template by file name: heli.ini
    std::string saved = file("models/model1.ini");
    EXPECT_NE(saved.find("[virtchan3]\nname=Pitch"), std::string::npos);
    EXPECT_EQ(key_of(saved, "", "name"), "Trainer");
    // The template is in the automatic order and the Trainer flies DSMX
    // (throttle first): the throttle's fail-safe and safety are on Ch1, and
    // the Trainer's own throttle fail-safe did not move to the elevator.
    EXPECT_EQ(key_of(saved, "channel1", "failsafe"), "-100");
    EXPECT_EQ(key_of(saved, "channel1", "safetysw"), "HOLD1");
    EXPECT_EQ(key_of(saved, "channel3", "failsafe"), "");
}

// A template that cannot be read (here a directory named like one, listed
// first) changes nothing and says so once the list has gone.
TEST_F(ModelPage, ATemplateThatCannotBeReadIsReported) {
    std::filesystem::create_directory(dir.file("filesystem/zuve12/template/aaa.ini"));
    RunResult r =
        run(file_op(2) + list_entry(0) + tap(ACTION_X, ACTION_Y) + "wait 500\n" + "print texts\n");
    EXPECT_NE(r.out.find("The template could not be read."), std::string::npos) << r.out;
    EXPECT_EQ(file("models/model1.ini"), shipped("models/model1.ini"));
}

// The shipped helicopter follows the standard pattern: right after start-up
// it switches to the standard mixer, keeping each role's switch.
TEST_F(ModelPage, TheShippedHelicopterSwitchesToTheStandardMixer) {
    dir.write("filesystem/zuve12/tx.ini", "current_model=3\n");
    run(tap(RIGHT_ARROW_X, ROW_MIXER));
    std::string saved = file("models/model3.ini");
    EXPECT_EQ(key_of(saved, "", "mixermode"), "Standard");
    EXPECT_NE(saved.find("dest=Ch4\nswitch=RUD DR1"), std::string::npos);
    EXPECT_NE(saved.find("dest=Ch5\nswitch=MIX1"), std::string::npos);
    EXPECT_NE(saved.find("dest=Virt3\nswitch=!HOLD0"), std::string::npos);
}

// Every string the run drew after the script, by `print texts`.
std::vector<std::string> drawn_texts(const std::string &out) {
    std::vector<std::string> texts;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        size_t open = line.find('"');
        if (line.rfind("text ", 0) == 0 && open != std::string::npos)
            texts.push_back(line.substr(open + 1, line.size() - open - 2));
    }
    return texts;
}

bool valid_utf8(const std::string &s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; k++)
            if (((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// A name too wide for its field is cut by whole characters, on the name
// button and in the model list alike, and never runs out of the list.
TEST_F(ModelPage, ALongNameIsCutToItsFieldByWholeCharacters) {
    struct Case {
        const char *name, *drawn_in_list, *drawn_on_button;
    } cases[] = {
        {"WWWWWWWWWWWWWWWWWWWWWWW", "1: WWWWWWWWWWWW..", "WWWWWWW.."},
        {"\u0416\u0416\u0416\u0416\u0416\u0416\u0416\u0416\u0416\u0416\u0416",
         "1: \u0416\u0416\u0416\u0416\u0416\u0416\u0416\u0416\u0416\u0416\u0416",
         "\u0416\u0416\u0416\u0416\u0416\u0416.."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string model = shipped("models/model1.ini");
        model.replace(0, model.find('\n'), std::string("name=") + c.name);
        dir.write("filesystem/zuve12/models/model1.ini", model);
        RunResult r = run("print texts\n" + file_op(0) + "print texts\n");
        std::vector<std::string> texts = drawn_texts(r.out);
        for (const std::string &t : texts) EXPECT_TRUE(valid_utf8(t)) << t;
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.drawn_on_button), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.drawn_in_list), texts.end());
    }
}

// Choosing Extend reads the trainer's channels at once, without a visit to
// the PPM input set-up first.
TEST_F(ModelPage, ExtendReadsTheTrainerAtOnce) {
    dir.write("filesystem/zuve12/models/model1.ini",
              "name=T\n[radio]\nprotocol=None\nnum_channels=4\n"
              "[channel1]\ntemplate=simple\n[mixer]\nsrc=PPM1\ndest=Ch1\n");
    RunResult r = run(tap(RIGHT_ARROW_X, ROW_PPM) + tap(RIGHT_ARROW_X, ROW_PPM) +
                      tap(RIGHT_ARROW_X, ROW_PPM) + "trainer 1700\nwait 50\nprint channels\n");
    std::istringstream out(r.out.substr(r.out.rfind("channels:") + 9));
    int ch1 = 0;
    out >> ch1;
    EXPECT_EQ(ch1, 5000); // 200 us over the centre of 1500, 400 us to full travel
    EXPECT_EQ(key_of(file("models/model1.ini"), "ppm-in", "mode"), "extend");
}

// The standard helicopter template makes the airplane a helicopter on the
// standard mixer (the mixer selector offers Standard to helicopters only).
TEST_F(ModelPage, TheStandardHelicopterTemplateGivesAStandardHelicopter) {
    run(file_op(2) + list_entry(1) + tap(ACTION_X, ACTION_Y)); // heli_std.ini
    std::string saved = file("models/model1.ini");
    EXPECT_EQ(key_of(saved, "", "mixermode"), "Standard");
    EXPECT_EQ(key_of(saved, "", "type"), ""); // a helicopter's type is not written
}

// The header follows the mixer GUI: back on the advanced mixer the header's
// next-page arrow is there again and leads to the next page of the menu.
TEST_F(ModelPage, TheHeaderFollowsTheMixerGui) {
    RunResult r = run(file_op(2) + list_entry(1) + tap(ACTION_X, ACTION_Y) + // heli_std.ini
                      tap(224, ROW_MIXER) + "print channels\n" + tap(462, 16) + "print texts\n");
    std::vector<std::string> after = drawn_texts(r.out.substr(r.out.rfind("channels:")));
    EXPECT_NE(std::find(after.begin(), after.end(), "Timers"), after.end());
}

// The trainer port through the driver: (mode, switch, pulses) -> channels.
struct TrainerCase {
    const char *what;
    const char *ppm_section;
    const char *script;
    std::vector<int> first_channels;
};

class Trainer : public ::testing::TestWithParam<TrainerCase> {};

TEST_P(Trainer, ChannelsFollowTheTrainerWhileItsSwitchIsOn) {
    TempDir dir;
    const TrainerCase &c = GetParam();
    dir.write("filesystem/zuve12/models/model1.ini",
              std::string("name=T\n[radio]\nprotocol=None\nnum_channels=4\n"
                          "[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n"
                          "[channel2]\ntemplate=simple\n[mixer]\nsrc=ELE\ndest=Ch2\n"
                          "[channel3]\ntemplate=simple\n[mixer]\nsrc=PPM1\ndest=Ch3\n") +
                  c.ppm_section);
    RunResult r = TEST_RunHeadless(dir.path(), std::string("wait 300\n") + c.script +
                                                   "wait 50\nprint channels\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::istringstream out(r.out.substr(r.out.rfind("channels:") + 9));
    for (size_t i = 0; i < c.first_channels.size(); i++) {
        int v;
        out >> v;
        EXPECT_EQ(v, c.first_channels[i]) << c.what << ", channel " << i + 1;
    }
}

const char CHANNEL_MODE[] =
    "[ppm-in]\nmode=channel\nswitch=TRN1\ncenterpw=1500\ndeltapw=500\nmap1=Ch1\nmap2=Ch2\n";
const char STICK_MODE[] =
    "[ppm-in]\nmode=stick\nswitch=TRN1\ncenterpw=1500\ndeltapw=500\nmap1=AIL\nmap2=ELE\n";
const char EXTEND_MODE[] = "[ppm-in]\nmode=extend\nnum_channels=2\ncenterpw=1500\ndeltapw=500\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Trainer,
    ::testing::Values(
        TrainerCase{"channel mode, switch on",
                    CHANNEL_MODE,
                    "hostkey ,\ntrainer 2000 1250\n",
                    {10000, -5000}},
        TrainerCase{"channel mode, switch off", CHANNEL_MODE, "trainer 2000 1250\n", {0, 0}},
        TrainerCase{"channel mode, frame lost",
                    CHANNEL_MODE,
                    "hostkey ,\ntrainer 2000 1250\ntrainer off\n",
                    {0, 0}},
        TrainerCase{
            "stick mode, switch on", STICK_MODE, "hostkey ,\ntrainer 1750 1000\n", {5000, -10000}},
        TrainerCase{"stick mode, switch off", STICK_MODE, "trainer 1750 1000\n", {0, 0}},
        TrainerCase{"extend mode: PPM1 is a source", EXTEND_MODE, "trainer 1600\n", {0, 0, 2000}}));

} // namespace
