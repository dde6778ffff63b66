// What a new user meets in the first minutes, end to end: each case a copy
// of the shipped configuration (changed as the case needs), a script for
// the headless emulator, and what the run must show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/files.h"

namespace {

namespace fs = std::filesystem;

struct FirstRun {
    const char *name;
    void (*prepare)(const TempDir &dir); // after the shipped configuration was copied
    const char *script;
    const char *options;
    void (*check)(const TempDir &dir, const RunResult &r);
};

const std::string CONFIG = "filesystem/zuve12/";

void shipped(const TempDir &) {}

void no_configuration(const TempDir &dir) {
    fs::remove_all(dir.file("filesystem"));
}

// The values of the nth "print inputs" line, input 1 first.
std::vector<long> inputs_of(const std::string &out, int nth = 0) {
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("inputs:", 0) != 0 || nth-- > 0) continue;
        std::istringstream words(line.substr(7));
        std::vector<long> v;
        long x;
        while (words >> x) v.push_back(x);
        return v;
    }
    return {};
}

// The USB screen holds nothing of the user's: whatever the way out, nothing
// is written, and standard error names the directory looked for once.
void usb_screen_writes_nothing(const TempDir &dir, const RunResult &r) {
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, dir.path() + "/filesystem/zuve12: no configuration directory (No such file "
                                  "or directory); showing the USB screen\n");
    EXPECT_EQ(TEST_ListDir(dir.path()),
              (std::vector<std::string>{"script.txt", "stderr.txt", "stdout.txt"}));
}

// Taps too short for a 100 ms look still leave the Welcome page: the main
// page's date box is drawn after it (the texts before and after the
// "print channels" between them).
void welcome_left(const TempDir &, const RunResult &r) {
    EXPECT_EQ(r.exit_code, 0) << r.err;
    size_t between = r.out.find("channels:");
    ASSERT_NE(between, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\"2026-01-01\""), r.out.find("\"2026-01-01\"", between)) << "no welcome";
    EXPECT_NE(r.out.find("\"2026-01-01\"", between), std::string::npos) << "still welcome";
}

// A warning of start-up waits for the main page and shows there.
void startup_warning_shown(const TempDir &, const RunResult &r) {
    EXPECT_EQ(r.exit_code, 0) << r.err;
    size_t between = r.out.find("channels:");
    ASSERT_NE(between, std::string::npos) << r.out;
    EXPECT_GT(r.out.find("\"File Error\""), between) << "shown on the Welcome page";
    EXPECT_NE(r.out.find("\"File Error\"", between), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("models/model1.ini", between), std::string::npos) << r.out;
}

// The Welcome page lasts 3.5 s.
constexpr const char *WELCOME_THEN_MAIN = "wait 2000\nprint texts\nprint channels\nwait 2500\n"
                                          "print texts\n";

// A PPM model asking for 16 channels: the protocol sends what its options
// (given or its defaults) make room for, 11, and a save after an edit (a
// trim step) keeps the model's own count.
constexpr const char *PPM_MODEL = "name=P\n[radio]\nprotocol=PPM\nnum_channels=16\n"
                                  "[trim1]\nsrc=LEFT_V\npos=TRIMLV+\nneg=TRIMLV-\n";
constexpr const char *PPM_EDITED = "wait 5000\nprint ppm\nhold TRIMLV+ 50\nwait 200\npower\n";

void ppm_count_kept(const TempDir &dir, const RunResult &r) {
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "ppm: 1100 1100 1100 1100 1100 1100 1100 1100 1100 1100 1100\n");
    std::string saved = TEST_ReadFile(dir.file(CONFIG + "models/model1.ini"));
    EXPECT_NE(saved.find("\nnum_channels=16\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nvalue=1,0,0,0,0,0\n"), std::string::npos) << "the edit was not saved";
}

