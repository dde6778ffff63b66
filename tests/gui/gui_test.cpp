/*
 * Checks the GUI library by drawing on a virtual screen and reading the pixels back, and by
 * counting the callbacks that labels, dialogs and buttons receive. The background tests fill the
 * screen with a marker colour, draw one rectangle and compare the whole screen; another runs the
 * program headless and compares its screenshot. The object tests build a linked list of labels,
 * send keys and touches and look at the selection, the list and the redraw state. The dialog tests
 * add an open dialog on top of that setup. Much of the state is global (Display, FullRedraw,
 * objDIALOG, the counters), so each fixture sets what it relies on before its test runs.
 */
#include "gui/gui.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <png.h>

#include "config/display.h"
#include "gui/button.h"
#include "gui/dialog.h"
#include "gui/label.h"
#include "gui_fixture.h"
#include "platform/lcd.h"
#include "support/files.h"
#include "support/graphics_fixtures.h"
#include "support/screen.h"
#include "support/virtual_target.h"

namespace {

// HEADER, BODY and DIALOG are pure red, green and blue in RGB565, so a pixel painted from the
// wrong source can't pass for another of the three.
constexpr uint16_t SENTINEL = 0x1234, HEADER = 0xF800, BODY = 0x07E0, DIALOG = 0x001F;

// The colour depends on the position: one pixel to the right adds 131 and one down adds 7, so a
// copy shifted by a pixel fails the comparison. Pixel (10, 20) is 1310 + 140 = 1450.
uint16_t pattern(int x, int y) {
    return (uint16_t)(x * 131 + y * 7);
}

std::string background_image() {
    return TEST_MakeBmp(BMP_RGB565, LCD_WIDTH, LCD_HEIGHT, pattern);
}

class Background : public testing::Test {
protected:
    void SetUp() override {
        TEST_InstallVirtualTarget();
        TEST_FillScreen(SENTINEL);
        // Zeroing leaves drawn_background at 0, the setting under which the image is copied; the
        // test of the painted colours sets it to 1 itself.
        memset(&Display, 0, sizeof(Display));
        Display.background.hd_color = HEADER;
        Display.background.bg_color = BODY;
        Display.font[DIALOGBODY_FONT].fill_color = DIALOG;
        FullRedraw = 0;
        objDIALOG = nullptr;
        dir.write("media/zuve12.bmp", background_image());
        cd = std::make_unique<ChangeDir>(dir.path());
    }
    // objDIALOG may point at the fixture's own dialog, which is destroyed after this; a later test
    // must not find the stale pointer.
    void TearDown() override { objDIALOG = nullptr; }

    // The rectangle shows expected(x, y); the rest of the screen is untouched.
    void expect_painted(int x, int y, int w, int h,
                        const std::function<uint16_t(int, int)> &expected) {
        // Scans the whole screen, so painting too much fails as well as painting too little.
        // ASSERT leaves this helper at the first wrong pixel, but the calling test carries on
        // after it.
        for (int sy = 0; sy < LCD_HEIGHT; sy++)
            for (int sx = 0; sx < LCD_WIDTH; sx++) {
                // The right and bottom edges are exclusive: x 10 with width 30 covers columns 10
                // to 39.
                bool inside = sx >= x && sx < x + w && sy >= y && sy < y + h;
                ASSERT_TRUE(TEST_PixelIs(sx, sy, inside ? expected(sx, sy) : SENTINEL))
                    << sx << "," << sy;
            }
    }

