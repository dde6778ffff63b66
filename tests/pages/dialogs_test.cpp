#include "pages/dialogs.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "gui/dialog.h"
#include "page_fixture.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "platform/notice.h"
#include "protocol/protocol.h"
#include "services/timer.h"

namespace {

class Dialogs : public PageScreen {
protected:
    static bool open() { return objDIALOG == &gui_objs.dialog.header; }
    static std::string title() { return gui_objs.dialog.title; }
    static std::string text() {
        GuiDialog &d = gui_objs.dialog;
        return d.string_cb ? d.string_cb(&d.header, d.cbData) : static_cast<char *>(d.cbData);
    }
    static int lines() {
        std::string t = text();
        return (int)std::count(t.begin(), t.end(), '\n');
    }
    // The dialog's buttons, by touch.
    static void press_ok_of_one() { tap(240, 230); }
    static void press_ok_of_two() { tap(190, 230); }
};

TEST_F(Dialogs, AWarningShowsItsTitleAndTextUntilOk) {
    PAGE_ShowWarning("Careful", "Something\nhappened");
    ASSERT_TRUE(open());
    EXPECT_EQ(title(), "Careful");
    EXPECT_EQ(text(), "Something\nhappened");
    EXPECT_TRUE(PAGE_DialogVisible());
    EXPECT_EQ(GUI_GetSelected(), &gui_objs.dialog.but1.header);
    key(BUT_ENTER);
    EXPECT_FALSE(open());
    EXPECT_FALSE(PAGE_DialogVisible());
}

TEST_F(Dialogs, ALongTextIsCutAtAWholeCharacter) {
    std::string text_in(254, 'a');
    text_in += "\xc3\xa4\xc3\xa4"; // two 2-byte characters across the end
    PAGE_ShowWarning("Long", text_in.c_str());
    EXPECT_EQ(text(), std::string(254, 'a'));
}

// Warnings that come while a dialog is up are shown after it, in order.
TEST_F(Dialogs, WarningsWaitForTheDialogBeforeThem) {
    PAGE_ShowWarning("First", "1");
    PAGE_ShowLowBattDialog();
    PAGE_ShowWarning("Third", "3");
    EXPECT_EQ(title(), "First");
    key(BUT_ENTER);
    EXPECT_TRUE(PAGE_DialogVisible()); // two wait
    PAGE_Event();
    EXPECT_EQ(title(), "Low Battery");
    EXPECT_EQ(lines(), 5);
    key(BUT_ENTER);
    PAGE_Event();
    EXPECT_EQ(title(), "Third");
    key(BUT_ENTER);
    PAGE_Event();
    EXPECT_FALSE(PAGE_DialogVisible());
}

// Four wait at most: more push the oldest out, and the latest show in order.
TEST_F(Dialogs, WarningsPastTheQueuesLimitPushTheOldestOut) {
    PAGE_ShowWarning("Open", "");
    const char *const waiting[] = {"W1", "W2", "W3", "W4", "W5", "W6"};
    for (const char *w : waiting) PAGE_ShowWarning(w, w);
    std::vector<std::string> shown;
    for (int i = 0; i < 8 && PAGE_DialogVisible(); i++) {
        shown.push_back(title() + ":" + text());
        key(BUT_ENTER);
        PAGE_Event();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Open:", "W3:W3", "W4:W4", "W5:W5", "W6:W6"}));
    EXPECT_FALSE(open());
}

// What the lower layers raise shows at the page framework's pass, in order;
// behind an open dialog a warning waits and an alarm leaves the page alone.
TEST_F(Dialogs, NoticesShowAtThePagePassAndWaitBehindAnOpenDialog) {
    NOTICE_Warning("File Error", "tx.ini");
    EXPECT_FALSE(open()) << "not before the pass";
    PAGE_Event();
    ASSERT_TRUE(open());
    EXPECT_EQ(title(), "File Error");
    EXPECT_TRUE(NOTICE_ScreenBusy());

    NOTICE_Warning("File Error", "model1.ini");
    NOTICE_Request(NoticeKind::TelemetryAlarm);
    unsigned page = PAGE_GetID();
    PAGE_Event();
    EXPECT_EQ(PAGE_GetID(), page);
    EXPECT_EQ(text(), "tx.ini");
    key(BUT_ENTER);
    PAGE_Event();
    EXPECT_EQ(text(), "model1.ini");
    key(BUT_ENTER);
    PAGE_Event();
    EXPECT_FALSE(open());
    EXPECT_FALSE(NOTICE_ScreenBusy());

    NOTICE_Request(NoticeKind::TelemetryAlarm); // the screen is free now
    PAGE_Event();
    EXPECT_EQ(PAGE_GetID(), PAGE_TELEMMONITOR);
}

TEST_F(Dialogs, AMissingModuleNoticeNamesTheModulesOfItsBits) {
    NOTICE_Request(NoticeKind::Modules, (1u << MOD_A7105) | (1u << MOD_MULTIMOD));
    PAGE_ShowNotices();
    EXPECT_EQ(title(), "Module Error");
    EXPECT_EQ(text(), "Missing Modules:\nA7105\nMultiMod\n");
}

TEST_F(Dialogs, MissingModulesAreListed) {
    const char *missing[NUM_MODULES] = {"CYRF6936", nullptr, "CC2500", nullptr, nullptr};
    PAGE_ShowModuleDialog(missing);
    EXPECT_EQ(title(), "Module Error");
    EXPECT_EQ(text(), "Missing Modules:\nCYRF6936\nCC2500\n");
}

TEST_F(Dialogs, WhileADialogIsOpenOtherKeysDoNothing) {
    static int trims;
    trims = 0;
    ButtonAction trim{};
    BUTTON_RegisterCallback(
        &trim, INPUT_KeyBit(BUT_TRIM_LV_POS), BTN_PRESS,
        [](uint32_t, uint8_t, void *) -> unsigned { return (unsigned)++trims; }, nullptr);
    PAGE_ShowWarning("Wait", "");
    key(BUT_TRIM_LV_POS);
    key(BUT_RIGHT);
    EXPECT_EQ(trims, 0);
    EXPECT_EQ(PAGE_GetID(), PAGE_MAIN);
    key(BUT_ENTER);
    key(BUT_TRIM_LV_POS);
    EXPECT_EQ(trims, 1);
    BUTTON_UnregisterCallback(&trim);
}

TEST_F(Dialogs, AQuestionStartsOnCancelAndExitCancels) {
    Model.timers[1].kind = TIMERKIND_PERMANENT;
    TIMER_SetValue(1, 123000);
    PAGE_ShowResetPermTimerDialog(nullptr, 1);
    EXPECT_EQ(title(), "Reset Permanent Timer?");
    EXPECT_EQ(text(), "Do you really want\nto reset the\n permanent timer 2?");
    EXPECT_EQ(GUI_GetSelected(), &gui_objs.dialog.but2.header);
    key(BUT_EXIT);
    EXPECT_FALSE(open());
    EXPECT_EQ(TIMER_GetValue(1), 123000);
    PAGE_ShowResetPermTimerDialog(nullptr, 1);
    key(BUT_UP); // to OK
    key(BUT_ENTER);
    EXPECT_EQ(TIMER_GetValue(1), 0);
}

TEST_F(Dialogs, TheStandardMixerQuestionLoadsTheTemplate) {
    dir.write("template/heli_std.ini",
              "template=Std\n[channel3]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch3\n");
    PAGE_ChangeByID(2);
    Model.num_channels = 8;
    Model.mixers[5].src = 7;
    PAGE_ShowInvalidStandardMixerDialog(&gui_objs.title.header);
    press_ok_of_two();
    EXPECT_FALSE(open());
    EXPECT_EQ(Model.mixers[5].src, 0);
    EXPECT_NE(Model.mixers[0].src, 0);
    EXPECT_FALSE(gui_objs.exit.header.flags & GUI_USED); // the header went
}

TEST_F(Dialogs, AMissingStandardTemplateIsReported) {
    PAGE_ShowInvalidStandardMixerDialog(nullptr);
    press_ok_of_two();
    ASSERT_TRUE(open());
    EXPECT_EQ(title(), "Standard Mixer");
    EXPECT_EQ(text(), "The standard mixer template\ncould not be read.");
}

// ---- the protocol's dialogs ----

class SafetyDialog : public Dialogs {
protected:
    // Entries that want their control at 100 %, while every control is at
    // 0: the protocol (none here) waits for them.
    static void want_full(std::initializer_list<unsigned> entries) {
        for (unsigned k : entries) Model.safety[k] = 3;
        PROTOCOL_Init(0);
        ASSERT_FALSE(proto_state & PS_STARTED);
    }
};

TEST_F(SafetyDialog, ListsFiveAtATimeAndOkExcusesThem) {
    want_full({1, 2, 3, 4, 5, 6});
    PAGE_ShowSafetyDialog();
    ASSERT_TRUE(open());
    EXPECT_EQ(title(), "Safety");
    EXPECT_EQ(lines(), 5);
    EXPECT_NE(text().find(" is 0%, safe value = 100%\n"), std::string::npos);
    press_ok_of_one();
    EXPECT_FALSE(open());
    EXPECT_FALSE(proto_state & PS_STARTED);
    PAGE_ShowSafetyDialog(); // the sixth
    EXPECT_EQ(lines(), 1);
    press_ok_of_one();
    EXPECT_TRUE(proto_state & PS_STARTED);
}

// Entries 64 and 65 (the last PPM inputs) used to shift past a 64-bit mask.
TEST_F(SafetyDialog, TheLastEntriesAreListedToo) {
    want_full({65});
    PAGE_ShowSafetyDialog();
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(text().rfind("PPM8", 0), 0u) << text();
}

TEST_F(SafetyDialog, ClosesItselfOnceEverythingIsSafe) {
    want_full({2});
    PAGE_ShowSafetyDialog();
    ASSERT_TRUE(open());
    Model.safety[2] = 2; // centred is safe now
    PAGE_ShowSafetyDialog();
    EXPECT_FALSE(open());
    EXPECT_TRUE(proto_state & PS_STARTED);
}

TEST_F(SafetyDialog, WaitsForAnotherDialogAndIsNotOpenedWhenAlreadySafe) {
    want_full({1});
    PAGE_ShowWarning("Other", "");
    PAGE_ShowSafetyDialog();
    EXPECT_EQ(title(), "Other");
    key(BUT_ENTER);
    Model.safety[1] = 0;
    PAGE_ShowSafetyDialog();
    EXPECT_FALSE(open());
    EXPECT_TRUE(proto_state & PS_STARTED);
}

// The supervision asks for the dialog on every pass while the protocol
// waits, so a request can still be queued when OK starts the protocol: it
// must not open the dialog again (a second OK restarted the protocol).
TEST_F(SafetyDialog, ARequestLeftFromBeforeOkOpensNothingOnceTheProtocolRuns) {
    want_full({1});
    PAGE_ShowSafetyDialog();
    press_ok_of_one();
    ASSERT_TRUE(proto_state & PS_STARTED);
    PAGE_ShowSafetyDialog();
    EXPECT_FALSE(open());
    EXPECT_TRUE(proto_state & PS_STARTED);
}

TEST_F(Dialogs, BindingCountsDownAndCloses) {
    PAGE_ShowBindingDialog(1); // only an update: nothing open
    EXPECT_FALSE(open());
    strcpy(Model.name, "Heli");
    PROTOCOL_SetBindState(10000);
    PAGE_ShowBindingDialog(0);
    ASSERT_TRUE(open());
    EXPECT_EQ(title(), "Heli");
    EXPECT_NE(text().find("\n\nBinding will end in 10 seconds..."), std::string::npos);
    PROTOCOL_SetBindState(-1); // no end in sight: no countdown
    PAGE_ShowBindingDialog(1);
    EXPECT_EQ(text().find("Binding will end"), std::string::npos);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&gui_objs.dialog.header));
    PAGE_CloseBindingDialog();
    EXPECT_FALSE(open());
    Model.name[0] = '\0';
    PAGE_ShowBindingDialog(0);
    EXPECT_EQ(title(), "Binding");
}

