/*
 * Checks the main page's layout elements: naming their sources, reading them from a file, finding
 * them in the model, placing them on a 480 by 272 screen and choosing toggle icons, with the
 * battery and power texts at the end. Tests build elements by hand or read a layout file, then
 * compare what the functions answer without drawing. The model, the switch positions and the icon
 * strip counts are global, so the fixture resets them before each test.
 */
#include "config/layout.h"

#include <gtest/gtest.h>
#include <string>

#include "config/display.h"
#include "config/model_file.h"
#include "controls/inputs.h"
#include "gui/gui.h"
#include "mixer/model.h"
#include "platform/channels.h"
#include "platform/emulator.h"
#include "services/telemetry.h"
#include "support/files.h"
#include "support/graphics_fixtures.h"
#include "support/virtual_target.h"

namespace {

class Layout : public testing::Test {
protected:
    void SetUp() override {
        TEST_InstallVirtualTarget();
        CHAN_ResetControls();
        MIXER_ClearModel();
        TGLICO_Reset();
    }
    static LayoutElement element(unsigned type, unsigned x, unsigned y, unsigned src = 0) {
        // Zeroing matters for toggles: an entry of extra left unset means no icon.
        LayoutElement e{};
        e.type = type & 0xF;
        ELEM_SetPosition(e, x, y);
        e.src = (uint8_t)src;
        return e;
    }
    static std::string box_name(unsigned src) {
        char buf[32];
        return GetBoxSourceReal(buf, sizeof(buf), src);
    }
};

std::string telemetry_name(unsigned n) {
    char buf[32];
    return TELEMETRY_Name(buf, sizeof(buf), n);
}

// Each range of box sources at both its ends, and past the last one.
TEST_F(Layout, BoxSourceNamesAtEveryBoundary) {
    const struct {
        unsigned src;
        std::string name;
    } cases[] = {
        {0, "None"},  {1, "Clock"},  {2, "Date"},    {3, "Timer1"}, {6, "Timer4"}, {65, "Ch1"},
        {80, "Ch16"}, {81, "Virt1"}, {90, "Virt10"}, {91, "None"},  {255, "None"},
    };
    for (const auto &c : cases) EXPECT_EQ(box_name(c.src), c.name) << "source " << c.src;
    EXPECT_EQ(box_name(BOX_TELEM1), telemetry_name(1));
    // The telemetry range must meet the channels without a gap: its last source, just below
    // BOX_CHAN1, has the number BOX_NUM_TELEM.
    EXPECT_EQ(box_name(BOX_CHAN1 - 1), telemetry_name(BOX_NUM_TELEM));
}

// What the page writes, the model file reads back as the same source, for
// every clock, timer and channel source.
TEST_F(Layout, BoxSourceNamesRoundTripThroughALayoutFile) {
    TempDir dir;
    for (unsigned src = BOX_CLOCK; src <= BOX_LAST; src++) {
        if (BOX_Kind(src) == BoxKind::Telem) continue;
        dir.write("layout.ini", "[gui-480x272]\nSmall-box=8,40," + box_name(src) + "\n");
        // Each pass looks in elem[0], so a read has to replace the old list rather than append to
        // it.
        ASSERT_EQ(CONFIG_ReadLayout(dir.file("layout.ini").c_str()), 1);
        EXPECT_EQ(Model.layout.elem[0].src, src) << box_name(src);
    }
}

TEST_F(Layout, SourcesOutOfRangeForTheirKindReadAsNone) {
    // The rows test a limit and the value past it: a bar takes 26 but not 27. Bit 0x80 may be set
    // on a toggle's switch and is kept; a model picture has no source, so 5 reads as 0.
    const struct {
        unsigned type, src, expected;
    } cases[] = {
        {ELEM_SMALLBOX, BOX_LAST, BOX_LAST},
        {ELEM_BIGBOX, BOX_LAST + 1, 0},
        {ELEM_BAR, 26, 26},
        {ELEM_BAR, 27, 0},
        {ELEM_VTRIM, 10, 10},
        {ELEM_HTRIM, 11, 0},
        {ELEM_TOGGLE, INP_TRN0, INP_TRN0},
        {ELEM_TOGGLE, 0x80 | INP_GEAR0, 0x80 | INP_GEAR0},
        {ELEM_TOGGLE, 127, 0},
        {ELEM_MODELICO, 5, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ELEM_Source(element(c.type, 10, 40, c.src)), c.expected)
            << "kind " << c.type << " source " << c.src;
}

// Nothing is drawn outside the screen, whatever position a model holds.
TEST_F(Layout, ElementsAreKeptInsideTheScreen) {
    // A box too far out is moved, not cut: x 400 becomes 480 - 113 = 367 and y 260 becomes 272 -
    // 24 = 248. Kinds 9 and 15 are refused even at a valid position.
    const struct {
        unsigned type, x, y;
        bool shown;
        GuiBox box;
    } cases[] = {
        {ELEM_SMALLBOX, 8, 40, true, {8, 40, 113, 24}},
        {ELEM_SMALLBOX, 400, 260, true, {367, 248, 113, 24}},
        {ELEM_VTRIM, 511, 511, true, {470, 132, 10, 140}},
        {ELEM_HTRIM, 0, 0, true, {0, 0, 125, 10}}, // a trim may sit at 0,0
        {ELEM_SMALLBOX, 0, 0, false, {}},          // ends the list
        {9, 10, 40, false, {}},
        {15, 10, 40, false, {}},
    };
    for (const auto &c : cases) {
        LayoutElement e = element(c.type, c.x, c.y);
        GuiBox b{};
        EXPECT_EQ(GetWidgetLoc(&e, &b.x, &b.y, &b.width, &b.height), c.shown) << c.type;
        if (!c.shown) continue;
        EXPECT_EQ(b.x, c.box.x) << c.type;
        EXPECT_EQ(b.y, c.box.y) << c.type;
        EXPECT_EQ(b.width, c.box.width) << c.type;
        EXPECT_EQ(b.height, c.box.height) << c.type;
    }
}

TEST_F(Layout, TheModelPictureIsCutAtTheScreensEdges) {
    // Unlike the boxes, the picture keeps its position and loses size: 480 - 440 leaves 40 in
    // width, 272 - 250 leaves 22 in height.
    LayoutElement e = element(ELEM_MODELICO, 440, 250);
    uint16_t x, y, w, h;
    ASSERT_TRUE(GetWidgetLoc(&e, &x, &y, &w, &h));
    EXPECT_EQ(x, 440);
    EXPECT_EQ(y, 250);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 22);
    e = element(ELEM_MODELICO, 500, 300);
    ASSERT_TRUE(GetWidgetLoc(&e, &x, &y, &w, &h));
    EXPECT_LE(x + w, 480);
    EXPECT_LE(y + h, 272);
}

TEST_F(Layout, FindNextElemTakesBothBoxesAndBothTrimsAsOneKind) {
    Model.layout.elem[0] = element(ELEM_BIGBOX, 8, 40, 3);
    Model.layout.elem[1] = element(ELEM_HTRIM, 8, 232, 3);
    Model.layout.elem[2] = element(ELEM_SMALLBOX, 8, 134, 1);
    // elem[3] stays empty and ends the list, so this trim is neither found nor counted.
    Model.layout.elem[4] = element(ELEM_VTRIM, 136, 48, 1); // after the end
    EXPECT_EQ(MAINPAGE_FindNextElem(ELEM_SMALLBOX, 0), 0);
    EXPECT_EQ(MAINPAGE_FindNextElem(ELEM_SMALLBOX, 1), 2);
    EXPECT_EQ(MAINPAGE_FindNextElem(ELEM_VTRIM, 0), 1);
    EXPECT_EQ(MAINPAGE_FindNextElem(ELEM_VTRIM, 2), -1);
    EXPECT_EQ(MAINPAGE_NumElems(), 3u);
}

// Taps a key. An input frame follows the press and another the release, so the controls see both
// and two taps move a switch twice.
void host_key(char key) {
    const char text[2] = {key, 0};
    EMU_HostKey(true, text, key, false);
    CHAN_NextInputFrame();
    EMU_HostKey(false, text, key, false);
    CHAN_NextInputFrame();
}

// The last switch has two positions: its third icon is never looked at,
// nor the inputs after it.
TEST_F(Layout, ToggleIconsFollowOnlyTheSwitchsOwnPositions) {
    LayoutElement e = element(ELEM_TOGGLE, 10, 40, INP_TRN0);
    e.extra[0] = 5;
    e.extra[1] = 6;
    e.extra[2] = 7;
    EXPECT_EQ(MAINPAGE_TogglePositions(INP_TRN0), 2u);
    EXPECT_EQ(MAINPAGE_ToggleIcon(e), 5u);
    host_key(',');
    EXPECT_EQ(MAINPAGE_ToggleIcon(e), 6u);
    e.extra[1] = 0;
    EXPECT_EQ(MAINPAGE_ToggleIcon(e), 0u); // no icon for the active position: hidden
}

TEST_F(Layout, AThreePositionToggleShowsTheIconOfTheActivePosition) {
    LayoutElement e = element(ELEM_TOGGLE, 10, 40, INP_FMOD0);
    // extra[1] stays 0, so the middle position shows nothing and the icons run 5, 0, 7.
    e.extra[0] = 5;
    e.extra[2] = 7;
    EXPECT_EQ(MAINPAGE_TogglePositions(INP_FMOD0), 3u);
    EXPECT_EQ(MAINPAGE_ToggleIcon(e), 5u);
    host_key('n');
    EXPECT_EQ(MAINPAGE_ToggleIcon(e), 0u);
    host_key('n');
    EXPECT_EQ(MAINPAGE_ToggleIcon(e), 7u);
}

TEST_F(Layout, ToggleIconsOfMissingStripsShowTheFirstIcon) {
    TempDir dir;
    ChangeDir in(dir.path());
    // No strip files at all: every icon falls back to the first.
    uint16_t x_off;
    // The path is returned even though no such file exists here.
    EXPECT_STREQ(TGLICO_GetImage(64 + 1, &x_off), "media/toggle0.bmp");
    EXPECT_EQ(x_off, 0);
    EXPECT_EQ(TGLICO_Count(1), 0u);
    EXPECT_EQ(TGLICO_Count(NUM_TOGGLE_FILES), 0u);
}

TEST_F(Layout, AStartCountsTheStripsAfresh) {
    TempDir dir;
    ChangeDir in(dir.path());
    // The count is the width of the strip in icons: 3 * TOGGLE_ICON_W gives 3.
    dir.write("mymedia/toggle3.bmp", TEST_MakeBmp(BMP_RGB565, 3 * TOGGLE_ICON_W, TOGGLE_ICON_H,
                                                  [](int, int) { return 0; }));
    EXPECT_EQ(TGLICO_Count(3), 3u);
    TempDir other; // the shipped folder's own strip, this time
    ChangeDir there(other.path());
    other.write("media/toggle3.bmp", TEST_MakeBmp(BMP_RGB565, 2 * TOGGLE_ICON_W, TOGGLE_ICON_H,
                                                  [](int, int) { return 0; }));
    // Forgets the count of 3, so the strip in the new current directory is measured instead.
    TGLICO_Reset();
    EXPECT_EQ(TGLICO_Count(3), 2u);
    uint16_t x_off;
    // The strip number sits above TOGGLE_FILE_SHIFT and the icon within the strip below it: this
    // is icon 1 of strip 3.
    EXPECT_STREQ(TGLICO_GetImage(3 << TOGGLE_FILE_SHIFT | 1, &x_off), "media/toggle3.bmp");
    TempDir none; // and no strip at all
    ChangeDir nowhere(none.path());
    TGLICO_Reset();
    EXPECT_EQ(TGLICO_Count(3), 0u);
}

TEST_F(Layout, BatteryReadOut) {
    char buf[16];
    // The value is in millivolts and is cut, not rounded: 12345 gives 12.34. 1000 still shows
    // dashes, while 1010 shows as a number, padded in front to the width of "12.34V".
    EXPECT_STREQ(MAINPAGE_BatteryText(buf, sizeof(buf), 1000), "-.--V");
    EXPECT_STREQ(MAINPAGE_BatteryText(buf, sizeof(buf), 1010), " 1.01V");
    EXPECT_STREQ(MAINPAGE_BatteryText(buf, sizeof(buf), 12345), "12.34V");
    EXPECT_STREQ(MAINPAGE_TxPowerName(0), "100uW");
    EXPECT_STREQ(MAINPAGE_TxPowerName(7), "150mW");
    // A number far out of range gives the same name as 7.
    EXPECT_STREQ(MAINPAGE_TxPowerName(200), "150mW");
}

} // namespace
