#pragma once
// Pieces of headless scripts for the page tests, and a reader of the saved
// files they compare.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/files.h"

// A touch on a point, held 100 ms, then 300 ms for the page to follow.
inline std::string SCRIPT_Tap(int x, int y) {
    return "touch " + std::to_string(x) + " " + std::to_string(y) +
           "\nwait 100\nuntouch\nwait 300\n";
}

inline std::string SCRIPT_Times(int n, const std::string &s) {
    std::string out;
    for (int i = 0; i < n; i++) out += s;
    return out;
}

// The lines of one [section] of an INI text.
inline std::string INI_Section(const std::string &file, const std::string &section) {
    std::istringstream in(file);
    std::string line, out;
    bool on = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            on = line == "[" + section + "]";
            continue;
        }
        if (on) out += line + "\n";
    }
    return out;
}

// The Trainer's model file as a run of script on the shipped configuration
// saved it at the window's close.
inline std::string SCRIPT_SavedTrainer(const std::string &script) {
    TempDir dir;
    TEST_CopyShippedConfig(dir.path());
    RunResult r = TEST_RunHeadless(dir.path(), script + "close save\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return TEST_ReadFile(dir.file("filesystem/zuve12/models/model1.ini"));
}

// A run of the emulator on a copy of the shipped configuration: its
// standard output.
class ShippedRun : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override { TEST_CopyShippedConfig(dir.path()); }
    std::string run(const std::string &script, const std::string &options = "") {
        RunResult r = TEST_RunHeadless(dir.path(), script, options);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }
};
