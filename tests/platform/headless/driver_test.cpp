// The headless driver end to end: the real binary, a script in, printed
// values, screenshots and tones out, and its exit codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "support/files.h"
#include "support/images.h"

namespace {

class Headless : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        std::filesystem::create_directories(dir.file("filesystem/zuve12/models"));
    }
    RunResult run(const std::string &script, const std::string &options = "") {
        return TEST_RunHeadless(dir.path(), script, options);
    }
};

// Values of one "print" line, e.g. "inputs: 1 2 3".
std::vector<long> values_of(const std::string &out, const std::string &prefix, int nth = 0) {
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(prefix + ":", 0) != 0 || nth-- > 0) continue;
        std::istringstream words(line.substr(prefix.size() + 1));
        std::vector<long> v;
        long x;
        while (words >> x) v.push_back(x);
        return v;
    }
    return {};
}

TEST_F(Headless, EndOfScriptClosesWithExitCodeZero) {
    RunResult r = run("wait 200\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST_F(Headless, HostKeysMoveTheControls) {
    RunResult r = run("wait 300\nprint inputs\n"
                      "hostkey e\nhostkey e\nhostkey x\nhostkey z\nhostkey shift+q\n"
                      "print inputs\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<long> before = values_of(r.out, "inputs", 0);
    std::vector<long> after = values_of(r.out, "inputs", 1);
    ASSERT_EQ(before.size(), 31u);
    ASSERT_EQ(after.size(), 31u);
    EXPECT_EQ(after[2] - before[2], 4000); // right stick vertical, two steps
    EXPECT_EQ(after[11], 10000);           // RUD DR1
    EXPECT_EQ(after[20], 10000);           // GEAR1
    EXPECT_EQ(after[1], before[1]);        // Shift+Q is a trim key, not the stick
}

TEST_F(Headless, PrintChannelsGivesSixteenValues) {
    RunResult r = run("wait 100\nprint channels\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(values_of(r.out, "channels").size(), 16u);
}

TEST_F(Headless, ScreenshotIsThe480By272Screen) {
    RunResult r = run("wait 300\nscreenshot shot.png\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    RgbImage shot;
    ASSERT_TRUE(TEST_ReadPng(dir.file("shot.png"), &shot));
    EXPECT_EQ(shot.width, 480);
    EXPECT_EQ(shot.height, 272);
}

// The start page is painted once the first slow tick came, about 100 ms
// after the scheduler was armed; until then the screen stays black.
TEST_F(Headless, FirstPaintFollowsTheFirstSlowTick) {
    dir.write("filesystem/zuve12/media/config.ini",
              "[background]\ndrawn_background = 1\nbg_color = 2040F8\nhd_color = 2040F8\n");
    RunResult r = run("wait 90\nscreenshot early.png\nwait 60\nscreenshot late.png\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    RgbImage early, late;
    ASSERT_TRUE(TEST_ReadPng(dir.file("early.png"), &early));
    ASSERT_TRUE(TEST_ReadPng(dir.file("late.png"), &late));
    const uint8_t *e = early.at(240, 150), *l = late.at(240, 150);
    EXPECT_EQ(e[0] + e[1] + e[2], 0);
    EXPECT_EQ(l[0], 0x20);
    EXPECT_EQ(l[1], 0x40);
    EXPECT_EQ(l[2], 0xF8);
}

TEST_F(Headless, MalformedLineIsNamedAndNothingRuns) {
    RunResult r = run("print inputs\nwait 10\nwiat 10\n");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(Headless, MalformedArguments) {
    for (const char *line :
         {"wait", "wait -5", "wait 1x", "touch 480 0", "touch 1", "hostkey F1", "print everything",
          "close maybe", "press Nothing", "trainer", "trainer 99", "trainer 3001", "trainer 1500 x",
          "trainer 1 2 3 4 5 6 7 8 9", "trainer off 1500"}) {
        RunResult r = run(std::string(line) + "\n");
        EXPECT_EQ(r.exit_code, 2) << line;
        EXPECT_NE(r.err.find("line 1"), std::string::npos) << line;
    }
}

// Lines refused before anything runs, each named with at most its first 100
// characters, bytes that are not printable escaped.
TEST_F(Headless, RefusedLinesAreShownShortAndEscaped) {
    const std::string huge = "bogus " + std::string(1 << 20, 'x');
    const struct {
        const char *name;
        std::string script;
        std::string message;
    } cases[] = {
        {"nul", std::string("print inputs\nwait 100\0garbage\n", 31),
         "script line 2: NUL byte in line: wait 100\\x00garbage\n"},
        {"escape", "print inputs\n\x1b[2Jbad\t\\\n",
         "script line 2: unknown command: \\x1b[2Jbad\\x09\\\\\n"},
        {"huge", huge + "\n", "script line 1: line too long: " + huge.substr(0, 100) + "...\n"},
        {"long_unknown", "bogus " + std::string(200, 'y') + "\n",
         "script line 1: unknown command: bogus " + std::string(94, 'y') + "...\n"},
    };
    for (const auto &c : cases) {
        RunResult r = run(c.script);
        EXPECT_EQ(r.exit_code, 2) << c.name;
        EXPECT_EQ(r.err, c.message) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
    }
}

TEST_F(Headless, AScriptThatCannotBeReadIsRefused) {
    RunResult r = run("", "--script '" + dir.path() + "'");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "cannot read script " + dir.path() + ": Is a directory\n");
}

// A save that fails is named with its reason, and the exit code says so.
TEST_F(Headless, AFailedSaveIsReportedAndEndsWithCodeOne) {
    const std::string models = dir.file("filesystem/zuve12/models");
    const struct {
        const char *name;
        void (*make)(const std::string &models);
        const char *reason;
    } ways[] = {
        {"models_is_a_file",
         [](const std::string &m) {
             std::filesystem::remove(m);
             std::ofstream(m) << "not a folder";
         },
         "Not a directory"},
        {"read_only_folder",
         [](const std::string &m) {
             std::filesystem::permissions(m, std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
         },
         "Permission denied"},
    };
    for (const auto &way : ways) {
        if (std::string(way.name) == "read_only_folder" && geteuid() == 0)
            continue; // root writes anyway
        way.make(models);
        for (const char *end : {"power", "close save"}) {
            RunResult r = run(std::string("wait 200\n") + end + "\n");
            EXPECT_EQ(r.exit_code, 1) << way.name << ", " << end;
            EXPECT_EQ(r.err,
                      std::string("models/model1.ini: not saved (temporary file not created): ") +
                          way.reason + "\n")
                << way.name << ", " << end;
        }
        EXPECT_EQ(run("wait 200\nclose exit\n").exit_code, 0) << "nothing to save";
        std::filesystem::permissions(models, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(models);
        std::filesystem::create_directory(models);
    }
}

// A model file that is there but cannot be used is not replaced by a blank
// model: it survives the power-off byte for byte, and the user is told.
TEST_F(Headless, AnUnusableModelFileSurvivesPowerOff) {
    const std::string file = dir.file("filesystem/zuve12/models/model1.ini");
    std::string garbage;
    for (int i = 0; i < 2048; i++) garbage += (char)((i * 7919 + 13) % 251);
    const struct {
        const char *name;
        std::function<void()> make;
        const char *message;
    } cases[] = {
        {"garbage", [&] { std::ofstream(file, std::ios::binary) << garbage; },
         "models/model1.ini: holds nothing usable; kept as it is, not saved over\n"},
        {"directory", [&] { std::filesystem::create_directories(file + "/inside"); },
         "models/model1.ini: cannot be read; kept as it is, not saved over: Is a directory\n"},
        {"link_loop", [&] { std::filesystem::create_symlink("model1.ini", file); },
         "models/model1.ini: cannot be read; kept as it is, not saved over: Too many levels of "
         "symbolic links\n"},
    };
    for (const auto &c : cases) {
        c.make();
        const auto kind = std::filesystem::symlink_status(file).type();
        RunResult r = run("wait 200\npower\n");
        EXPECT_EQ(r.exit_code, 0) << c.name;
        EXPECT_EQ(r.err, c.message) << c.name;
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), kind) << c.name;
        if (kind == std::filesystem::file_type::regular) {
            EXPECT_EQ(TEST_ReadFile(file), garbage);
        }
        std::filesystem::remove_all(file);
    }
}

// Found before the pages start, a file problem still reaches the screen.
TEST_F(Headless, AFileProblemAtStartUpIsShownOnTheScreen) {
    TEST_CopyShippedConfig(dir.path());
    std::ofstream(dir.file("filesystem/zuve12/models/model1.ini"), std::ios::binary) << "\x01\x02";
    // It waits for the main page, after the 3.5 s of the Welcome page.
    RunResult r = run("wait 4500\nprint texts\npower\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("\"File Error\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"models/model1.ini\\nholds nothing usable"), std::string::npos) << r.out;
}

TEST_F(Headless, CommentsAndBlankLinesAreSkipped) {
    RunResult r = run("# a script\n\n   \nwait 10 # then\nprint channels # all\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(values_of(r.out, "channels").size(), 16u);
}

TEST_F(Headless, TimerThatCannotStartEndsWithCodeOne) {
    RunResult r = run("wait 100\n", "--no-timer");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Couldn't start timer\n");
}

TEST_F(Headless, PowerEndsTheRunAndLaterLinesAreNotRun) {
    RunResult r = run("wait 300\npower\nprint channels\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(Headless, PowerKeyEndsTheRunLikePower) {
    for (const char *key : {"'", "\\"}) {
        RunResult r = run(std::string("wait 300\nhostkey ") + key + "\nprint channels\n");
        EXPECT_EQ(r.exit_code, 0) << key << r.err;
        EXPECT_EQ(r.out, "") << key;
    }
}

TEST_F(Headless, CloseEndsTheRun) {
    for (const char *how : {"close save", "close exit"}) {
        RunResult r = run(std::string("wait 200\n") + how + "\nprint channels\n");
        EXPECT_EQ(r.exit_code, 0) << how << r.err;
        EXPECT_EQ(r.out, "") << how;
    }
}

TEST_F(Headless, MissingConfigurationDirectoryShowsTheUsbScreenAndWaitsForPower) {
    std::filesystem::remove_all(dir.file("filesystem"));
    RunResult r = run("wait 500\nprint inputs\nscreenshot usb.png\npower\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(values_of(r.out, "inputs").size(), 31u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("tx.ini")));
    // The logo is white on black, inside its 300 x 135 box at (90, 69).
    RgbImage usb;
    ASSERT_TRUE(TEST_ReadPng(dir.file("usb.png"), &usb));
    int white = 0, outside = 0;
    for (int y = 0; y < usb.height; y++)
        for (int x = 0; x < usb.width; x++) {
            const uint8_t *p = usb.at(x, y);
            bool lit = p[0] || p[1] || p[2];
            bool inside = x >= 90 && x < 390 && y >= 69 && y < 204;
            if (lit && inside) white += p[0] == 248 && p[1] == 252 && p[2] == 248;
            if (lit && !inside) outside++;
        }
    EXPECT_GT(white, 2000);
    EXPECT_EQ(outside, 0);
}

TEST_F(Headless, UsbScreenMatchesItsGoldenImage) {
    std::filesystem::remove_all(dir.file("filesystem"));
    RunResult r = run("wait 300\nscreenshot usb.png\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(TEST_CompareWithGolden(dir.file("usb.png"), std::string(ZUVE_SOURCE_DIR) +
                                                              "/tests/platform/headless/golden/"
                                                              "usb_screen.png"),
              "");
}

TEST_F(Headless, WavHoldsEveryEmulatedMillisecond) {
    RunResult r = run("wait 1000\n", "--wav tones.wav");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string wav = TEST_ReadFile(dir.file("tones.wav"));
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    uint32_t rate = (uint32_t)(uint8_t)wav[24] | (uint32_t)(uint8_t)wav[25] << 8 |
                    (uint32_t)(uint8_t)wav[26] << 16;
    EXPECT_EQ(rate, 44100u);
    // At least the second of the script, in whole 64-frame buffers of 16-bit mono.
    size_t frames = (wav.size() - 44) / 2;
    EXPECT_GE(frames, 44100u - 64);
    EXPECT_EQ(frames % 64, 0u);
}

// A FIFO given as the output is written as it is: the reader gets the file,
// and the FIFO stays (a rename used to put a regular file in its place).
TEST_F(Headless, OutputsToAFifoAreWrittenThroughIt) {
    struct Case {
        const char *what, *script, *options;
        const char *starts; // the first bytes the reader gets
    };
    const Case cases[] = {
        {"screenshot", "wait 300\nscreenshot out.fifo\n", "", "\x89PNG"},
        {"wav", "wait 300\n", "--wav out.fifo", "RIFF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string fifo = dir.file("out.fifo");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::string got;
        std::thread reader([&] { got = TEST_ReadFile(fifo); });
        RunResult r = run(c.script, c.options);
        reader.join();
        EXPECT_EQ(r.exit_code, 0) << r.err;
        struct stat st;
        ASSERT_EQ(stat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_EQ(got.substr(0, strlen(c.starts)), c.starts);
        EXPECT_GT(got.size(), 100u);
        unlink(fifo.c_str());
    }
}

uint32_t le32(const std::string &s, size_t at) {
    return (uint32_t)(uint8_t)s[at] | (uint32_t)(uint8_t)s[at + 1] << 8 |
           (uint32_t)(uint8_t)s[at + 2] << 16 | (uint32_t)(uint8_t)s[at + 3] << 24;
}

// The format's sizes are 32 bits: a recording stops at the limit (set low
// here) with a header that matches the file, says so, and ends with code 1.
TEST_F(Headless, AWavRecordingStopsAtItsSizeLimit) {
    setenv("ZUVE12_WAV_LIMIT", "10001", 1);
    RunResult r = run("wait 1000\n", "--wav tones.wav");
    unsetenv("ZUVE12_WAV_LIMIT");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err,
              "tones.wav: recording stopped, the WAV file is at its size limit (10000 bytes of "
              "sound)\n");
    std::string wav = TEST_ReadFile(dir.file("tones.wav"));
    ASSERT_EQ(wav.size(), 44u + 10000u);
    EXPECT_EQ(le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(le32(wav, 40), wav.size() - 44);
}

TEST_F(Headless, CommandsFromStandardInput) {
    std::string cmd = std::string("printf 'wait 50\\nprint channels\\n' | '") + ZUVE_BINARY +
                      "' -C '" + dir.path() + "' --headless > '" + dir.file("out.txt") + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    EXPECT_EQ(values_of(TEST_ReadFile(dir.file("out.txt")), "channels").size(), 16u);
}

// A caller that closed a standard descriptor: the first file the firmware
// opened (the data log) took it, and printed texts, messages or the script
// read went through the log. Each is held by /dev/null instead.
TEST(HeadlessDescriptors, AClosedStandardDescriptorLeavesTheDataLogAlone) {
    struct Case {
        const char *closed;
        bool script_file; // standard input is the script when it is not
        int exit_code;    // 2: the refused last line; 0: the empty script ran nothing
    };
    const Case cases[] = {{">&-", true, 2}, {"2>&-", true, 2}, {"<&-", false, 0}};
    // Texts printed, then a line refused at run time (the shipped model's
    // layout is DSM's): output and a message while the log is open.
    const std::string script = "wait 100\nprint texts\nwait 100\ntelemetry Volt1 5\n";
    const std::string shipped_log =
        TEST_ReadFile(std::string(ZUVE_SOURCE_DIR) + "/filesystem/zuve12/datalog.bin");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.closed);
        TempDir dir;
        TEST_CopyShippedConfig(dir.path());
        dir.write("script.txt", script);
        std::string cmd = std::string("'") + ZUVE_BINARY + "' -C '" + dir.path() + "' --headless" +
                          (c.script_file ? " --script '" + dir.file("script.txt") + "'" : "") +
                          " " + c.closed;
        if (c.script_file) cmd += " </dev/null";
        if (std::string(c.closed) != ">&-") cmd += " >/dev/null";
        if (std::string(c.closed) != "2>&-") cmd += " 2>/dev/null";
        int status = system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exit_code) << status;
        EXPECT_TRUE(TEST_ReadFile(dir.file("filesystem/zuve12/datalog.bin")) == shipped_log);
    }
}

TEST_F(Headless, BadOptions) {
    std::string base = std::string("'") + ZUVE_BINARY + "' ";
    EXPECT_NE(system((base + "--frobnicate 2>/dev/null").c_str()), 0);
    EXPECT_NE(system((base + "--headless --script /no/such/file 2>/dev/null").c_str()), 0);
    EXPECT_NE(system((base + "-C /no/such/dir --headless 2>/dev/null </dev/null").c_str()), 0);
}

} // namespace

namespace {

// Short trim presses through the driver, one every 301 ms so that each
// starts one millisecond later in the 5 ms and 100 ms rhythms than the one
// before, for 200 ms of phases and across the clock wrap: each moves the
// shipped first model's throttle trim by exactly one step (10 on channel 1).
TEST(HeadlessSweep, EveryShortTrimPressMovesTheTrimOneStep) {
    struct Way {
        const char *what;
        std::string (*press)(bool up, int hold_ms);
        int hold_ms;
    };
    auto key = [](bool up, int hold) {
        const char *k = up ? "TRIMLV+" : "TRIMLV-";
        return "press " + std::string(k) + "\nwait " + std::to_string(hold) + "\nrelease " + k +
               "\nwait " + std::to_string(300 - hold) + "\n";
    };
    const Way ways[] = {
        {"press 20 ms", key, 20},
        {"press 50 ms", key, 50},
        {"hostkey",
         [](bool up, int) {
             return std::string(up ? "hostkey shift+q\nwait 200\n" : "hostkey shift+a\nwait 200\n");
         },
         0},
    };
    TempDir dir;
    TEST_CopyShippedConfig(dir.path());
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        std::string script = "wait 1000\nprint channels\n";
        for (int k = 0; k < 200; k++)
            script += "wait 1\n" + way.press(k % 2 == 0, way.hold_ms) + "print channels\n";
        RunResult r = TEST_RunHeadless(dir.path(), script);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        long before = values_of(r.out, "channels")[0];
        for (int k = 0; k < 200; k++) {
            long now = values_of(r.out, "channels", k + 1)[0];
            EXPECT_EQ(now - before, k % 2 == 0 ? 10 : -10) << "press " << k;
            before = now;
        }
    }
}

// Presses and releases with no wait between them come faster than passes
// take them; each still reaches the firmware (the script waits for room
// rather than overwriting a change no pass has seen).
TEST(HeadlessSweep, PressesWithoutWaitsAreEachSeen) {
    TempDir dir;
    TEST_CopyShippedConfig(dir.path());
    constexpr int PRESSES = 60;
    std::string script = "wait 1000\nprint channels\n";
    for (int k = 0; k < PRESSES; k++) script += "press TRIMLV+\nrelease TRIMLV+\n";
    script += "wait 1000\nprint channels\n";
    RunResult r = TEST_RunHeadless(dir.path(), script);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(values_of(r.out, "channels", 1)[0] - values_of(r.out, "channels")[0], PRESSES * 10);
}

} // namespace
