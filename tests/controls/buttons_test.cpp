/*
 * Checks which registered action receives a key's press, long press and release, and at what time.
 * The tests enroll Recorder objects, move emulated keys with key() and let a virtual clock run
 * with run(); the callback record() appends whatever arrives to the shared events list, which is
 * then compared as a whole, order and times included. Button state and the list of actions outlive
 * a single test, so SetUp and TearDown bring both back to rest. Every test runs with two clock
 * starts.
 */
#include "controls/buttons.h"

#include <gtest/gtest.h>
#include <vector>

#include "controls/inputs.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/emulator.h"
#include "support/virtual_target.h"

namespace {

// The defaulted comparison covers all the fields, so an event at the wrong time or with one extra
// flag fails the test.
struct Event {
    int action;
    uint32_t buttons;
    uint8_t flags;
    uint32_t at; // ms since the test began
    bool operator==(const Event &) const = default;
};

std::vector<Event> events;
uint32_t start_ms;

// One registration that records what reaches it.
struct Recorder {
    // The button code links this object into its list, so it has to stay alive and in place while
    // registered. The fixture owns it and takes it out in TearDown.
    ButtonAction action{};
    int id = 0;
    bool consume = true;
    bool unregister_self = false;
};

// The time is an unsigned difference, which stays right when the clock wraps: from 0xFFFFFF00 to
// 0x000000F9 it gives 505. A non-zero return consumes the event, and actions further down the list
// do not see it. Unregistering here happens while the list is being walked, which the code under
// test has to survive.
unsigned record(uint32_t buttons, uint8_t flags, void *data) {
    auto *r = static_cast<Recorder *>(data);
    events.push_back({r->id, buttons, flags, CLOCK_getms() - start_ms});
    if (r->unregister_self) BUTTON_UnregisterCallback(&r->action);
    return r->consume;
}

constexpr uint32_t UP = INPUT_KeyBit(BUT_UP), DOWN = INPUT_KeyBit(BUT_DOWN),
                   ENTER = INPUT_KeyBit(BUT_ENTER);
constexpr uint8_t ALL = BTN_PRESS | BTN_RELEASE | BTN_LONGPRESS;

class ButtonsTest : public ::testing::TestWithParam<uint32_t> {
protected:
    Recorder rec[3];