    // Members are destroyed in reverse order, so cd goes before the directory it was made from.
    TempDir dir;
    std::unique_ptr<ChangeDir> cd;
    GuiDialog dialog{};
};

TEST_F(Background, CopiedFromTheBackgroundImage) {
    // The expected colours use screen coordinates, so the image must be copied from the same place
    // it is drawn to: the corner (10, 20) shows 1450, not the image's first pixel.
    GUI_DrawBackground(10, 20, 30, 40);
    expect_painted(10, 20, 30, 40, pattern);
}

TEST_F(Background, PaintedInTheHeaderAndBodyColours) {
    Display.background.drawn_background = 1;
    // The header colour fills rows 0 to 31 and the body starts at row 32. The first rectangle
    // spans rows 20 to 39 and so crosses the border, with 12 header rows and 8 body rows; the
    // other two stop just before it and start exactly on it.
    auto drawn = [](int, int y) { return y < 32 ? HEADER : BODY; };
    GUI_DrawBackground(5, 20, 10, 20);
    expect_painted(5, 20, 10, 20, drawn);
    // Without a refill the pixels of the previous rectangle would count as painted outside the
    // next one.
    TEST_FillScreen(SENTINEL);
    GUI_DrawBackground(0, 0, 4, 32);
    expect_painted(0, 0, 4, 32, drawn);
    TEST_FillScreen(SENTINEL);
    GUI_DrawBackground(100, 32, 4, 1);
    expect_painted(100, 32, 4, 1, drawn);
}

TEST_F(Background, NothingForAnEmptyRectangle) {
    GUI_DrawBackground(10, 10, 0, 5);
    GUI_DrawBackground(10, 10, 5, 0);
    EXPECT_EQ(TEST_CountOther(SENTINEL), 0);
}

TEST_F(Background, DuringAFullRedrawOnlyTheWholeScreen) {
    // While a full redraw is pending, a partial rectangle paints nothing; the call for the whole
    // screen does the work.
    FullRedraw = 1;
    GUI_DrawBackground(10, 20, 30, 40);
    EXPECT_EQ(TEST_CountOther(SENTINEL), 0);
    // With a dialog open and FullRedraw at 2, the whole screen still gets the image. The dialog's
    // body colour applies when no full redraw is pending, as the next test shows.
    objDIALOG = &dialog.header;
    FullRedraw = 2;
    GUI_DrawBackground(0, 0, LCD_WIDTH, LCD_HEIGHT);
    expect_painted(0, 0, LCD_WIDTH, LCD_HEIGHT, pattern);
}

TEST_F(Background, DialogBodyColourWhileADialogIsOpen) {
    objDIALOG = &dialog.header;
    GUI_DrawBackground(10, 20, 30, 40);
    expect_painted(10, 20, 30, 40, [](int, int) { return DIALOG; });
}

// The first screen is the background: no screen objects exist yet.
TEST(FirstScreen, ShowsTheBackground) {
    TempDir run;
    run.write("filesystem/zuve12/media/zuve12.bmp", background_image());
    RunResult r =
        TEST_RunHeadless(run.path(), "wait 300\nscreenshot " + run.file("shot.png") + "\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, run.file("shot.png").c_str()));
    // The format must be set before PNG_IMAGE_SIZE is used, because the buffer size follows from
    // it: three bytes a pixel here.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    // The loop below indexes with LCD_WIDTH and LCD_HEIGHT, so a screenshot of another size has to
    // stop the test here, before rows are misread or the buffer is overrun.
    ASSERT_EQ(image.width, (unsigned)LCD_WIDTH);
    ASSERT_EQ(image.height, (unsigned)LCD_HEIGHT);
    for (int y = 0; y < LCD_HEIGHT; y++)
        for (int x = 0; x < LCD_WIDTH; x++) {
            Rgb want = LCD_Expand(pattern(x, y));
            const uint8_t *p = &rgb[(size_t)(y * LCD_WIDTH + x) * 3];
            ASSERT_TRUE(p[0] == want.r && p[1] == want.g && p[2] == want.b) << x << "," << y;
        }
}

// ---- the object core ----

namespace core {

// The counters are global because the callbacks are plain functions and label() passes them no
// data pointer through which they could reach the fixture.
struct Touches {
    int presses = 0, holds = 0, releases = 0;
} touches;

void count_touch(GuiObject *, int8_t press_type, const void *) {
    if (press_type == TOUCH_FIRST) touches.presses++;
    if (press_type == TOUCH_HOLD) touches.holds++;
    if (press_type == TOUCH_RELEASED) touches.releases++;
}

int drawn;
// Serves as the label's text source, so a call means that a label was drawn; the empty string
// keeps text out of the pixel checks.
const char *count_draw(GuiObject *, const void *) {
    drawn++;
    return "";
}

class Core : public GuiScreen {
protected:
    void SetUp() override {
        GuiScreen::SetUp();
        touches = {};
        drawn = 0;
    }
    // A touchable label (selectable) or a plain one.
    void label(GuiLabel *l, uint16_t x, uint16_t y, uint16_t w, uint16_t h, bool touchable) {
        // The touch callback is what makes a label selectable: with a null one, GUI_IsSelectable
        // is false and key navigation passes over it.
        GUI_CreateLabelBox(l, x, y, w, h, &Display.font[DEFAULT_FONT], count_draw,
                           touchable ? count_touch : nullptr, nullptr);
    }
    GuiLabel a{}, b{}, c{}, d{};
};

TEST_F(Core, ObjectsAreLinkedInCreationOrder) {
    label(&a, 0, 40, 10, 10, true);
    label(&b, 0, 60, 10, 10, false);
    EXPECT_EQ(objHEAD, &a.header);
    EXPECT_EQ(a.header.next, &b.header);
    EXPECT_TRUE(a.header.flags & GUI_USED);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&b.header));
    EXPECT_TRUE(GUI_IsSelectable(&a.header));
    EXPECT_FALSE(GUI_IsSelectable(&b.header));
}

// Re-creating a linked object used to clear its link first, cutting the
// list after it (or looping it when appended again).
TEST_F(Core, RecreatingALinkedObjectKeepsTheListWhole) {
    label(&a, 0, 40, 10, 10, true);
    label(&b, 0, 60, 10, 10, true);
    label(&c, 0, 80, 10, 10, true);
    // The object is taken out of its old place and appended at the end, so a, b, c becomes a, c, b
    // and the length stays 3.
    label(&b, 0, 60, 20, 10, true);
    EXPECT_EQ(list_length(), 3);
    EXPECT_EQ(a.header.next, &c.header);
    EXPECT_EQ(c.header.next, &b.header);
    EXPECT_EQ(b.header.next, nullptr);
}

TEST_F(Core, RemovingTheSelectedObjectDropsTheSelectionSilently) {
    // Static, so that the lambda can use it without a capture and still convert to a plain
    // function pointer. It keeps its value between runs, hence the reset.
    static int notified;
    notified = 0;
    label(&a, 0, 40, 10, 10, true);
    label(&b, 0, 60, 10, 10, true);
    GUI_SetSelected(&b.header);
    // Registered after the selection is made, so that selecting b can't be counted as a
    // notification.
    GUI_SelectionNotify([](GuiObject *) { notified++; });
    GUI_RemoveObj(&b.header);
    EXPECT_EQ(GUI_GetSelected(), nullptr);
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(b.header.flags & GUI_USED);
    // Removing an object while others remain asks for level 1; removing the last one, below,
    // raises it to 2.
    EXPECT_EQ(FullRedraw, 1);
    GUI_RemoveObj(&a.header);
    EXPECT_EQ(FullRedraw, 2);
    EXPECT_TRUE(GUI_IsEmpty());
}

TEST_F(Core, RemoveHierObjectsKeepsWhatComesBefore) {
    label(&a, 0, 40, 10, 10, true);
    label(&b, 0, 60, 10, 10, true);
    label(&c, 0, 80, 10, 10, true);
    GuiLabel stranger{};
    GUI_RemoveHierObjects(&stranger.header); // not in the list: nothing happens
    EXPECT_EQ(list_length(), 3);
    // Takes b and everything created after it, here c, and leaves a.
    GUI_RemoveHierObjects(&b.header);
    EXPECT_EQ(list_length(), 1);
    EXPECT_EQ(FullRedraw, 1);
    GUI_RemoveHierObjects(&a.header);
    EXPECT_TRUE(GUI_IsEmpty());
    EXPECT_EQ(FullRedraw, 2);
}

// Selection walks over a, (b not selectable), (c hidden), d.
TEST_F(Core, ButtonNavigationSkipsAndWrapsAround) {
    label(&a, 0, 40, 10, 10, true);
    label(&b, 0, 60, 10, 10, false);
    label(&c, 0, 80, 10, 10, true);
    label(&d, 0, 100, 10, 10, true);
    GUI_SetHidden(&c.header, true);
    struct Step {
        unsigned key;
        GuiObject *selected;
    } steps[] = {
        {BUT_UP, &a.header},                          // Up with nothing selected starts at the top
        {BUT_DOWN, &d.header}, {BUT_DOWN, &a.header}, // wraps to the first
        {BUT_UP, &d.header},                          // wraps to the last
        {BUT_UP, &a.header},   {BUT_EXIT, nullptr},   // Exit drops the selection
        {BUT_DOWN, &a.header},
    };
    // The steps share one selection, each starting where the last one ended, so their order
    // matters. The first Down goes from a past b and c to d.
    for (const Step &s : steps) {
        key(s.key);
        EXPECT_EQ(GUI_GetSelected(), s.selected) << "after key " << s.key;
    }
}

TEST_F(Core, NavigationWithoutSelectableObjectsChangesNothing) {
    label(&a, 0, 40, 10, 10, false);
    key(BUT_DOWN);
    key(BUT_UP);
    EXPECT_EQ(GUI_GetSelected(), nullptr);
}

TEST_F(Core, TouchesOnBoxEdges) {
    struct Case {
        uint16_t x, y;
        bool inside;
    } cases[] = {
        {10, 40, true}, {29, 49, true}, {30, 40, false}, {10, 50, false},
        {9, 45, false}, {50, 60, true}, {51, 60, false}, // the zero-width box holds x only
    };
    // The box covers x 10 to 29 and y 40 to 49, so (29, 49) is the last point inside, while x 30
    // and y 50 are already outside.
    label(&a, 10, 40, 20, 10, true);
    label(&b, 50, 60, 0, 10, true);
    for (const Case &k : cases) {
        touches = {};
        GUI_CheckTouch({k.x, k.y}, 0);
        // Each case has to end its touch: an object still held would refuse the next press.
        GUI_TouchRelease();
        EXPECT_EQ(touches.presses, k.inside ? 1 : 0) << k.x << "," << k.y;
    }
}

TEST_F(Core, ATouchStaysWithTheObjectItBeganOn) {
    label(&a, 10, 40, 20, 10, true);
    label(&b, 10, 60, 20, 10, true);
    GUI_CheckTouch({12, 42}, 0);
    GUI_CheckTouch({12, 62}, 0); // refused while a is held
    // A second argument of 1 continues a touch and arrives as a hold, where 0 begins a new one.
    GUI_CheckTouch({12, 42}, 1);
    GUI_TouchRelease();
    EXPECT_EQ(touches.presses, 1);
    EXPECT_EQ(touches.holds, 1);
    EXPECT_EQ(touches.releases, 1);
    EXPECT_EQ(objTOUCHED, nullptr);
}

TEST_F(Core, HiddenObjectsAreErasedAndSkipped) {
    label(&a, 10, 40, 20, 10, true);
    GUI_RefreshScreen();
    // The label has been drawn by now, so whatever replaces the marker colour comes from hiding
    // it. The erased area is exactly its box: (29, 49) is repainted, (30, 40) is not.
    TEST_FillScreen(SENTINEL);
    GUI_SetHidden(&a.header, true);
    GUI_SetHidden(&a.header, true); // no change: no second repaint asked
    GUI_RefreshScreen();
    EXPECT_TRUE(TEST_PixelIs(10, 40, TEST_BODY));
    EXPECT_TRUE(TEST_PixelIs(29, 49, TEST_BODY));
    EXPECT_TRUE(TEST_PixelIs(30, 40, SENTINEL));
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&a.header));
    GUI_CheckTouch({12, 42}, 0);
    EXPECT_EQ(touches.presses, 0);
    key(BUT_DOWN);
    EXPECT_EQ(GUI_GetSelected(), nullptr);
}

