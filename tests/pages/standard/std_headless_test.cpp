// The shipped standard helicopter end to end in the emulator: loaded from
// its template, edited on the standard pages, saved, and read back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"

namespace {

std::string tap(int x, int y) {
    return "touch " + std::to_string(x) + " " + std::to_string(y) +
           "\nwait 100\nuntouch\nwait 300\n";
}

// Model setup from the main page; its file row's third operation loads the
// second template, the standard helicopter; the type row steps back to
// Helicopter, and the mixer row on to Standard; the exit icon then opens
// the standard model menu.
const std::string TO_MODEL_MENU = "wait 4000\n" + tap(240, 100) +
                                  "press Right\nwait 100\nrelease Right\nwait 300\n" +
                                  tap(336, 68) + tap(336, 68) + tap(280, 68) + tap(180, 65) +
                                  tap(420, 16) + tap(224, 128) + tap(336, 88) + tap(16, 16);

std::string open_icon(int i) {
    return tap(92 + 60 * (i % 5) + 24, 40 + 59 * (i / 5) + 23);
}
const std::string BACK = tap(16, 16);

using Channels = std::vector<int>;

std::vector<Channels> channel_prints(const std::string &out) {
    std::vector<Channels> prints;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("channels:", 0) != 0) continue;
        std::istringstream values(line.substr(9));
        Channels c;
        for (int v; values >> v;) c.push_back(v);
        prints.push_back(c);
    }
    return prints;
}

std::string section(const std::string &file, const std::string &name) {
    size_t at = file.find("[" + name + "]\n");
    if (at == std::string::npos) return "";
    size_t end = file.find("\n[", at + 1);
    return file.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

struct Edit {
    const char *what;
    std::string script;            // from the model menu, back to it
    std::vector<unsigned> changed; // output channels (from 0) that move
};

TEST(StdHelicopter, EachPageEditMovesItsChannelsAndTheSavedModelFliesTheSame) {
    TempDir dir;
    TEST_CopyShippedConfig(dir.path());
    // Sticks at rest: throttle low, so the collective sits at its low end.
    const std::vector<Edit> edits = {
        // The hold switch on: the throttle to its hold position, one step
        // up; the collective to the hold curve.
        {"throttle hold", "hostkey m\n" + open_icon(11) + tap(350, 144) + BACK, {0, 1, 2, 5}},
        {"hold switch off", "hostkey m\n", {0, 1, 2, 5}},
        {"pitch curve L", open_icon(7) + tap(156, 91) + BACK, {1, 2, 5}},
        {"gyro gain", open_icon(8) + tap(320, 114) + BACK, {4}},
        {"swash pitch mix", open_icon(4) + tap(238, 154) + BACK, {1, 2, 5}},
        {"reverse Ch6", open_icon(1) + tap(350, 184) + BACK, {5}},
    };
    std::string script = TO_MODEL_MENU + "print channels\n";
    for (const Edit &e : edits) script += e.script + "wait 100\nprint channels\n";
    RunResult r = TEST_RunHeadless(dir.path(), script + "close save\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<Channels> prints = channel_prints(r.out);
    ASSERT_EQ(prints.size(), edits.size() + 1);
    for (size_t i = 0; i < edits.size(); i++) {
        SCOPED_TRACE(edits[i].what);
        for (unsigned ch = 0; ch < 7; ch++) {
            bool expected = std::find(edits[i].changed.begin(), edits[i].changed.end(), ch) !=
                            edits[i].changed.end();
            EXPECT_EQ(prints[i + 1][ch] != prints[i][ch], expected) << "Ch" << ch + 1;
        }
    }
    EXPECT_EQ(prints[2][0], prints[0][0]); // hold off: the throttle as before
    EXPECT_EQ(prints[6][5], -prints[5][5]);

    std::string model = TEST_ReadFile(dir.file("filesystem/zuve12/models/model1.ini"));
    // A helicopter: the type line is left out.
    EXPECT_NE(model.find("mixermode=Standard\n[radio]"), std::string::npos);
    EXPECT_NE(section(model, "channel1").find("safetyval=-99"), std::string::npos) << model;
    EXPECT_NE(section(model, "channel6").find("reverse=1"), std::string::npos) << model;
    EXPECT_NE(model.find("scalar=52"), std::string::npos) << model;

    // Read again, the model gives the same outputs; on the advanced mixer
    // (the Mixer GUI row stepped back) still the same helicopter. The
    // start-up safety check wants the throttle at its hold value: the hold
    // switch goes on until its dialog closes, then off again.
    RunResult again = TEST_RunHeadless(
        dir.path(), "wait 4000\nhostkey m\nwait 500\nhostkey m\nwait 100\nprint channels\n" +
                        tap(240, 100) + open_icon(0) + tap(224, 88) +
                        "wait 100\nprint channels\nclose save\n");
    ASSERT_EQ(again.exit_code, 0) << again.err;
    std::vector<Channels> read_back = channel_prints(again.out);
    ASSERT_EQ(read_back.size(), 2u);
    EXPECT_EQ(read_back[0], prints.back());
    EXPECT_EQ(read_back[1], prints.back());
    EXPECT_NE(
        TEST_ReadFile(dir.file("filesystem/zuve12/models/model1.ini")).find("mixermode=Advanced\n"),
        std::string::npos);
}

} // namespace
