// The emulated controls: key map, stick rest positions, switches and touch
// mapping.
#include <gtest/gtest.h>

#include <string>

#include "config/tx.h"
#include "mixer/mixer.h"
#include "platform/channels.h"
#include "platform/emulator.h"
#include "support/virtual_target.h"

namespace {

class Controls : public ::testing::Test {
protected:
    // The order matters: the reset puts the sticks fully low, and placing them depends on the
    // stick mode, so the mode is set in between. The fresh record keeps settings of earlier tests
    // out.
    void SetUp() override {
        TEST_InstallVirtualTarget();
        Transmitter = TransmitterRecord{};
        Transmitter.mode = 2;
        CHAN_ResetControls();
        CHAN_SetStickMode(Transmitter.mode);
        set_stick_positions();
    }
    static void press(const char *text, int keycode, bool shift = false) {
        EMU_HostKey(true, text, keycode, shift);
        EMU_HostKey(false, text, keycode, shift);
    }
    // The keys as they are now, once every frame before has been seen.
    static uint32_t keys_now() {
        // Runs at least one frame even when nothing is pending, then goes on until the queued
        // input is used up. Reading the buttons without this would miss events just sent.
        do CHAN_NextInputFrame();
        while (CHAN_InputPending());
        return ScanButtons();
    }
    // Sends the character unshifted, as text and as key code alike, so a lower-case letter moves a
    // control and does not count as a trim key.
    static void press_char(char c, int times = 1) {
        const char text[2] = {c, 0};
        for (int i = 0; i < times; i++) press(text, c);
    }
};

// The index is the button's bit number, and -1 means no button. A letter counts when it is upper
// case or shifted; a plain lower-case one is left to the sticks. The carriage return character is
// not the Return key, which has a code of its own.
TEST(GetButton, KeyCodeTable) {
    struct Case {
        int code;
        bool shift;
        int index;
    } cases[] = {
        {'A', false, 0},
        {'a', true, 0},
        {'a', false, -1},
        {'Q', false, 1},
        {'Y', false, 11},
        {'y', true, 11},
        {HOSTKEY_LEFT, false, 12},
        {HOSTKEY_RIGHT, true, 13},
        {HOSTKEY_DOWN, false, 14},
        {HOSTKEY_UP, false, 15},
        {HOSTKEY_RETURN, false, 16},
        {HOSTKEY_ESCAPE, false, 17},
        {'Z', false, -1},
        {0, false, -1},
        {'\r', false, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(get_button(c.code, c.shift), c.index) << c.code << " shift " << c.shift;
}

// Modes 1 and 3 rest input 3 fully low, modes 2 and 4 input 2. A mode outside 1 to 4, here 7,
// leaves both centred. The mode must be set before the positions are placed.
TEST_F(Controls, RestPositionsFollowTheStickMode) {
    struct Case {
        int mode;
        int32_t in2, in3;
    } cases[] = {{1, 0, -10000}, {2, -10000, 0}, {3, 0, -10000}, {4, -10000, 0}, {7, 0, 0}};
    for (const auto &c : cases) {
        Transmitter.mode = c.mode;
        CHAN_SetStickMode(Transmitter.mode);
        set_stick_positions();
        EXPECT_EQ(CHAN_ReadInput(2), c.in2) << "mode " << c.mode;
        EXPECT_EQ(CHAN_ReadInput(3), c.in3) << "mode " << c.mode;
        EXPECT_EQ(CHAN_ReadInput(1), 0);
        EXPECT_EQ(CHAN_ReadInput(4), 0);
        for (int knob = 5; knob <= 10; knob++) EXPECT_EQ(CHAN_ReadInput(knob), 0);
    }
}

// The second reset undoes the placing done in the set-up. Inputs 0 and 32 lie just outside the
// sticks, knobs and switches, which take up 1 to 31, and read as 0.
TEST_F(Controls, SticksReadFullLowBeforeTheyArePlaced) {
    CHAN_ResetControls();
    for (int input = 1; input <= 10; input++) EXPECT_EQ(CHAN_ReadInput(input), -10000);
    EXPECT_EQ(CHAN_ReadInput(0), 0);
    EXPECT_EQ(CHAN_ReadInput(32), 0);
}

// A press moves a control by 2000 within -10000 to 10000. The cases build on each other, so their
// order matters: eleven times e stops at 10000, and one d then gives 8000. Input 2 starts at
// -10000, so three times q gives -4000.
TEST_F(Controls, KeysMoveSticksAndKnobsInStepsAndStopAtTheEnds) {
    struct Case {
        char key;
        int times;
        int input;
        int32_t value;
    } cases[] = {
        {'e', 11, 3, 10000}, {'d', 1, 3, 8000},   {'q', 3, 2, -4000},  {'a', 9, 2, -10000},
        {'w', 1, 4, 2000},   {'s', 2, 4, -2000},  {'r', 2, 1, 4000},   {'f', 1, 1, 2000},
        {'o', 1, 5, 2000},   {'l', 6, 5, -10000}, {'p', 1, 6, 2000},   {';', 1, 6, 0},
        {'t', 1, 7, 2000},   {'g', 1, 7, 0},      {'y', 1, 8, 2000},   {'h', 2, 8, -2000},
        {'u', 1, 9, 2000},   {'j', 1, 9, 0},      {'i', 5, 10, 10000}, {'k', 1, 10, 8000},
    };
    for (const auto &c : cases) {
        press_char(c.key, c.times);
        EXPECT_EQ(CHAN_ReadInput(c.input), c.value) << c.key << " x" << c.times;
    }
}

TEST_F(Controls, SwitchesStepThroughTheirPositions) {
    // Returns which of the switch's inputs is on, or -1 if none is. It also checks that each reads
    // exactly 10000 or -10000 and that no second one is on.
    auto positive = [](int first, int count) {
        int on = -1;
        for (int i = 0; i < count; i++) {
            int32_t v = CHAN_ReadInput(first + i);
            EXPECT_TRUE(v == 10000 || v == -10000);
            if (v > 0) {
                EXPECT_EQ(on, -1) << "two positions on";
                on = i;
            }
        }
        return on;
    };
    struct Case {
        char key;
        int first, count;
    } switches[] = {{'x', 11, 3}, {'c', 14, 3}, {'v', 17, 3}, {'z', 20, 2},
                    {'b', 22, 3}, {'n', 25, 3}, {'m', 28, 2}, {',', 30, 2}};
    for (const auto &sw : switches) {
        EXPECT_EQ(positive(sw.first, sw.count), 0) << sw.key;
        // Six presses take both two- and three-position switches round to where they started. For
        // three positions the fourth press gives 4 % 3 = 1.
        for (int press = 1; press <= 6; press++) {
            press_char(sw.key);
            EXPECT_EQ(positive(sw.first, sw.count), press % 6 % sw.count) << sw.key << press;
        }
    }
}

TEST_F(Controls, ShiftedLetterIsATrimKeyAndThePlainLetterMovesTheStick) {
    EMU_HostKey(true, "A", 'a', true);
    EXPECT_EQ(keys_now(), 1u << 0);
    EXPECT_EQ(CHAN_ReadInput(2), -10000 + 0); // the stick did not move
    EMU_HostKey(false, "A", 'a', true);
    EXPECT_EQ(keys_now(), 0u);
    press_char('q');
    EXPECT_EQ(CHAN_ReadInput(2), -8000);
}

// In the button table a plain q gives -1. A release looked up by its own shift state would
// therefore miss bit 1 and leave the trim key held.
TEST_F(Controls, KeyReleasedAfterShiftWasLetGoIsReleased) {
    EMU_HostKey(true, "Q", 'q', true);
    EXPECT_EQ(keys_now(), 1u << 1);
    // Shift goes up first; the letter's release then carries no shift.
    EMU_HostKey(false, "q", 'q', false);
    EXPECT_EQ(keys_now(), 0u);
}

// Keys held together each keep their own bit, and letting one go leaves the other set. The power
// switch differs: it still reads as on after its key has been pressed and released.
TEST_F(Controls, NavigationKeysAndPower) {
    EMU_HostKey(true, "", HOSTKEY_UP, false);
    EMU_HostKey(true, "\r", HOSTKEY_RETURN, false);
    EXPECT_EQ(keys_now(), (1u << 15) | (1u << 16));
    EMU_HostKey(false, "", HOSTKEY_UP, false);
    EXPECT_EQ(keys_now(), 1u << 16);
    EXPECT_FALSE(PWR_CheckPowerSwitch());
    press("\\", '\\');
    EXPECT_TRUE(PWR_CheckPowerSwitch());
}

TEST_F(Controls, ApostropheIsThePowerSwitchToo) {
    press("'", '\'');
    EXPECT_TRUE(PWR_CheckPowerSwitch());
}

// The driver counts keys from 1, so key 17 is bit 16. It is released before 0 and 19 are tried, so
// the final zero shows that these two set no bit.
TEST_F(Controls, DirectKeyPressesFromTheDriver) {
    EMU_SetKey(17, true);
    EXPECT_EQ(keys_now(), 1u << 16);
    EMU_SetKey(17, false);
    EMU_SetKey(0, true);
    EMU_SetKey(19, true);
    EXPECT_EQ(keys_now(), 0u);
}

// The screen point is first limited to 0..479 and 0..271, then multiplied by the scale over 65536
// and shifted by the offset: 200 * 0.5 + 10 = 110 and 100 * 2 - 5 = 195. In the last case the
// product needs more than 32 bits, and the result is cut to 16.
TEST_F(Controls, PenPointIsClampedToTheScreenAndCalibrated) {
    struct Case {
        int sx, sy; // screen point
        TouchCalibration cal;
        uint16_t x, y;
    } cases[] = {
        {100, 0, {65536, 65536, 0, 0}, 100, 0},
        {600, 423, {65536, 65536, 0, 0}, 479, 271},
        {-5, -77, {65536, 65536, 0, 0}, 0, 0},
        {200, 100, {32768, 131072, 10, -5}, 110, 195},
        {479,
         271,
         {0x7FFFFFFF, 0x7FFFFFFF, 0, 0},
         (uint16_t)(479LL * 0x7FFFFFFF / 65536),
         (uint16_t)(271LL * 0x7FFFFFFF / 65536)},
    };
    for (const auto &c : cases) {
        SPITouch_Calibrate(c.cal.xscale, c.cal.yscale, c.cal.xoffset, c.cal.yoffset);
        EMU_Mouse(true, c.sx, c.sy);
        // The pen's state reaches the touch driver with the next input frame, so a frame must pass
        // after both the press and the release before it is read.
        CHAN_NextInputFrame();
        ASSERT_TRUE(SPITouch_IRQ());
        TouchPoint p = SPITouch_GetCoords();
        EXPECT_EQ(p.x, c.x) << c.sx << "," << c.sy;
        EXPECT_EQ(p.y, c.y) << c.sx << "," << c.sy;
    }
    EMU_Mouse(false, 0, 0);
    CHAN_NextInputFrame();
    EXPECT_FALSE(SPITouch_IRQ());
}

} // namespace