TEST_F(Core, OnlyDirtyObjectsAreRedrawn) {
    label(&a, 10, 40, 20, 10, false);
    label(&b, 10, 60, 20, 10, false);
    GUI_DrawScreen();
    EXPECT_EQ(drawn, 2);
    // Marks b alone, so the next refresh adds one draw to the two of GUI_DrawScreen. That refresh
    // clears the mark, and the one after it draws nothing.
    _GUI_Redraw(&b.header);
    GUI_RefreshScreen();
    EXPECT_EQ(drawn, 3);
    GUI_RefreshScreen();
    EXPECT_EQ(drawn, 3);
}

TEST_F(Core, TheSelectionIsFramedInsideTheBox) {
    label(&a, 10, 40, 20, 10, true);
    GUI_SetSelected(&a.header);
    GUI_RefreshScreen();
    EXPECT_TRUE(TEST_PixelIs(10, 40, TEST_SELECT));
    EXPECT_TRUE(TEST_PixelIs(29, 49, TEST_SELECT));
    // One pixel in from the corner the frame colour is gone, so the frame is one pixel thick there
    // and lies within the box.
    EXPECT_FALSE(TEST_PixelIs(11, 41, TEST_SELECT));
    EXPECT_FALSE(TEST_PixelIs(30, 40, TEST_SELECT));
}

