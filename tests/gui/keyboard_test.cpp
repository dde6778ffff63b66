#include "gui/keyboard.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "config/tx.h"
#include "gui/label.h"
#include "list_fixture.h"
#include "platform/sound.h"
#include "services/music.h"

namespace {

constexpr uint16_t KEY1_BG = 0x0010, KEY1_FG = 0xFFFF, KEY2_BG = 0x0400, KEY3_BG = 0x8000;

struct Done {
    int calls = 0, result_seen = -1;
} done;
void on_done(GuiObject *, int *result) {
    done.calls++;
    done.result_seen = result ? *result : -1;
}

// Centres of keys: letter rows start at x 80 (10 keys), 96 (9), 128 (7).
struct Point {
    uint16_t x, y;
};
constexpr Point Q = {96, 70}, W = {128, 70}, A = {112, 122}, Z = {144, 174}, CAPS = {20, 174},
                DEL = {456, 174}, MODE = {25, 226}, SPACE = {240, 226}, DONE = {454, 226};
// The number pad: rows of three at x 192, the 0 alone at 224.
constexpr Point N1 = {208, 70}, N9 = {272, 174}, N0 = {240, 226}, NDEL = DEL;

class Keyboard : public ListScreen {
protected:
    void SetUp() override {
        ListScreen::SetUp();
        done = {};
        Display.keyboard = {0x0000, KEY1_FG, KEY1_BG, 0xFFFF, KEY2_BG, 0xFFFF, KEY3_BG, 0};
        memset(buffer, 'X', sizeof(buffer));
        dir.write("media/sound.ini", "[max_len]\na0 = 100\n");
        MUSIC_Reset();
        SOUND_Init();
        Transmitter.volume = 10;
    }
    void TearDown() override {
        Transmitter.volume = 0;
        ListScreen::TearDown();
    }
    // The text lives in buffer after a guard byte.
    char *open(uint8_t layout, const char *text, uint32_t max) {
        strcpy(buffer + 1, text);
        result = 1;
        GUI_CreateKeyboard(&kb, layout, buffer + 1, max, on_done, &result);
        return buffer + 1;
    }
    void tap(Point p, int holds = 0) {
        GUI_CheckTouch({p.x, p.y}, 0);
        for (int i = 0; i < holds; i++) GUI_CheckTouch({p.x, p.y}, 1);
        GUI_TouchRelease();
    }
    // Whether the warning tone sounds now; it is over afterwards.
    bool warned() {
        size_t from = TEST_AudioSamples().size();
        TEST_Advance(50);
        bool heard = false;
        for (size_t i = from; i < TEST_AudioSamples().size(); i++)
            if (std::fabs(TEST_AudioSamples()[i]) > 0.01f) heard = true;
        TEST_Advance(200);
        return heard;
    }
    char buffer[32];
    GuiKeyboard kb{};
    int result = 1;
};

TEST_F(Keyboard, TypingByTouch) {
    char *text = open(KEYBOARD_ALPHA, "", 20);
    tap(Q);
    tap(W);
    tap(CAPS);
    tap(A);
    tap(CAPS);
    tap(SPACE);
    tap(Z);
    EXPECT_STREQ(text, "qwA z");
    tap(MODE); // symbols: the first row is the digits
    tap(Q);
    EXPECT_STREQ(text, "qwA z1");
    tap(MODE);
    tap(Q);
    EXPECT_STREQ(text, "qwA z1q");
    EXPECT_EQ(done.calls, 0);
}

TEST_F(Keyboard, AFullTextRefusesWithTheWarningSound) {
    char *text = open(KEYBOARD_ALPHA, "abc", 3);
    tap(Q);
    EXPECT_STREQ(text, "abc");
    EXPECT_TRUE(warned());
    EXPECT_EQ(buffer[5], 'X'); // nothing written past the field
}

TEST_F(Keyboard, ATextLongerThanItsFieldIsCut) {
    char *text = open(KEYBOARD_ALPHA, "abcdef", 4);
    EXPECT_STREQ(text, "abcd");
}

// DEL on an empty text used to write before the buffer.
TEST_F(Keyboard, DeleteStopsAtAnEmptyTextAndHoldingItClearsAll) {
    char *text = open(KEYBOARD_ALPHA, "ab", 10);
    tap(DEL);
    tap(DEL);
    tap(DEL);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(buffer[0], 'X');
    strcpy(text, "hello");
    tap(DEL, 1);
    EXPECT_STREQ(text, "");
}

TEST_F(Keyboard, DeleteRemovesAWholeCharacter) {
    char *text = open(KEYBOARD_ALPHA, "a\xc3\xa4", 10); // a, a-umlaut
    tap(DEL);
    EXPECT_STREQ(text, "a");
}

struct NumberCase {
    const char *start;
    uint32_t max;
    Point key;
    const char *expected;
    bool refused;
};

// Digits append arithmetically; the value used to overflow past 32 bits.
TEST_F(Keyboard, NumberPadKeepsTheValueWithinItsMaximum) {
    const NumberCase cases[] = {
        {"99999", 999999, N9, "999999", false},
        {"999999", 999999, N9, "999999", true},
        {"", 999999, N1, "1", false},
        {"0", 999999, N9, "9", false},
        {"12", 999999, NDEL, "1", false},
        {"429496729", 4294967295u, N9, "429496729", true},
        {"429496729", 4294967295u, N1, "4294967291", false},
        {"99999999999999999999", 999, N1, "99999999999999999999", true},
        {"", 0, N0, "0", false},
        {"", 0, N1, "", true},
    };
    for (const NumberCase &c : cases) {
        char *text = open(KEYBOARD_NUM, c.start, c.max);
        tap(c.key);
        EXPECT_STREQ(text, c.expected) << c.start << " max " << c.max;
        EXPECT_EQ(warned(), c.refused) << c.start << " max " << c.max;
        GUI_RemoveObj(&kb.header);
    }
}

TEST_F(Keyboard, ExitCancelsEvenAfterTyping) {
    open(KEYBOARD_ALPHA, "", 10);
    tap(Q);
    key(BUT_EXIT);
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.result_seen, 0);
    key(BUT_EXIT); // the keys are gone with the answer
    EXPECT_EQ(done.calls, 1);
}

