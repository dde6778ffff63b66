/*
 * Drives the page framework with key presses, taps on the header and direct calls, then compares
 * the id of the open page, the objects on screen or the commands recorded. The fixture clears the
 * model and transmitter and opens the main page before each test, so a test sets up just what it
 * depends on. Plain digits are page ids, so the tables here are tied to the order of the menus.
 */
#include "pages/pages.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "config/language.h"
#include "gui/dialog.h"
#include "page_fixture.h"
#include "pages/page_objects.h"

namespace {

class Pages : public PageScreen {
protected:
    // Opens a page as its menu would: the menu's first page, then Right
    // until the page.
    void open_in(int8_t section, unsigned page) {
        PAGE_SetSection(section);
        // Ten steps bound the walk, so a page that is not in the menu ends in the failed assertion
        // and not in an endless loop. That assertion leaves only this helper; the calling test
        // runs on.
        for (int i = 0; i < 10 && PAGE_GetID() != page; i++) PAGE_Change(1);
        ASSERT_EQ(PAGE_GetID(), page);
    }
    void quick(std::vector<uint8_t> pages) {
        // Slots past the end of the given list keep their old values. The list must not be longer
        // than the layout's quickpage array.
        for (size_t i = 0; i < pages.size(); i++) Model.layout.quickpage[i] = pages[i];
    }
};

TEST_F(Pages, StartUpOpensTheWelcomePageOrWithoutDelayTheMainPage) {
    EXPECT_EQ(PAGE_GetID(), PAGE_MAIN);
    // SetUp left the delay at 0 and so got the main page; PAGE_Init reads the delay again when it
    // is called a second time.
    Transmitter.splash_delay = 10;
    PAGE_Init();
    EXPECT_EQ(PAGE_GetID(), PAGE_SPLASH);
}

struct CycleCase {
    int8_t section;
    unsigned from;
    int direction;
    unsigned to;
};

TEST_F(Pages, LeftAndRightCycleThroughAMenuAndWrap) {
    // The transmitter menu does not run in number order: 9 goes on to 11, and 10 comes between 14
    // and 15, after which 8 follows.
    const CycleCase cases[] = {
        {SECTION_MODEL, 1, 1, 2},  {SECTION_MODEL, 6, 1, 7},  {SECTION_MODEL, 7, 1, 1},
        {SECTION_MODEL, 1, -1, 7}, {SECTION_MODEL, 2, -1, 1}, {SECTION_TX, 8, 1, 9},
        {SECTION_TX, 9, 1, 11},    {SECTION_TX, 13, 1, 14},   {SECTION_TX, 14, 1, 10},
        {SECTION_TX, 10, 1, 15},   {SECTION_TX, 15, 1, 8},    {SECTION_TX, 8, -1, 15},
        {SECTION_TX, 11, -1, 9},
    };
    for (const CycleCase &c : cases) {
        open_in(c.section, c.from);
        key(c.direction > 0 ? BUT_RIGHT : BUT_LEFT);
        EXPECT_EQ(PAGE_GetID(), c.to) << c.from << (c.direction > 0 ? " Right" : " Left");
    }
}

TEST_F(Pages, PagesOutsideTheMenusDoNotCycle) {
    for (unsigned page : {PAGE_RTC, 18u, 25u}) {
        PAGE_ChangeByID(page);
        PAGE_Change(1);
        PAGE_Change(-1);
        EXPECT_EQ(PAGE_GetID(), page);
    }
    PAGE_SetSection(SECTION_MAIN);
    key(BUT_RIGHT); // the main page alone, with no quick page
    EXPECT_EQ(PAGE_GetID(), PAGE_MAIN);
}

TEST_F(Pages, ModalPagesAndScreensRefuseLeftAndRight) {
    open_in(SECTION_TX, 12);
    PAGE_SetModal(1);
    key(BUT_RIGHT);
    EXPECT_EQ(PAGE_GetID(), 12u);
    PAGE_SetModal(0);
    // The modal flag is already cleared here, so it is the open dialog alone that refuses the
    // step. Once it is removed, Left goes from 12 to 11.
    GUI_CreateDialog(
        &gui_objs.dialog, 90, 58, 300, 188, "", nullptr, [](uint8_t, void *) {}, dtNone,
        const_cast<char *>(""));
    PAGE_Change(1);
    EXPECT_EQ(PAGE_GetID(), 12u);
    GUI_RemoveObj(&gui_objs.dialog.header);
    key(BUT_LEFT);
    EXPECT_EQ(PAGE_GetID(), 11u);
}

// With the standard mixer the model section opens a menu page in place of page 1, and a model page
// reached from it has no neighbours to step to.
TEST_F(Pages, TheStandardMixerHasItsOwnModelMenu) {
    Model.mixermode = MIXERMODE_STANDARD;
    PAGE_SetSection(SECTION_MODEL);
    EXPECT_EQ(PAGE_GetID(), PAGE_MODELMENU);
    PAGE_ChangeByID(2); // a model page opened from it
    PAGE_Change(1);
    EXPECT_EQ(PAGE_GetID(), 2u);
}

struct RingCase {
    const char *what;
    std::vector<uint8_t> quick;
    int direction;
    std::vector<unsigned> ring; // pages opened from the main page, step by step
};

// The main page, 0, is one stop of the ring. With {3, 0, 11, 0} Right gives 3, 11, 0 and 3 again;
// with {17, 40, 20, 5} only 5 is left, because 40 is past the last page and the other two are not
// valid here.
TEST_F(Pages, QuickPagesRingSkippingGapsAndPagesNotValid) {
    const RingCase cases[] = {
        {"with a gap", {3, 0, 11, 0}, 1, {3, 11, 0, 3}},
        {"backwards", {3, 0, 11, 0}, -1, {11, 3, 0}},
        {"all four", {2, 5, 9, 16}, 1, {2, 5, 9, 16, 0}},
        {"not valid here", {17, 40, 20, 5}, 1, {5, 0, 5}},
        {"none valid", {17, 0, 0, 0}, 1, {0, 0}},
    };
    for (const RingCase &c : cases) {
        Model.layout = {};
        quick(c.quick);
        // A case may end on a quick page, as the first does on 3, so each one starts again from
        // the main page.
        PAGE_SetSection(SECTION_MAIN);
        std::vector<unsigned> seen;
        for (size_t i = 0; i < c.ring.size(); i++) {
            key(c.direction > 0 ? BUT_RIGHT : BUT_LEFT);
            seen.push_back(PAGE_GetID());
        }
        EXPECT_EQ(seen, c.ring) << c.what;
    }
}

TEST_F(Pages, QuickPagesStayPutWhileModal) {
    quick({3, 0, 0, 0});
    PAGE_SetModal(1);
    key(BUT_RIGHT);
    EXPECT_EQ(PAGE_GetID(), PAGE_MAIN);
}

TEST_F(Pages, TheHeaderIconsGoBackAndStep) {
    open_in(SECTION_MODEL, 3);
    tap(460, 10); // next
    EXPECT_EQ(PAGE_GetID(), 4u);
    tap(430, 10); // previous
    tap(430, 10);
    EXPECT_EQ(PAGE_GetID(), 2u);
    tap(10, 10); // exit
    EXPECT_EQ(PAGE_GetID(), PAGE_MAIN);
    // With a single quick page the next stop after 5 is the main page.
    quick({5, 0, 0, 0});
    key(BUT_RIGHT);
    EXPECT_EQ(PAGE_GetID(), 5u);
    tap(460, 10); // on a quick page the icons step the quick pages
    EXPECT_EQ(PAGE_GetID(), PAGE_MAIN);
}

TEST_F(Pages, ALongExitLeavesForTheMainPageWithTheOldScreenGone) {
    static int objects_when_built;
    open_in(SECTION_TX, 13);
    key(BUT_EXIT, 510);
    EXPECT_EQ(PAGE_GetID(), PAGE_MAIN);
    // One long Exit on the main page does nothing more.
    objects_when_built = list_length();
    key(BUT_EXIT, 510);
    EXPECT_EQ(PAGE_GetID(), PAGE_MAIN);
    // An equal count shows that no second set of main page objects was added to the screen.
    EXPECT_EQ(list_length(), objects_when_built);
}

std::vector<intptr_t> commands;
// The data pointer is used as a number and never followed: 0 is Cancel or Exit, 1 is OK. A call
// that passes an object adds 100, which tells a touch from a long press.
void record_command(GuiObject *obj, const void *data) {
    commands.push_back(obj ? 100 + reinterpret_cast<intptr_t>(data)
                           : reinterpret_cast<intptr_t>(data));
}

TEST_F(Pages, OkAndCancelByTouchAndByLongPresses) {
    commands.clear();
    PAGE_RemoveAllObjects();
    PAGE_CreateCancelButton(320, 4, record_command);
    PAGE_CreateOkButton(424, 4, record_command);
    tap(330, 10); // the buttons call with their object
    tap(430, 10);
    key(BUT_ENTER, 510); // the shortcuts with none, after the objects went
    EXPECT_TRUE(GUI_IsEmpty());
    // The long Enter removed both buttons, so Cancel is created again before its own shortcut is
    // tried.
    PAGE_CreateCancelButton(320, 4, record_command);
    key(BUT_EXIT, 510);
    // In order: Cancel touched, OK touched, long Enter, long Exit.
    EXPECT_EQ(commands, (std::vector<intptr_t>{100, 101, 1, 0}));
}

TEST_F(Pages, AnActionHandlerTakesThePageKeys) {
    static std::vector<uint32_t> got;
    got.clear();
    open_in(SECTION_MODEL, 2);
    // Returning 1 marks the key as handled, so Right does not change the page. The lambda can't
    // capture if it is to be passed as a plain function pointer, hence the static vector, cleared
    // first.
    PAGE_SetActionCB([](uint32_t buttons, uint8_t, void *) -> unsigned {
        got.push_back(buttons);
        return 1;
    });
    key(BUT_RIGHT);
    EXPECT_EQ(PAGE_GetID(), 2u);
    EXPECT_EQ(got, std::vector<uint32_t>{INPUT_KeyBit(BUT_RIGHT)});
}

TEST_F(Pages, ExitOnlyHeaderCallsBackForExitAndLongEnter) {
    commands.clear();
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader_ExitOnly("Sub", record_command);
    // The icon objects are global, so the flag shows whether the previous icon is in use on this
    // header.
    EXPECT_FALSE(gui_objs.previous.header.flags & GUI_USED);
    tap(10, 10);
    key(BUT_ENTER, 510);
    EXPECT_EQ(commands, (std::vector<intptr_t>{100, 1}));
}

TEST_F(Pages, HeaderLabelAndRemoval) {
    open_in(SECTION_MODEL, 3);
    PAGE_RemoveAllObjects(); // the header alone
    PAGE_ShowHeader(PAGE_GetTitle(3));
    PAGE_ShowHeader_SetLabel([](GuiObject *, const void *) { return "Other"; }, nullptr);
    EXPECT_TRUE(gui_objs.title.strCallback != nullptr);
    PAGE_RemoveHeader();
    EXPECT_TRUE(GUI_IsEmpty());
}

TEST_F(Pages, NamesAndValidity) {
    EXPECT_STREQ(PAGE_GetName(0), "None");
    EXPECT_STREQ(PAGE_GetTitle(0), "Main page");
    EXPECT_STREQ(PAGE_GetName(17), "Welcome");
    EXPECT_STREQ(PAGE_GetName(31), "");
    EXPECT_EQ(PAGE_GetNumPages(), 31u);
    EXPECT_EQ(PAGE_GetStartPage(), 0u);
    // Validity depends on the mixer mode: 1 is for the advanced mixer only, 19 and 30 for the
    // standard one only, and 17 for neither. With 31 pages the last id is 30, so 31 is the first
    // one refused.
    struct Case {
        unsigned page;
        bool advanced, standard;
    } cases[] = {{1, true, false},  {2, true, true},   {17, false, false},
                 {19, false, true}, {30, false, true}, {31, false, false}};
    for (const Case &c : cases) {
        Model.mixermode = MIXERMODE_ADVANCED;
        EXPECT_EQ(PAGE_IsValid(c.page), c.advanced) << c.page;
        Model.mixermode = MIXERMODE_STANDARD;
        EXPECT_EQ(PAGE_IsValid(c.page), c.standard) << c.page;
    }
}

TEST_F(Pages, RequestsForTheOpenPageOrPastTheLastAreIgnored) {
    static int builds;
    builds = list_length();
    PAGE_ChangeByID(PAGE_MAIN);
    PAGE_ChangeByID(31);
    PAGE_ChangeByID(255);
    EXPECT_EQ(PAGE_GetID(), PAGE_MAIN);
    // A page built again over itself would show up as a different number of objects.
    EXPECT_EQ(list_length(), builds);
}

TEST_F(Pages, TelemetryStateOfAProtocolWithoutTelemetry) {
    char buf[64];
    EXPECT_FALSE(PAGE_TelemStateCheck(buf, sizeof(buf)));
    EXPECT_STREQ(buf, "Telemetry is not supported");
    // Eight bytes hold seven characters and the terminator, so the message is cut to "Telemet".
    char tiny[8];
    EXPECT_FALSE(PAGE_TelemStateCheck(tiny, sizeof(tiny)));
    EXPECT_STREQ(tiny, "Telemet");
}

TEST_F(Pages, TheRangeTestIsOpenedAgainByTheTest) {
    PAGE_ChangeByID(PAGE_RANGE);
    // The selection serves as a probe: building the page anew drops it, while a page left alone
    // keeps it. The page id could not show this, as it stays the same.
    GUI_SetSelected(&gui_objs.exit.header);
    PAGE_Test();
    EXPECT_EQ(PAGE_GetID(), PAGE_RANGE);
    EXPECT_EQ(GUI_GetSelected(), nullptr); // built anew
    PAGE_ChangeByID(PAGE_TXCONFIG);
    GUI_SetSelected(&gui_objs.exit.header);
    PAGE_Test();
    EXPECT_EQ(GUI_GetSelected(), &gui_objs.exit.header);
}

TEST_F(Pages, ATelemetryAlarmOpensTheMonitorExceptOverItsSettings) {
    PAGE_ShowTelemetryAlarm();
    EXPECT_EQ(PAGE_GetID(), PAGE_TELEMMONITOR);
    // On the telemetry settings page the alarm must not take the user away, so the page stays.
    PAGE_ChangeByID(PAGE_TELEMCONFIG);
    PAGE_ShowTelemetryAlarm();
    EXPECT_EQ(PAGE_GetID(), PAGE_TELEMCONFIG);
}

// A translation may only change the words of a format.
TEST_F(Pages, TranslatedFormatsKeepTheirConversions) {
    // Each line with a colon is the original text and the line after it the translation.
    dir.write("language/lang_xx.txt", "Test\n:%d of %s\n%d von %s\n:%d%%\n%s\n:Only %d\nNur %5d\n");
    ASSERT_EQ(CONFIG_ReadLang(1), 1);
    EXPECT_STREQ(PAGE_TrFormat("%d of %s"), "%d von %s");
    // The file turns %d%% into %s, which would read a number as a string pointer, so the original
    // is returned. A changed width, as in %5d, is accepted.
    EXPECT_STREQ(PAGE_TrFormat("%d%%"), "%d%%");
    EXPECT_STREQ(PAGE_TrFormat("Only %d"), "Nur %5d");
    // Loads language 0 again so that the test's translations do not stay in use.
    CONFIG_ReadLang(0);
}

} // namespace