// ---- dialogs and the modal rule ----

uint8_t closed_with;
int closed;
void dialog_done(uint8_t state, void *) {
    closed_with = state;
    closed++;
}

class Modal : public Core {
protected:
    void SetUp() override {
        Core::SetUp();
        closed = 0;
        // Neither of the values a dialog closes with here, 0 for Cancel and 1 for OK, so a
        // callback that never ran can't look like an answer.
        closed_with = 0xFF;
        label(&a, 0, 40, 100, 40, true);  // under the dialog
        label(&b, 300, 40, 20, 20, true); // beside it
        // Selected before the dialog opens, so that a test can check that closing gives the
        // selection back.
        GUI_SetSelected(&b.header);
        GUI_DrawScreen();
        // The dialog covers x 50 to 249 and y 50 to 199. Label a, reaching to x 99 and y 79, lies
        // partly under it; b starts at x 300, clear of it.
        GUI_CreateDialog(&dialog, 50, 50, 200, 150, "Title", nullptr, dialog_done, dtOkCancel,
                         const_cast<char *>("Message"));
        GUI_RefreshScreen();
        // Starts the count after the first drawing, so the tests see only the draws they cause.
        drawn = 0;
    }
    GuiDialog dialog{};
};

TEST_F(Modal, OpeningSelectsCancelAndCapturesNavigation) {
    EXPECT_EQ(GUI_IsModal(), &dialog.header);
    EXPECT_EQ(GUI_GetSelected(), &dialog.but2.header);
    // but2 is the last object of the dialog, so Down wraps to but1 instead of going on to a or b.
    key(BUT_DOWN);
    EXPECT_EQ(GUI_GetSelected(), &dialog.but1.header); // only the dialog's buttons
    key(BUT_DOWN);
    EXPECT_EQ(GUI_GetSelected(), &dialog.but2.header);
    GUI_CheckTouch({305, 45}, 0); // the label beside the dialog takes no touch
    GUI_TouchRelease();
    EXPECT_EQ(touches.presses, 0);
}

