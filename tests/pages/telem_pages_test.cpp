// The telemetry monitor in process, on the DAVE protocol (telemetry on):
// which values show dark, the flashing of an alarm value, and the monitor
// as a sub-screen that returns to its page.
#include "pages/telem_pages.h"

#include <gtest/gtest.h>
#include <string_view>

#include "config/hardware.h"
#include "page_fixture.h"
#include "pages/page_objects.h"
#include "protocol/protocol.h"
#include "services/telemetry.h"
#include "support/virtual_target.h"

namespace {

unsigned dave() {
    for (unsigned p = 0; p < PROTOCOL_COUNT; p++)
        if (PROTOCOL_TABLE[p].name && std::string_view(PROTOCOL_TABLE[p].name) == "DAVE") return p;
    return 0;
}

void quiet(Music) {}

int returned_with;
void back(int arg) {
    returned_with = arg;
}

class TelemMonitor : public PageScreen {
protected:
    // The first value of the DAVE layout's table: Temp1 (number 4).
    static constexpr unsigned FIRST = 0, TEMP1 = 4;
    DisplayStyle saved_style;
    void SetUp() override {
        PageScreen::SetUp();
        Telemetry = {};
        MCU_InitModules(); // the CYRF6936 fitted
        Model.protocol = dave();
        PROTOCOL_Load();
        TELEMETRY_SetType(TELEM_DAVE);
        TELEMETRY_Restart();
        TELEMETRY_PlayTune = quiet;
        returned_with = -1;
        // The default style draws both boxes alike: tell them apart.
        saved_style = Display;
        Display.font[NORMALBOXNEG_FONT].font_color = 0x1234;
    }
    void TearDown() override {
        Display = saved_style;
        TELEMETRY_PlayTune = MUSIC_Play;
        PageScreen::TearDown();
        Model.protocol = PROTOCOL_NONE;
        PROTOCOL_Load();
    }
    static bool dark(unsigned i) {
        return gui_objs.u.telem.value[i].desc.font_color ==
               Display.font[NORMALBOXNEG_FONT].font_color;
    }
    // A slow tick with the value arriving, as the main loop runs them.
    static void tick(int32_t temp) {
        TELEMETRY_StoreValue(TEMP1, temp);
        TEST_Advance(100);
        TELEMETRY_Alarm();
        PAGE_Event();
    }
};

TEST_F(TelemMonitor, ValuesAreDarkUntilTheyArrive) {
    ASSERT_NE(Model.protocol, PROTOCOL_NONE);
    PAGE_ChangeByID(PAGE_TELEMMONITOR);
    EXPECT_TRUE(dark(FIRST));
    EXPECT_TRUE(dark(FIRST + 1));
    tick(30);
    EXPECT_FALSE(dark(FIRST));
    EXPECT_TRUE(dark(FIRST + 1)); // Temp2 never came
    for (int i = 0; i < 110; i++) {
        TEST_Advance(100);
        TELEMETRY_Alarm();
        PAGE_Event();
    }
    EXPECT_TRUE(dark(FIRST)); // stale after two freshness intervals
}

// Temp1 above 20: dark one tick in four while the alarm sounds.
TEST_F(TelemMonitor, AnAlarmValueFlashes) {
    Model.telem_alarm_src[0] = TEMP1;
    Model.telem_alarm_value[0] = 20;
    PAGE_ChangeByID(PAGE_TELEMMONITOR);
    for (int i = 0; i < 20 && !TELEMETRY_HasAlarm(TEMP1); i++) tick(90);
    ASSERT_TRUE(TELEMETRY_HasAlarm(TEMP1));
    int darks = 0;
    for (int i = 0; i < 8; i++) {
        tick(90);
        darks += dark(FIRST);
    }
    EXPECT_EQ(darks, 2);
}

TEST_F(TelemMonitor, AsASubScreenItReturnsToItsPage) {
    PAGE_TelemtestModal(back, 7);
    EXPECT_TRUE(PAGE_IsModal());
    GUI_RefreshScreen();
    tap(16, 15);
    EXPECT_EQ(returned_with, 7);
    EXPECT_FALSE(PAGE_IsModal());
}

// Over the monitor as a sub-screen, an alarm does not change the page.
TEST_F(TelemMonitor, AnAlarmStaysOnTheSubScreen) {
    PAGE_ChangeByID(PAGE_MODELSETUP);
    PAGE_TelemtestModal(back, 0);
    NOTICE_Request(NoticeKind::TelemetryAlarm, 0);
    PAGE_Event();
    EXPECT_EQ(PAGE_GetID(), PAGE_MODELSETUP);
    EXPECT_TRUE(PAGE_IsModal());
}

} // namespace
