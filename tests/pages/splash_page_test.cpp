#include "pages/splash_page.h"

#include <gtest/gtest.h>

#include "page_fixture.h"
#include "pages/page_objects.h"
#include "platform/channels.h"
#include "platform/emulator.h"
#include "support/graphics_fixtures.h"

namespace {

class Splash : public PageScreen {
protected:
    void start(uint8_t delay) {
        Transmitter.splash_delay = delay;
        PAGE_Init();
    }
    void picture(int w, int h) {
        dir.write("media/splash.bmp",
                  TEST_MakeBmp(BMP_RGB565, w, h, [](int, int) { return 0x1234; }));
    }
    // Page events every 100 ms for ms milliseconds.
    void run(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 100) {
            PAGE_Event();
            TEST_Advance(100);
        }
    }
    const SplashObjects &objects() { return gui_objs.u.splash; }
};

TEST_F(Splash, NoDelayOpensTheMainPageAtOnce) {
    start(0);
    EXPECT_EQ(PAGE_GetID(), PAGE_MAIN);
}

TEST_F(Splash, APictureThatFitsIsCentredWithTheBuildBelowIt) {
    picture(200, 100);
    start(5);
    ASSERT_TRUE(objects().picture.header.flags & GUI_USED);
    EXPECT_EQ(objects().picture.header.box.x, 140);
    EXPECT_EQ(objects().picture.header.box.y, 86);
    EXPECT_EQ(objects().build.header.box.x, 140);
    EXPECT_EQ(objects().build.header.box.y, 191);
    EXPECT_STREQ(static_cast<const char *>(objects().build.cb_data), FIRMWARE_BUILD);
}

TEST_F(Splash, APictureTooLargeIsLeftOut) {
    for (auto [w, h] : {std::pair{470, 100}, std::pair{200, 252}}) {
        picture(w, h);
        start(5);
        EXPECT_FALSE(objects().picture.header.flags & GUI_USED) << w << "x" << h;
        EXPECT_TRUE(objects().build.header.flags & GUI_USED);
    }
}

TEST_F(Splash, TheDelayCountsFromTheFirstEvent) {
    start(5);
    TEST_Advance(2000); // before the first event: not counted
    run(400);
    EXPECT_EQ(PAGE_GetID(), PAGE_SPLASH);
    run(200);
    EXPECT_EQ(PAGE_GetID(), PAGE_MAIN);
}

TEST_F(Splash, PageKeysSkipItTrimsDoNot) {
    start(50);
    key(BUT_TRIM_LH_POS);
    EXPECT_EQ(PAGE_GetID(), PAGE_SPLASH);
    key(BUT_DOWN);
    EXPECT_EQ(PAGE_GetID(), PAGE_MAIN);
    EXPECT_EQ(GUI_GetSelected(), nullptr); // its release is not a key on the main page
}

// A page set-up clears the page memory; the Welcome page's keys, still
// linked when the firmware starts over, must not be in it.
TEST_F(Splash, AStartOverTheWelcomePageKeepsEveryKeyRegistration) {
    start(50);
    start(50);
    key(BUT_EXIT);
    ASSERT_EQ(PAGE_GetID(), PAGE_MAIN);
    PAGE_SetSection(SECTION_TX);
    unsigned first = PAGE_GetID();
    key(BUT_RIGHT); // the page framework's keys
    EXPECT_NE(PAGE_GetID(), first);
    key(BUT_DOWN); // the toolkit's keys
    EXPECT_NE(GUI_GetSelected(), nullptr);
}

TEST_F(Splash, ATouchSkipsIt) {
    start(50);
    EMU_Mouse(true, 100, 100);
    CHAN_NextInputFrame();
    PAGE_Event();
    EXPECT_EQ(PAGE_GetID(), PAGE_MAIN);
    EMU_Mouse(false, 0, 0);
    CHAN_NextInputFrame();
}

// A tap whose press and release both fall between two page events.
TEST_F(Splash, ATapBetweenTwoEventsSkipsIt) {
    start(50);
    PAGE_Event();
    EMU_Mouse(true, 100, 100);
    CHAN_NextInputFrame();
    EMU_Mouse(false, 0, 0);
    CHAN_NextInputFrame();
    PAGE_Event();
    EXPECT_EQ(PAGE_GetID(), PAGE_MAIN);
}

// A warning that comes while the Welcome page is up waits for the main
// page: the page hands over on time and takes the dialog with it otherwise.
TEST_F(Splash, AWarningWaitsForTheMainPage) {
    start(3);
    PAGE_ShowWarning("Module Error", "");
    EXPECT_FALSE(objDIALOG);
    EXPECT_TRUE(PAGE_DialogVisible()); // waiting counts as shown
    run(400);
    EXPECT_EQ(PAGE_GetID(), PAGE_MAIN);
    run(100); // the next event shows it
    EXPECT_TRUE(objDIALOG);
    key(BUT_ENTER); // closes the dialog
    EXPECT_FALSE(objDIALOG);
    EXPECT_EQ(PAGE_GetID(), PAGE_MAIN);
}

} // namespace