TEST_F(Modal, FullRedrawOneIsDroppedTwoRepaintsEverything) {
    // Level 1 is reset without drawing a label while a dialog is open. Level 2 draws both labels
    // and the header again, then the dialog over them.
    FullRedraw = 1;
    GUI_RefreshScreen();
    EXPECT_EQ(FullRedraw, 0);
    EXPECT_EQ(drawn, 0);
    FullRedraw = 2;
    TEST_FillScreen(SENTINEL);
    GUI_RefreshScreen();
    EXPECT_EQ(drawn, 2);
    EXPECT_TRUE(TEST_PixelIs(60, 100, TEST_DIALOG)); // the dialog's body drawn again
    EXPECT_TRUE(TEST_PixelIs(0, 0, TEST_HEADER));
}

TEST_F(Modal, ExitClosesAsCancelAndTheAreaIsRepainted) {
    key(BUT_EXIT);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(closed_with, 0);
    EXPECT_EQ(objDIALOG, nullptr);
    // Closing asks for a repaint of the dialog's box, not a full redraw: (60, 100) lies inside it,
    // while (260, 100) is past its right edge at x 249 and keeps the marker.
    EXPECT_EQ(FullRedraw, 0);
    EXPECT_EQ(GUI_GetSelected(), &b.header); // given back
    EXPECT_FALSE(dialog.but1.header.flags & GUI_USED);
    TEST_FillScreen(SENTINEL);
    GUI_RefreshScreen();
    EXPECT_TRUE(TEST_PixelIs(60, 100, TEST_BODY));
    EXPECT_TRUE(TEST_PixelIs(260, 100, SENTINEL)); // outside the dialog's box
    EXPECT_EQ(drawn, 2);                           // the label under it, and every label
}

