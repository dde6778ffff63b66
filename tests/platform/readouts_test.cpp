// The window's read-outs of inputs and channels.
#include <gtest/gtest.h>

#include "config/tx.h"
#include "mixer/mixer.h"
#include "platform/channels.h"
#include "platform/fltk/readouts.h"
#include "support/virtual_target.h"

namespace {

// Checks the read-out texts, where indexes below NUM_INPUTS stand for inputs and those from there
// on for channels.
TEST(Readouts, Texts) {
    TEST_InstallVirtualTarget();
    CHAN_ResetControls();
    CHAN_SetStickMode(2);
    set_stick_positions();
    char text[16];
    // Channel values are hundredths of a percent, right-aligned: 2000 gives " 20.00%". The sign
    // must survive a whole part of zero, so -5 gives " -0.05%".
    struct Case {
        int32_t channel;
        const char *shown;
    } cases[] = {{2000, " 20.00%"}, {-10000, "-100.00%"}, {0, "  0.00%"}, {12345, "123.45%"},
                 {-5, " -0.05%"},   {-32768, "-327.68%"}, {7, "  0.07%"}};
    for (const auto &c : cases) {
        Channels[0] = c.channel;
        READOUT_Value(NUM_INPUTS, text, sizeof(text));
        EXPECT_STREQ(text, c.shown);
    }
    READOUT_Value(2, text, sizeof(text)); // input 3 at rest in mode 2
    EXPECT_STREQ(text, "  0.00%");
    READOUT_Label(0, text, sizeof(text));
    EXPECT_STREQ(text, "RIGHT_H");
    READOUT_Label(3, text, sizeof(text));
    EXPECT_STREQ(text, "LEFT_H");
    READOUT_Label(NUM_READOUTS - 1, text, sizeof(text));
    EXPECT_STREQ(text, "Ch12");
    // Channels is global, so the last value is not left for other tests.
    Channels[0] = 0;
}

} // namespace
