// The notice queue between the lower layers and the page framework.
#include "platform/notice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Raises warnings and requests, takes them back and checks their order, count and contents. The
// queue belongs to the whole process, so the fixture empties it before and after each test; a
// leftover would shift the counts of the next one. take() is the checked way out: it fails the
// test if nothing waits, yet still returns a notice, so the comparisons after it go on.
class Notices : public ::testing::Test {
protected:
    void SetUp() override { NOTICE_Reset(); }
    void TearDown() override { NOTICE_Reset(); }
    static Notice take() {
        Notice n{};
        EXPECT_TRUE(NOTICE_Take(&n));
        return n;
    }
};

TEST_F(Notices, AreTakenInTheOrderRaised) {
    NOTICE_Warning("File Error", "tx.ini");
    NOTICE_Request(NoticeKind::Safety);
    NOTICE_Request(NoticeKind::Modules, 0x5);
    NOTICE_Warning("File Error", "model1.ini");
    EXPECT_EQ(NOTICE_Count(), 4u);

    Notice n = take();
    EXPECT_EQ(n.kind, NoticeKind::Warning);
    EXPECT_STREQ(n.title, "File Error");
    EXPECT_STREQ(n.text, "tx.ini");
    EXPECT_EQ(take().kind, NoticeKind::Safety);
    n = take();
    EXPECT_EQ(n.kind, NoticeKind::Modules);
    EXPECT_EQ(n.value, 0x5u);
    EXPECT_STREQ(take().text, "model1.ini");
    EXPECT_FALSE(NOTICE_Take(&n));
    EXPECT_EQ(NOTICE_Count(), 0u);
}

TEST_F(Notices, NoneIsLostUpToTheLimitThenTheOldestGoes) {
    for (unsigned i = 0; i < MAX_NOTICES; i++) NOTICE_Warning("W", std::to_string(i).c_str());
    EXPECT_EQ(NOTICE_Count(), MAX_NOTICES);
    for (unsigned i = 0; i < MAX_NOTICES; i++) EXPECT_EQ(take().text, std::to_string(i));

    // Once more than fit, across the ring's end: the newest stay.
    for (unsigned i = 0; i < MAX_NOTICES + 3; i++) NOTICE_Warning("W", std::to_string(i).c_str());
    EXPECT_EQ(NOTICE_Count(), MAX_NOTICES);
    // Three notices too many push out 0, 1 and 2, so the first one left is 3 and the last is
    // MAX_NOTICES + 2.
    for (unsigned i = 3; i < MAX_NOTICES + 3; i++) EXPECT_EQ(take().text, std::to_string(i));
    Notice n;
    EXPECT_FALSE(NOTICE_Take(&n));
}

TEST_F(Notices, ARepeatedRequestWaitsOnceButWarningsAllCount) {
    NOTICE_Request(NoticeKind::Binding, 0);
    NOTICE_Request(NoticeKind::Binding, 0);
    NOTICE_Request(NoticeKind::Binding, 1); // another value: another request
    NOTICE_Warning("Same", "text");
    NOTICE_Warning("Same", "text");
    // Five calls leave four notices: one request for value 0, one for value 1, and both warnings.
    EXPECT_EQ(NOTICE_Count(), 4u);
    EXPECT_EQ(take().value, 0u);
    EXPECT_EQ(take().value, 1u);
    // Taken, it may be asked for again.
    NOTICE_Request(NoticeKind::Binding, 0);
    // Two of the four were taken and one is added. A repeat is held back only by an equal request
    // that still waits, not by one raised earlier.
    EXPECT_EQ(NOTICE_Count(), 3u);
}

TEST_F(Notices, TextsAreCutAtAWholeCharacter) {
    // One byte is left before the terminator, but the é needs two, so it must go as a whole.
    std::string text(NOTICE_TEXT_LEN - 2, 'a');
    text += "\xC3\xA9"; // an é whose second byte would not fit
    NOTICE_Warning(nullptr, text.c_str());
    Notice n = take();
    EXPECT_STREQ(n.title, "");
    EXPECT_EQ(std::string(n.text), std::string(NOTICE_TEXT_LEN - 2, 'a'));
}

TEST_F(Notices, TheScreenIsBusyWhileANoticeWaitsOrADialogIsUp) {
    EXPECT_FALSE(NOTICE_ScreenBusy());
    NOTICE_Request(NoticeKind::Modules, 1);
    EXPECT_TRUE(NOTICE_ScreenBusy());
    take();
    EXPECT_FALSE(NOTICE_ScreenBusy());
    NOTICE_SetScreenBusy(true);
    EXPECT_TRUE(NOTICE_ScreenBusy());
    NOTICE_SetScreenBusy(false);
    EXPECT_FALSE(NOTICE_ScreenBusy());
}

} // namespace
