// A save refused on the way out: its warning is on the screen before the
// power goes, not on standard error alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "config/model_file.h"
#include "firmware/main.h"
#include "pages/dialogs.h"
#include "pages/page_fixture.h"
#include "platform/clock.h"
#include "platform/emulator.h"
#include "support/virtual_target.h"

namespace {

class RefusedSave : public PageScreen {
protected:
    void SetUp() override {
        PageScreen::SetUp();
        PAGE_ResetDialogs(); // warnings earlier tests left waiting
    }
};

bool drawn(const std::string &text) {
    for (const DrawnText &t : TEST_DrawnTexts())
        if (t.text.find(text) != std::string::npos) return true;
    return false;
}

// The power-off ends the process and leaves a failed save counted, so it
// runs in a child process; the child tells what it saw on standard error.
void power_off_with_a_refused_save() {
    CONFIG_ReadModel(1);
    Model.name[0] = 'X'; // an edit to save
    EMU_PressPower();
    uint32_t start = CLOCK_getms();
    int code = -1;
    try {
        EventLoop();
    } catch (const TargetExit &e) {
        code = e.code;
    }
    fprintf(stderr, "%s, shown %u ms\n", drawn("models/model1.ini") ? "drawn" : "never drawn",
            (unsigned)(CLOCK_getms() - start));
    _exit(code);
}

TEST_F(RefusedSave, PowerOffShowsTheWarningBeforeThePowerGoes) {
    dir.write("models", "a file where the folder should be");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(power_off_with_a_refused_save(), ::testing::ExitedWithCode(1),
                "^models/model1.ini: not saved .*\ndrawn, shown 3[0-9][0-9][0-9] ms\n$");
}

} // namespace