    void SetUp() override {
        start_ms = GetParam();
        TEST_InstallVirtualTarget(start_ms);
        CHAN_ResetControls();
        events.clear();
        for (int i = 0; i < 3; i++) rec[i].id = i;
    }
    // The keys go up and one poll runs while the actions are still registered, so no key stays
    // pressed for the next test. Events recorded by that poll are cleared by the next SetUp.
    void TearDown() override {
        CHAN_ResetControls();
        TEST_ButtonPass();
        for (auto &r : rec) BUTTON_UnregisterCallback(&r.action);
    }
    // Calling this again for the same recorder registers the same action anew, with the new keys
    // and flags.
    void enroll(int i, uint32_t keys, uint8_t flags) {
        BUTTON_RegisterCallback(&rec[i].action, keys, flags, record, &rec[i]);
    }
    // The main loop's pace: one poll every 5 ms.
    static void run(uint32_t ms) {
        // Time moves before each poll, so run(500) polls at 5, 10 and so on up to and including
        // 500.
        for (uint32_t t = 0; t < ms; t += 5) {
            TEST_Advance(5);
            TEST_ButtonPass();
        }
    }
    static void key(unsigned k, bool down) {
        // The poll follows at once and the clock does not move, so a press before any run() is
        // recorded at time 0.
        EMU_SetKey((int)k, down);
        TEST_ButtonPass();
    }
};

// The first long press is due after 500 ms and the following ones come 100 ms apart. The next
// would come at 805, after the release at 750.
TEST_P(ButtonsTest, HoldingAKeyRepeatsLongPressesThenReleasesOnce) {
    enroll(0, UP, ALL);
    key(BUT_UP, true);
    run(750);
    key(BUT_UP, false);
    const std::vector<Event> expected = {
        {0, UP, BTN_PRESS, 0},
        {0, UP, BTN_LONGPRESS, 505}, // strictly after 500 ms, at the next poll
        {0, UP, BTN_LONGPRESS, 605},
        {0, UP, BTN_LONGPRESS, 705},
        {0, UP, BTN_RELEASE | BTN_LONGRELEASE, 750},
    };
    EXPECT_EQ(events, expected);
}

TEST_P(ButtonsTest, ShortPressReleasesWithoutTheLongFlag) {
    enroll(0, UP, ALL);
    key(BUT_UP, true);
    // At exactly 500 ms the long press is not yet due, so this is the longest hold that still
    // counts as short.
    run(500);
    key(BUT_UP, false);
    const std::vector<Event> expected = {{0, UP, BTN_PRESS, 0}, {0, UP, BTN_RELEASE, 500}};
    EXPECT_EQ(events, expected);
}

TEST_P(ButtonsTest, InterruptStopsTheRepeatUntilRelease) {
    enroll(0, UP, ALL);
    key(BUT_UP, true);
    run(510);
    // The press and the long press at 505.
    ASSERT_EQ(events.size(), 2u);
    BUTTON_InterruptLongPress();
    run(500);
    key(BUT_UP, false);
    ASSERT_EQ(events.size(), 3u);
    // The interrupt stops the repeats but does not undo the long press, so the release still
    // carries the long flag.
    EXPECT_EQ(events[2].flags, BTN_RELEASE | BTN_LONGRELEASE);
    // The next press starts a fresh cycle.
    key(BUT_UP, true);
    run(510);
    // Three events from the first hold, then a new press and its long press.
    EXPECT_EQ(events.size(), 5u);
    EXPECT_EQ(events.back().flags, BTN_LONGPRESS);
}

TEST_P(ButtonsTest, PriorityActionSeesThePressFirst) {
    enroll(0, ENTER, ALL);
    enroll(1, ENTER, ALL | BTN_PRIORITY);
    key(BUT_ENTER, true);
    key(BUT_ENTER, false);
    // The priority action was registered last but is asked first, and by consuming the press it
    // keeps both events from action 0.
    std::vector<Event> expected = {{1, ENTER, BTN_PRESS, 0}, {1, ENTER, BTN_RELEASE, 0}};
    EXPECT_EQ(events, expected);

    events.clear();
    rec[1].consume = false;
    key(BUT_ENTER, true);
    key(BUT_ENTER, false);
    // The release goes only to the action that consumed the press.
    expected = {{1, ENTER, BTN_PRESS, 0}, {0, ENTER, BTN_PRESS, 0}, {0, ENTER, BTN_RELEASE, 0}};
    EXPECT_EQ(events, expected);
}

TEST_P(ButtonsTest, PressOnlyActionNeverSeesReleases) {
    enroll(0, UP, BTN_PRESS);
    enroll(1, UP, BTN_RELEASE | BTN_LONGPRESS);
    key(BUT_UP, true);
    run(510);
    key(BUT_UP, false);
    // The long press goes to the first action that takes it; the release
    // would only go to the press-only action, which does not want it.
    const std::vector<Event> expected = {{0, UP, BTN_PRESS, 0}, {1, UP, BTN_LONGPRESS, 505}};
    EXPECT_EQ(events, expected);
}

TEST_P(ButtonsTest, ReleaseAfterAnUnconsumedPressIsDropped) {
    rec[0].consume = false;
    enroll(0, UP, ALL);
    key(BUT_UP, true);
    key(BUT_UP, false);
    const std::vector<Event> expected = {{0, UP, BTN_PRESS, 0}};
    EXPECT_EQ(events, expected);
}

TEST_P(ButtonsTest, ReRegisteringMovesAndUpdates) {
    enroll(0, UP, ALL);
    enroll(1, UP, ALL);
    enroll(0, UP, ALL); // now after 1
    key(BUT_UP, true);
    key(BUT_UP, false);
    ASSERT_FALSE(events.empty());
    // With equal priority the order of registration decides, and registering again counts as new.
    EXPECT_EQ(events[0].action, 1);

    events.clear();
    enroll(0, UP, ALL | BTN_PRIORITY); // to the front
    key(BUT_UP, true);
    key(BUT_UP, false);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].action, 0);

    events.clear();
    enroll(0, DOWN, ALL | BTN_PRIORITY); // no longer listens to Up
    key(BUT_UP, true);
    key(BUT_UP, false);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].action, 1);
}

