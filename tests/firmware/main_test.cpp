// The main-loop services: touch pacing, battery monitor, dimmer, power-off.
#include <gtest/gtest.h>

#include "config/tx.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/emulator.h"
#include "firmware/battery.h"
#include "firmware/main.h"
#include "firmware/touch.h"
#include "services/dimmer.h"
#include "platform/stubs.h"
#include "support/virtual_target.h"

namespace {

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override {
        TEST_InstallVirtualTarget(0xFFFFF000u); // the clock wraps during the tests
        Transmitter = TransmitterRecord{};
        Transmitter.batt_alarm = 4000;
        Transmitter.batt_critical = 3500;
        Transmitter.batt_warning_interval = 30;
        CHAN_ResetControls();
        EMU_SetBatteryVoltage(5000);
        BATTERY_Check();
        TOUCH_Track(false, CLOCK_getms());
    }
};

TEST_F(MainLoop, TouchHeldForOneSecondRepeatsAfterHalfASecond) {
    uint32_t start = CLOCK_getms();
    std::vector<std::pair<uint32_t, TouchEvent>> events;
    // One pass every 5 ms, as the mixer tick paces the main loop.
    for (uint32_t t = 0; t <= 1000; t += 5) {
        TouchEvent e = TOUCH_Track(true, start + t);
        if (e != TOUCH_NONE) events.push_back({t, e});
    }
    events.push_back({1005, TOUCH_Track(false, start + 1005)});
    std::vector<std::pair<uint32_t, TouchEvent>> expected = {
        {0, TOUCH_PRESS},    {505, TOUCH_REPEAT}, {605, TOUCH_REPEAT},   {705, TOUCH_REPEAT},
        {805, TOUCH_REPEAT}, {905, TOUCH_REPEAT}, {1005, TOUCH_RELEASE},
    };
    EXPECT_EQ(events, expected);
}

TEST_F(MainLoop, TouchRepeatsAtMostOncePerPass) {
    uint32_t start = CLOCK_getms();
    TOUCH_Track(true, start);
    // A main loop that stalled for a second still gets one repeat per pass.
    EXPECT_EQ(TOUCH_Track(true, start + 1000), TOUCH_REPEAT);
    EXPECT_EQ(TOUCH_Track(true, start + 1000), TOUCH_REPEAT);
    EXPECT_EQ(TOUCH_Track(false, start + 1000), TOUCH_RELEASE);
    EXPECT_EQ(TOUCH_Track(false, start + 1001), TOUCH_NONE);
}

TEST_F(MainLoop, BatteryThresholds) {
    struct Step {
        unsigned mv;
        uint8_t warned;
    } steps[] = {
        {4000, 0},                              // equal to the alarm: nothing
        {3999, BATTERY_LOW},                    // below: alarm
        {4200, BATTERY_LOW},                    // not yet 200 above
        {4201, 0},                              // clears
        {3499, BATTERY_LOW | BATTERY_CRITICAL}, // critical save
        {3700, BATTERY_LOW | BATTERY_CRITICAL}, // stays until 200 above
        {3701, BATTERY_LOW},                    // critical clears, alarm stays
        {5000, 0},
    };
    for (const auto &s : steps) {
        EMU_SetBatteryVoltage(s.mv);
        EXPECT_EQ(BATTERY_Check(), s.warned) << s.mv << " mV";
    }
}

TEST_F(MainLoop, DimmerDimsAfterInactivityAndBrightensOnActivity) {
    Transmitter.brightness = 7;
    Transmitter.autodimmer = {20000, 2};
    AUTODIMMER_Init();
    BACKLIGHT_Brightness(7);
    TEST_Advance(19999);
    AUTODIMMER_Update();
    EXPECT_EQ(EMU_Backlight(), 7u);
    TEST_Advance(1);
    AUTODIMMER_Update();
    EXPECT_EQ(EMU_Backlight(), 2u);
    AUTODIMMER_Check();
    EXPECT_EQ(EMU_Backlight(), 7u);
}

TEST_F(MainLoop, DimmerOffCases) {
    struct Case {
        uint32_t timer;
        uint8_t brightness, dimvalue;
    } cases[] = {{0, 7, 2}, {20000, 2, 2}, {20000, 2, 5}};
    for (const auto &c : cases) {
        Transmitter.brightness = c.brightness;
        Transmitter.autodimmer = {c.timer, c.dimvalue};
        AUTODIMMER_Init();
        BACKLIGHT_Brightness(c.brightness);
        TEST_Advance(60000);
        AUTODIMMER_Update();
        EXPECT_EQ(EMU_Backlight(), c.brightness) << c.timer << " " << (int)c.dimvalue;
    }
}

// The power switch in the main loop: the process ends with code 0 after the
// save, with the 700 ms wait only when the shutdown tune is on.
uint32_t ms_to_power_off(uint8_t music_shutdown) {
    Transmitter.music_shutdown = music_shutdown;
    EMU_PressPower();
    uint32_t start = CLOCK_getms();
    try {
        EventLoop();
    } catch (const TargetExit &e) {
        EXPECT_EQ(e.code, 0);
        return CLOCK_getms() - start;
    }
    ADD_FAILURE() << "the power switch did not end the process";
    return 0;
}

TEST_F(MainLoop, PowerOffWithShutdownTuneWaits700ms) {
    EXPECT_EQ(ms_to_power_off(1), 700u);
}

TEST_F(MainLoop, PowerOffWithoutShutdownTuneExitsAtOnce) {
    EXPECT_EQ(ms_to_power_off(0), 0u);
}

} // namespace