TEST_F(Keyboard, DoneByTouchOrByEnter) {
    open(KEYBOARD_ALPHA, "", 10);
    result = 0; // an owner that left it 0 still hears OK
    tap(DONE);
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.result_seen, 1);
    GUI_RemoveObj(&kb.header);
    open(KEYBOARD_NUM, "", 10);
    result = 0;
    key(BUT_DOWN); // 4
    key(BUT_DOWN); // 7
    key(BUT_DOWN); // 0
    key(BUT_RIGHT);
    key(BUT_ENTER);
    EXPECT_EQ(done.calls, 2);
    EXPECT_EQ(done.result_seen, 1);
}

// Keys move the highlight; Enter types the highlighted key. Up and Down keep
// the column, clamped to the row's length.
TEST_F(Keyboard, NavigationWrapsAndKeepsTheColumn) {
    struct Step {
        unsigned key;
        int row, col;
    } steps[] = {
        {BUT_RIGHT, 0, 1}, {BUT_LEFT, 0, 0}, {BUT_LEFT, 0, 9},  // wraps along the row
        {BUT_DOWN, 1, 8},  {BUT_DOWN, 2, 8}, {BUT_DOWN, 3, 2},  // P, L, DEL, DONE
        {BUT_DOWN, 0, 2},  {BUT_UP, 3, 2},   {BUT_LEFT, 3, 1},  // E over the ends; space
        {BUT_UP, 2, 1},    {BUT_UP, 1, 1},   {BUT_ENTER, 1, 1}, // Z, then S
    };
    char *text = open(KEYBOARD_ALPHA, "", 10);
    for (const Step &s : steps) {
        key(s.key);
        EXPECT_EQ(kb.highlight_row, s.row) << "key " << s.key;
        EXPECT_EQ(kb.highlight_col, s.col) << "key " << s.key;
    }
    EXPECT_STREQ(text, "s");
}