TEST_F(Dialogs, ClosingTheBindingDialogLeavesOthers) {
    PAGE_ShowWarning("Other", "");
    PAGE_CloseBindingDialog();
    EXPECT_TRUE(open());
}

TEST_F(Dialogs, BindingBehindAnotherDialogOpensWithAnUpdate) {
    PROTOCOL_SetBindState(5000);
    PAGE_ShowWarning("Other", "");
    PAGE_ShowBindingDialog(0);
    EXPECT_EQ(title(), "Other");
    key(BUT_ENTER);
    PAGE_ShowBindingDialog(1);
    ASSERT_TRUE(open());
    EXPECT_EQ(title(), "Binding");
}

// ---- dialogs whose answer opens another or changes the page ----

GuiDialog own;
void open_warning(uint8_t, void *) {
    PAGE_ShowWarning("Next", "after");
}
void change_page(uint8_t, void *) {
    PAGE_ChangeByID(PAGE_TXCONFIG);
}

TEST_F(Dialogs, AnAnswerMayOpenAnotherDialog) {
    GUI_CreateDialog(&own, 90, 58, 300, 188, "Own", nullptr, open_warning, dtOk,
                     const_cast<char *>("first"));
    key(BUT_ENTER);
    ASSERT_TRUE(open());
    EXPECT_EQ(title(), "Next");
    EXPECT_FALSE(own.header.flags & GUI_USED);
    EXPECT_FALSE(own.but1.header.flags & GUI_USED);
    key(BUT_ENTER); // the new one answers its keys
    EXPECT_EQ(objDIALOG, nullptr);
    EXPECT_EQ(GUI_IsModal(), nullptr);
}

TEST_F(Dialogs, AnAnswerMayChangeThePage) {
    GUI_CreateDialog(&own, 90, 58, 300, 188, "Own", nullptr, change_page, dtOk,
                     const_cast<char *>("first"));
    key(BUT_ENTER);
    EXPECT_EQ(PAGE_GetID(), PAGE_TXCONFIG);
    EXPECT_EQ(objDIALOG, nullptr);
    key(BUT_RIGHT); // keys reach the page again
    EXPECT_EQ(PAGE_GetID(), PAGE_TXCONFIG + 1);
    PAGE_ShowWarning("Still", "works");
    EXPECT_TRUE(open());
}

// A page change under a standard dialog takes it away; the next request
// opens a new one.
TEST_F(Dialogs, APageChangeUnderADialogLeavesNothingBehind) {
    PAGE_ShowWarning("Gone", "soon");
    PAGE_ChangeByID(PAGE_TXCONFIG);
    EXPECT_FALSE(PAGE_DialogVisible());
    PAGE_ShowWarning("Again", "");
    EXPECT_EQ(title(), "Again");
}

} // namespace