TEST_P(ButtonsTest, AResetDropsEveryActionAndEachComesBackAlone) {
    enroll(0, UP, ALL);
    enroll(1, UP, ALL);
    BUTTON_Init();
    key(BUT_UP, true);
    key(BUT_UP, false);
    EXPECT_TRUE(events.empty());
    // 0 still holds 1 as its successor; back in the list it stands alone.
    rec[0].consume = false;
    enroll(0, UP, ALL);
    key(BUT_UP, true);
    key(BUT_UP, false);
    // Action 0 does not consume, so a link left over from before the reset would show as a second
    // press, recorded by action 1.
    const std::vector<Event> expected = {{0, UP, BTN_PRESS, 0}};
    EXPECT_EQ(events, expected);
}

// The walk has to go on to action 1 although action 0 has just left the list. The second press
// reaches action 1 alone.
TEST_P(ButtonsTest, CallbackMayUnregisterItself) {
    rec[0].consume = false;
    rec[0].unregister_self = true;
    enroll(0, UP, ALL);
    enroll(1, UP, ALL);
    key(BUT_UP, true);
    key(BUT_UP, false);
    key(BUT_UP, true);
    const std::vector<Event> expected = {{0, UP, BTN_PRESS, 0},
                                         {1, UP, BTN_PRESS, 0},
                                         {1, UP, BTN_RELEASE, 0},
                                         {1, UP, BTN_PRESS, 0}};
    EXPECT_EQ(events, expected);
}

TEST_P(ButtonsTest, UnregisteredConsumerGetsNoRelease) {
    rec[0].unregister_self = true;
    enroll(0, UP, ALL);
    enroll(1, UP, ALL);
    key(BUT_UP, true);
    key(BUT_UP, false);
    // The release belongs to the action that consumed the press. Once that one is gone it is
    // dropped and not passed on to action 1.
    const std::vector<Event> expected = {{0, UP, BTN_PRESS, 0}};
    EXPECT_EQ(events, expected);
}

// Up is still held, but the long press names only Down: 300 plus 505 gives 805.
TEST_P(ButtonsTest, SecondKeyBeforeTheLongPressIsItsOwnPress) {
    enroll(0, UP | DOWN, ALL);
    key(BUT_UP, true);
    run(300);
    key(BUT_DOWN, true);
    run(510);
    const std::vector<Event> expected = {
        {0, UP, BTN_PRESS, 0},
        {0, DOWN, BTN_PRESS, 300},
        {0, DOWN, BTN_LONGPRESS, 805}, // the deadline restarted with Down
    };
    EXPECT_EQ(events, expected);
}

TEST_P(ButtonsTest, SecondKeyDuringALongPressIsNotPressed) {
    enroll(0, UP | DOWN, ALL);
    key(BUT_UP, true);
    run(510);
    key(BUT_DOWN, true);
    // Short enough to end before the repeat due at 605.
    run(20);
    key(BUT_DOWN, false);
    key(BUT_UP, false);
    // Down never gets a press, yet its release arrives and takes the long flag, so Up is then
    // released without it. Both carry 530 because key() does not move the clock.
    const std::vector<Event> expected = {
        {0, UP, BTN_PRESS, 0},
        {0, UP, BTN_LONGPRESS, 505},
        {0, DOWN, BTN_RELEASE | BTN_LONGRELEASE, 530},
        {0, UP, BTN_RELEASE, 530},
    };
    EXPECT_EQ(events, expected);
}

// Once far from the 32-bit wrap, once with the long-press deadline across it.
INSTANTIATE_TEST_SUITE_P(Clock, ButtonsTest, ::testing::Values(0x10000u, 0xFFFFFF00u));

} // namespace