TEST_F(Modal, EnterOnOkClosesAsOk) {
    key(BUT_DOWN); // to OK
    // Press and release are sent separately to look at the state in between: the button is held,
    // but the dialog closes only on release.
    set_key(BUT_ENTER, true);
    EXPECT_EQ(objTOUCHED, &dialog.but1.header); // drawn pressed until released
    EXPECT_EQ(closed, 0);
    set_key(BUT_ENTER, false);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(closed_with, 1);
}

TEST_F(Modal, WhileOpenOtherObjectsRepaintInTheBodyColour) {
    TEST_FillScreen(SENTINEL);
    // The corner lies outside the dialog and in the header rows, yet it gets the dialog's colour:
    // the rule depends on a dialog being open, not on where the rectangle is.
    GUI_DrawBackground(0, 0, 5, 5);
    EXPECT_TRUE(TEST_PixelIs(0, 0, TEST_DIALOG));
}

// ---- buttons ----

GuiButton page_button;
// Runs as the button's own action and wipes the button while its release is still being handled,
// as a page does when one of its buttons leaves it.
void tear_down_page(GuiObject *, const void *) {
    GUI_RemoveAllObjects();
    memset(&page_button, 0, sizeof(page_button));
}

TEST_F(Core, AButtonActsOnReleaseAndMayRemoveItself) {
    GUI_CreateButton(&page_button, 10, 40, BUTTON_32, nullptr, tear_down_page, nullptr);
    GUI_CheckTouch({12, 42}, 0);
    EXPECT_EQ(objTOUCHED, &page_button.header);
    EXPECT_TRUE(GUI_IsEmpty() == false);
    GUI_TouchRelease();
    EXPECT_TRUE(GUI_IsEmpty());
    // The callback left the button all zero, so a non-zero byte found now was written by the
    // release handling after the callback returned.
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&page_button);
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(page_button), [](uint8_t v) { return v == 0; }))
        << "the button was written after its callback";
}

} // namespace core

} // namespace