// Rights from the first key, then one Down (or Up) and Enter.
TEST_F(Keyboard, DownAndUpTypeTheKeyOfTheSameColumn) {
    const struct {
        uint8_t layout;
        int rights;
        unsigned vertical;
        const char *typed;
    } cases[] = {
        {KEYBOARD_ALPHA, 3, BUT_DOWN, "f"}, // R, then F below it
        {KEYBOARD_ALPHA, 1, BUT_DOWN, "s"}, // W, then S
        {KEYBOARD_ALPHA, 9, BUT_DOWN, "l"}, // P: the shorter row's last key
        {KEYBOARD_NUM, 2, BUT_DOWN, "6"},   // 3, then 6
        {KEYBOARD_NUM, 0, BUT_UP, "0"},     // 1, wrapping to the bottom row
    };
    for (const auto &c : cases) {
        char *text = open(c.layout, "", 10);
        for (int i = 0; i < c.rights; i++) key(BUT_RIGHT);
        key(c.vertical);
        key(BUT_ENTER);
        EXPECT_STREQ(text, c.typed) << c.rights << " rights";
    }
}

TEST_F(Keyboard, AfterATouchTheFirstKeyRestartsAtTheFirstKey) {
    char *text = open(KEYBOARD_ALPHA, "", 10);
    key(BUT_RIGHT);
    key(BUT_RIGHT);
    tap(Z);
    key(BUT_DOWN); // brings the highlight back, no move
    EXPECT_EQ(kb.highlight_row, 0);
    EXPECT_EQ(kb.highlight_col, 0);
    key(BUT_ENTER);
    EXPECT_STREQ(text, "zq");
}

TEST_F(Keyboard, LongEnterOnDelClearsTheText) {
    char *text = open(KEYBOARD_NUM, "1234", 999999);
    key(BUT_DOWN);
    key(BUT_DOWN);
    key(BUT_RIGHT);
    key(BUT_RIGHT);
    key(BUT_RIGHT); // DEL
    key(BUT_ENTER);
    EXPECT_STREQ(text, "123");
    key(BUT_ENTER, 510);
    EXPECT_STREQ(text, "");
}

TEST_F(Keyboard, DrawsKeysInTheirColoursAndTheHighlightSwapped) {
    open(KEYBOARD_ALPHA, "", 10);
    GUI_DrawKeyboard(&kb.header);
    EXPECT_TRUE(TEST_PixelIs(Q.x - 10, Q.y, KEY1_FG)); // highlighted: swapped
    EXPECT_TRUE(TEST_PixelIs(W.x - 10, W.y, KEY1_BG));
    EXPECT_TRUE(TEST_PixelIs(DEL.x - 15, DEL.y, KEY2_BG));
    EXPECT_TRUE(TEST_PixelIs(DONE.x - 15, DONE.y, KEY3_BG));
    EXPECT_TRUE(TEST_PixelIs(200, 30, 0xFFFF)); // the text field
}

TEST_F(Keyboard, EveryTouchGoesToTheKeyboard) {
    GuiLabel under{};
    GUI_CreateLabelBox(
        &under, 90, 60, 20, 20, &Display.font[DEFAULT_FONT], nullptr,
        [](GuiObject *, int8_t, const void *) { ADD_FAILURE(); }, "");
    char *text = open(KEYBOARD_ALPHA, "", 10);
    tap(Q);
    tap({240, 5}); // on no key at all
    EXPECT_STREQ(text, "q");
    GUI_RemoveAllObjects(); // before the label goes out of scope
}

} // namespace
