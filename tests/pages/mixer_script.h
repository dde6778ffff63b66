#pragma once
// The mixer page tests' scripts: the emulator on a copy of the shipped
// configuration, driven from the mixer page on and closed with saving;
// what the saved model file holds.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/files.h"

// After the Welcome page the model picture opens the model menu, whose
// first page is the mixer list.
inline const char MIXER_OPEN_PAGE[] = "wait 4000\ntouch 240 100\nwait 100\nuntouch\nwait 300\n";

inline std::string tap(int x, int y) {
    return "touch " + std::to_string(x) + " " + std::to_string(y) +
           "\nwait 100\nuntouch\nwait 300\n";
}
inline std::string taps(int x, int y, int times) {
    std::string s;
    for (int i = 0; i < times; i++) s += tap(x, y);
    return s;
}
inline std::string key(const char *name) {
    return std::string("press ") + name + "\nwait 100\nrelease " + name + "\nwait 300\n";
}
// The header's Cancel and OK of every sub-screen.
inline const std::string CANCEL = tap(368, 16), OK = tap(448, 16);

// The text of a section with its mixers (up to the next blank line).
inline std::string section_of(const std::string &file, const std::string &name) {
    size_t at = file.find("[" + name + "]\n");
    if (at == std::string::npos) return "";
    size_t end = file.find("\n\n", at);
    return file.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

inline std::string key_of(const std::string &file, const std::string &section,
                          const std::string &k) {
    std::istringstream in(section_of(file, section));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(k + "=", 0) == 0) return line.substr(k.size() + 1);
    return "";
}

inline size_t count_of(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// The script from the mixer page on, then the close with saving.
inline RunResult MIXER_Run(const TempDir &dir, const std::string &script) {
    RunResult r =
        TEST_RunHeadless(dir.path(), std::string(MIXER_OPEN_PAGE) + script + "close save\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r;
}

inline std::string MIXER_Model(const TempDir &dir) {
    return TEST_ReadFile(dir.file("filesystem/zuve12/models/model1.ini"));
}

inline std::string MIXER_ShippedModel() {
    return TEST_ReadFile(std::string(ZUVE_SOURCE_DIR) + "/filesystem/zuve12/models/model1.ini");
}

class MixerScript : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override { TEST_CopyShippedConfig(dir.path()); }
    RunResult run(const std::string &script) { return MIXER_Run(dir, script); }
    std::string model() const { return MIXER_Model(dir); }
};