const FirstRun cases[] = {
    {"ppm_model_without_options_keeps_its_channel_count",
     [](const TempDir &dir) { dir.write(CONFIG + "models/model1.ini", PPM_MODEL); }, PPM_EDITED, "",
     ppm_count_kept},
    {"ppm_model_with_options_keeps_its_channel_count",
     [](const TempDir &dir) {
         dir.write(CONFIG + "models/model1.ini",
                   std::string(PPM_MODEL) + "[protocol_opts]\nCenter PW=1100\nDelta PW=400\n"
                                            "Notch PW=400\nFrame Size=22500\n");
     },
     PPM_EDITED, "", ppm_count_kept},
    {"startup_warning_of_a_garbage_model",
     [](const TempDir &dir) {
         std::string garbage;
         for (int i = 0; i < 2048; i++) garbage += (char)((i * 7919 + 13) % 251);
         dir.write(CONFIG + "models/model1.ini", garbage);
     },
     WELCOME_THEN_MAIN, "", startup_warning_shown},
    {"startup_warning_of_a_model_that_is_a_folder",
     [](const TempDir &dir) {
         fs::remove(dir.file(CONFIG + "models/model1.ini"));
         fs::create_directories(dir.file(CONFIG + "models/model1.ini/inside"));
     },
     WELCOME_THEN_MAIN, "", startup_warning_shown},
    {"usb_screen_close_save", no_configuration, "wait 300\nclose save\n", "",
     usb_screen_writes_nothing},
    {"usb_screen_close_exit", no_configuration, "wait 300\nclose exit\n", "",
     usb_screen_writes_nothing},
    {"usb_screen_power", no_configuration, "wait 300\npower\n", "", usb_screen_writes_nothing},
    {"welcome_tap_50ms", shipped,
     "wait 500\nprint texts\nprint channels\ntouch 240 136\nwait 50\nuntouch\nwait 300\nprint "
     "texts\n",
     "", welcome_left},
    {"welcome_tap_1ms", shipped,
     "wait 500\nprint texts\nprint channels\ntouch 240 136\nwait 1\nuntouch\nwait 300\nprint "
     "texts\n",
     "", welcome_left},
    // Before the first pass the sticks used to read their power-on -100 %.
    {"first_values_are_the_rest_positions", shipped, "wait 50\nprint inputs\n", "",
     [](const TempDir &, const RunResult &r) {
         std::vector<long> in = inputs_of(r.out);
         ASSERT_EQ(in.size(), 31u) << r.out << r.err;
         // Stick mode 2: the throttle (left vertical, input 2) rests low.
         EXPECT_EQ((std::vector<long>(in.begin(), in.begin() + 10)),
                   (std::vector<long>{0, -10000, 0, 0, 0, 0, 0, 0, 0, 0}));
     }},
    {"wait_with_two_times", shipped, "wait 100 200\n", "",
     [](const TempDir &, const RunResult &r) {
         EXPECT_EQ(r.exit_code, 2);
         EXPECT_EQ(r.err, "script line 1: wait takes one time in ms: wait MS: wait 100 200\n");
     }},
    {"trainer_without_pulses", shipped, "trainer\n", "",
     [](const TempDir &, const RunResult &r) {
         EXPECT_EQ(r.exit_code, 2);
         EXPECT_EQ(r.err,
                   "script line 1: trainer takes 1 to 8 pulse widths in microseconds, or off: "
                   "trainer US...: trainer\n");
     }},
    {"unknown_key_lists_the_keys", shipped, "wait 10\nhold Enterr 100\n", "",
     [](const TempDir &, const RunResult &r) {
         EXPECT_EQ(r.exit_code, 2);
         EXPECT_EQ(r.err, "script line 2: unknown key (keys: TRIMLV-, TRIMLV+, TRIMRV-, TRIMRV+, "
                          "TRIMLH-, TRIMLH+, TRIMRH-, TRIMRH+, TRIM_L-, TRIM_L+, TRIM_R-, TRIM_R+, "
                          "Left, Right, Down, Up, Enter, Exit): hold Enterr 100\n");
     }},
    {"air_log_that_cannot_be_written", shipped, "wait 10\n", "--air filesystem",
     [](const TempDir &, const RunResult &r) {
         EXPECT_EQ(r.exit_code, 2);
         EXPECT_EQ(r.err, "cannot write filesystem: Is a directory\n");
     }},
};

void PrintTo(const FirstRun &c, std::ostream *os) {
    *os << c.name;
}

class FirstRunCase : public ::testing::TestWithParam<FirstRun> {};

TEST_P(FirstRunCase, ShowsWhatItMust) {
    const FirstRun &c = GetParam();
    TempDir dir;
    TEST_CopyShippedConfig(dir.path());
    c.prepare(dir);
    RunResult r = TEST_RunHeadless(dir.path(), c.script, c.options);
    c.check(dir, r);
}

INSTANTIATE_TEST_SUITE_P(NewUser, FirstRunCase, ::testing::ValuesIn(cases),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

} // namespace
