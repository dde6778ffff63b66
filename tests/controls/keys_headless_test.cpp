// The headless driver names keys as the firmware does.
#include <gtest/gtest.h>
#include <string>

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

} // namespace
