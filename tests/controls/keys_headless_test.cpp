// The headless driver names keys as the firmware does.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "controls/inputs.h"
#include "support/files.h"

namespace {

TEST(KeysHeadless, EveryKeyNameIsAcceptedByTheDriver) {
    TempDir dir;
    dir.write("filesystem/zuve12/.keep", "");
    std::string script;
    for (unsigned key = 1; key <= BUT_LAST; key++) {
        std::string name = INPUT_ButtonName(key);
        script += "press " + name + "\nwait 20\nrelease " + name + "\nwait 20\n";
    }
    script += "hold TRIMLV+ 700\nhostkey shift+q\nhold trim_r- 50\n";
    RunResult r = TEST_RunHeadless(dir.path(), script, "--wav " + dir.file("out.wav"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST(KeysHeadless, UnknownKeyNameEndsTheRun) {
    TempDir dir;
    dir.write("filesystem/zuve12/.keep", "");
    for (const char *line : {"press None", "press TRIMLV", "hold Bogus 10"}) {
        RunResult r = TEST_RunHeadless(dir.path(), std::string("wait 10\n") + line + "\n");
        EXPECT_EQ(r.exit_code, 2) << line;
        EXPECT_NE(r.err.find("script line 2: unknown key"), std::string::npos) << r.err;
    }
}

// The 16-bit samples of the driver's WAV output.
std::vector<int16_t> wav_samples(const std::string &wav) {
    std::vector<int16_t> v(wav.size() > 44 ? (wav.size() - 44) / 2 : 0);
    if (!v.empty()) memcpy(v.data(), wav.data() + 44, v.size() * 2);
    return v;
}

// Zero crossings per second over samples [from, to): twice the pitch.
double pitch(const std::vector<int16_t> &s, size_t from, size_t to) {
    int crossings = 0;
    for (size_t i = from + 1; i < to && i < s.size(); i++)
        crossings += (s[i - 1] < 0) != (s[i] < 0);
    return crossings / 2.0 / ((double)(to - from) / 44100);
}

TEST(KeysHeadless, HeldTrimKeyMovesTheTrimAndSoundsTheTrimTone) {
    TempDir dir;
    TEST_CopyShippedConfig(dir.path());
    // The shipped first model trims the left vertical stick (throttle in
    // mode 2), which rests at -100 %.
    RunResult r = TEST_RunHeadless(dir.path(),
                                   "wait 1000\nprint channels\nhold TRIMLV+ 700\nwait 300\n"
                                   "print channels\n",
                                   "--wav " + dir.file("out.wav"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    size_t first = r.out.find("channels: "), second = r.out.find("channels: ", first + 1);
    ASSERT_NE(second, std::string::npos) << r.out;
    int before = atoi(r.out.c_str() + first + 10), after = atoi(r.out.c_str() + second + 10);
    EXPECT_GT(after, before);
    // The key went down one emulated second in: the step's tone follows at once.
    std::vector<int16_t> s = wav_samples(TEST_ReadFile(dir.file("out.wav")));
    ASSERT_GT(s.size(), 44100u * 3 / 2);
    size_t press = 44100;
    size_t sound = press;
    while (sound < press + 4410 && s[sound] == 0) sound++;
    ASSERT_LT(sound, press + 4410) << "no tone within 100 ms of the trim key";
    EXPECT_NEAR(pitch(s, sound, sound + 2205), 1300, 60);
}

} // namespace
