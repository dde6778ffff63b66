/*
 * Feeds single section, key and value triples to the display style reader's line handler and
 * checks which bytes of the global Display structure change. The fixture clears Display and
 * FontNames before each test, so an expected zero means the field was left alone. Most tests send
 * a few lines and then read the field or flag back. The table tests also blank the field they
 * expected to change and require everything else to be zero, which catches a write to the wrong
 * place. The last test goes through CONFIG_ReadDisplay instead of single lines.
 */
#include "config/display.h"

#include <cstring>
#include <gtest/gtest.h>

#include "graphics/lcd_string.h"

namespace {

class DisplayStyleFile : public testing::Test {
protected:
    // Display, FontNames and the reader's own state outlive a test, so all three are reset here;
    // otherwise font numbers and flags from one test would show up in the next.
    void SetUp() override {
        memset(&Display, 0, sizeof(Display));
        memset(FontNames, 0, sizeof(FontNames));
        CONFIG_ResetDisplayFile();
    }
    // Returns the handler's verdict: 1 for a line that was taken or skipped on purpose, another
    // value for an error line.
    int line(const char *section, const char *key, const char *value) {
        return CONFIG_DisplayIniHandler(nullptr, section, key, value);
    }
    // Compares the bytes of the whole structure with a zeroed one, so a stray write to a field no
    // test names is noticed too.
    bool untouched() {
        DisplayStyle zero{};
        return memcmp(&Display, &zero, sizeof(Display)) == 0;
    }
};

// Each colour keeps its top 5, 6 and 5 bits. 2EA7E0 gives 0x2E >> 3 = 5, 0xA7 >> 2 = 41 and 0xE0
// >> 3 = 28, packed as 5 << 11 | 41 << 5 | 28 = 0x2D3C. 070307 loses all its set bits and becomes
// 0. Reading stops at the first character that is not a hex digit, so FF00zz counts as 00FF00.
TEST_F(DisplayStyleFile, ColoursBecomeRgb565) {
    const struct {
        const char *text;
        uint16_t rgb565;
    } cases[] = {
        {"FF0000", 0xF800},   {"00FF00", 0x07E0},
        {"0000FF", 0x001F},   {"FFFFFF", 0xFFFF},
        {"0x2EA7E0", 0x2D3C}, {"2ea7e0", 0x2D3C},
        {"070307", 0x0000},   {"zz", 0},
        {"FF00zz", 0x07E0},   {"", 0},
    };
    for (const auto &c : cases) EXPECT_EQ(get_color(c.text), c.rgb565) << c.text;
}

TEST_F(DisplayStyleFile, LabelSectionsAfterAnySeparator) {
    for (const char *section : {"font-bigbox", "font.bigbox", "FONT_BIGBOX", "fontXbigbox"}) {
        // Cleared per spelling, so that each one has to store the colour itself instead of passing
        // on the previous result.
        memset(&Display, 0, sizeof(Display));
        EXPECT_EQ(line(section, "font_color", "FF0000"), 1);
        EXPECT_EQ(Display.font[BIGBOX_FONT].font_color, 0xF800) << section;
    }
    EXPECT_EQ(line("font-BUTTON", "bg_color", "00FF00"), 1);
    EXPECT_EQ(Display.font[BUTTON_FONT].fill_color, 0x07E0);
    EXPECT_EQ(line("font-batt_alarm", "outline_color", "0000FF"), 1);
    EXPECT_EQ(Display.font[BATTALARM_FONT].outline_color, 0x001F);
}

// Only an unknown label name counts as an error. An unknown key under a known label is passed over
// with 1, and neither kind of line may change a field.
TEST_F(DisplayStyleFile, UnknownLabelIsAnErrorLineAndChangesNothing) {
    EXPECT_NE(line("font-huge", "font_color", "FF0000"), 1);
    EXPECT_EQ(line("fonts", "font_color", "FF0000"), 1); // too short: not a label section
    EXPECT_EQ(line("font-default", "colour", "FF0000"), 1);
    EXPECT_TRUE(untouched());
}

TEST_F(DisplayStyleFile, BoxTypesByName) {
    const char *names[] = {"none",      "center",    "fill",    "outline",
                           "underline", "squarebox", "Inverted"};
    // The position of a name in the list is the style number it must store.
    for (uint32_t box = 0; box < 7; box++) {
        line("font-title", "box_type", names[box]);
        EXPECT_EQ(Display.font[TITLE_FONT].style, box) << names[box];
    }
    // An unknown box type keeps the style already set, here the 6 left by the last pass of the
    // loop.
    line("font-title", "box_type", "rounded");
    EXPECT_EQ(Display.font[TITLE_FONT].style, LABEL_INVERTED);
}

// A font name gets the next number from 1 when it first appears, in whatever section that is, and
// later uses share it without regard to case. Here normal is 1, bold 2 and BIG 3, so Normal gives
// 1 again and big gives 3.
TEST_F(DisplayStyleFile, FontsAreNumberedInOrderOfFirstAppearance) {
    line("font-default", "font", "normal");
    line("font-title", "font", "bold");
    line("keyboard", "font", "BIG");
    line("listbox", "font", "Normal");
    line("font-bigbox", "font", "big");
    EXPECT_EQ(Display.font[DEFAULT_FONT].font, 1);
    EXPECT_EQ(Display.font[TITLE_FONT].font, 2);
    EXPECT_EQ(Display.keyboard.font, 3);
    EXPECT_EQ(Display.listbox.font, 1);
    EXPECT_EQ(Display.font[BIGBOX_FONT].font, 3);
    // FontNames counts from 0, so font 3 sits at index 2, in the spelling that was seen first.
    EXPECT_STREQ(FontNames[2], "BIG");
}

// Both sections have the same keys but separate colours, and each has its own transparent bit in
// the shared Display.flags.
TEST_F(DisplayStyleFile, BarsAndTrims) {
    line("trim", "fg_color", "FFFFFF");
    EXPECT_EQ(Display.trim.fg_color_pos, 0xFFFF);
    EXPECT_EQ(Display.trim.fg_color_neg, 0xFFFF);
    EXPECT_EQ(Display.trim.fg_color_zero, 0xFFFF);
    EXPECT_EQ(Display.bargraph.fg_color_pos, 0);
    // fg_color fills all three foreground colours, so a more specific key has to come after it to
    // override one of them.
    line("trim", "fg_color_zero", "FF0000");
    EXPECT_EQ(Display.trim.fg_color_zero, 0xF800);
    EXPECT_EQ(Display.trim.fg_color_pos, 0xFFFF);

    line("bargraph", "transparent", "1");
    EXPECT_EQ(Display.flags, BAR_TRANSPARENT);
    line("trim", "transparent", "1");
    EXPECT_EQ(Display.flags, BAR_TRANSPARENT | TRIM_TRANSPARENT);
    // Clearing one section's bit must leave the other section's bit set.
    line("bargraph", "transparent", "0");
    EXPECT_EQ(Display.flags, TRIM_TRANSPARENT);

    line("BarGraph", "outline_color", "00FF00");
    line("bargraph", "bg_color", "0000FF");
    EXPECT_EQ(Display.bargraph.outline_color, 0x07E0);
    EXPECT_EQ(Display.bargraph.bg_color, 0x001F);
    EXPECT_EQ(Display.trim.outline_color, 0);
}

// Each row names a line, the address and byte size of the field it must set, and the value
// expected there. Sizes are 1 for heights and widths and 2 for colours and drawn_background. A
// one-byte field keeps the low byte, so 300 is stored as 44. The general-extra row shows that text
// after "general" is accepted.
TEST_F(DisplayStyleFile, ComponentSections) {
    const struct {
        const char *section, *key, *value;
        const void *field;
        int size;
        uint32_t expected;
    } cases[] = {
        {"general", "header_height", "32", &Display.general.header_height, 1, 32},
        {"general", "header_widget_height", "31", &Display.general.header_widget_height, 1, 31},
        {"general", "LINE_HEIGHT", "20", &Display.general.line_height, 1, 20},
        {"general-extra", "line_space", "2", &Display.general.line_space, 1, 2},
        {"general", "line_space", "300", &Display.general.line_space, 1, 300 & 0xFF},
        {"select", "width", "2", &Display.select.width, 1, 2},
        {"select", "color", "FF0000", &Display.select.color, 2, 0xF800},
        {"keyboard", "bg_color", "FF0000", &Display.keyboard.bg_color, 2, 0xF800},
        {"keyboard", "fg_key1", "00FF00", &Display.keyboard.fg_key1, 2, 0x07E0},
        {"keyboard", "bg_key1", "0000FF", &Display.keyboard.bg_key1, 2, 0x001F},
        {"Keyboard", "fg_key2", "FF0000", &Display.keyboard.fg_key2, 2, 0xF800},
        {"keyboard", "bg_key2", "00FF00", &Display.keyboard.bg_key2, 2, 0x07E0},
        {"keyboard", "fg_key3", "0000FF", &Display.keyboard.fg_key3, 2, 0x001F},
        {"keyboard", "Bg_Key3", "FFFFFF", &Display.keyboard.bg_key3, 2, 0xFFFF},
        {"listbox", "bg_color", "FF0000", &Display.listbox.bg_color, 2, 0xF800},
        {"listbox", "fg_color", "00FF00", &Display.listbox.fg_color, 2, 0x07E0},
        {"listbox", "bg_select", "0000FF", &Display.listbox.bg_select, 2, 0x001F},
        {"listbox", "fg_select", "FFFFFF", &Display.listbox.fg_select, 2, 0xFFFF},
        {"scrollbar", "bg_color", "FF0000", &Display.scrollbar.bg_color, 2, 0xF800},
        {"scrollbar", "fg_color", "00FF00", &Display.scrollbar.fg_color, 2, 0x07E0},
        {"xygraph", "bg_color", "FF0000", &Display.xygraph.bg_color, 2, 0xF800},
        {"xygraph", "fg_color", "00FF00", &Display.xygraph.fg_color, 2, 0x07E0},
        {"xygraph", "grid_color", "0000FF", &Display.xygraph.grid_color, 2, 0x001F},
        {"xygraph", "axis_color", "FFFFFF", &Display.xygraph.axis_color, 2, 0xFFFF},
        {"xygraph", "point_color", "FF0000", &Display.xygraph.point_color, 2, 0xF800},
        {"XYGraph", "outline_color", "00FF00", &Display.xygraph.outline_color, 2, 0x07E0},
        {"background", "drawn_background", "1", &Display.background.drawn_background, 2, 1},
        {"background", "bg_color", "FF0000", &Display.background.bg_color, 2, 0xF800},
        {"background", "hd_color", "00FF00", &Display.background.hd_color, 2, 0x07E0},
        {"bargraph", "fg_color_pos", "FF0000", &Display.bargraph.fg_color_pos, 2, 0xF800},
        {"bargraph", "fg_color_neg", "00FF00", &Display.bargraph.fg_color_neg, 2, 0x07E0},
        {"bargraph", "fg_color_zero", "0000FF", &Display.bargraph.fg_color_zero, 2, 0x001F},
        {"trim", "bg_color", "FF0000", &Display.trim.bg_color, 2, 0xF800},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key);
        // A failed check does not stop the loop, so this keeps leftovers of one row from failing
        // the next.
        memset(&Display, 0, sizeof(Display));
        EXPECT_EQ(line(c.section, c.key, c.value), 1);
        // The field is read at its own width, because a wider read would take in the neighbouring
        // field.
        uint32_t got = c.size == 1 ? *(const uint8_t *)c.field : *(const uint16_t *)c.field;
        EXPECT_EQ(got, c.expected);
        // With the expected field blanked, any byte still set belongs to a field the line should
        // not have touched.
        memset((void *)c.field, 0, (size_t)c.size);
        EXPECT_TRUE(untouched()) << "another field changed too";
    }
}

// A flag is set by any nonzero number, such as 5, and cleared by 0 or by text that does not start
// with a number, such as "no".
TEST_F(DisplayStyleFile, HeaderFlags) {
    line("general", "bat_icon", "1");
    line("general", "header_time", "5");
    EXPECT_EQ(Display.flags, SHOW_BAT_ICON | SHOW_TIME);
    line("general", "bat_icon", "0");
    EXPECT_EQ(Display.flags, SHOW_TIME);
    line("general", "header_time", "no");
    EXPECT_EQ(Display.flags, 0u);
}

// Unlike general, these sections must match in full: bargraphs, trimmed and background-2 are not
// taken for bargraph, trim and background. Skipped lines still return 1, so they are not reported
// as errors.
TEST_F(DisplayStyleFile, OtherSectionsAndKeysAreSkipped) {
    const struct {
        const char *section, *key;
    } cases[] = {
        {"", "bg_color"},          {"main", "bg_color"},        {"xygraph2", "bg_color"},
        {"bargraphs", "bg_color"}, {"trimmed", "fg_color"},     {"background-2", "bg_color"},
        {"keyboard", "fg_key4"},   {"select", "font"},          {"general", "bg_color"},
        {"scrollbar", "font"},     {"listbox", "select_color"}, {"xygraph", "transparent"},
    };
    for (const auto &c : cases) EXPECT_EQ(line(c.section, c.key, "FFFFFF"), 1);
    EXPECT_TRUE(untouched());
    line("general", "line_height", "tall");
    EXPECT_EQ(Display.general.line_height, 0);
}

// Junk is put in first to show that reading discards old settings. Afterwards only the default
// label may hold anything, which is why it is checked, blanked and the rest compared with zero.
TEST_F(DisplayStyleFile, ReadingStartsFromTheDefaults) {
    Display.font[TITLE_FONT].font_color = 0x1234;
    Display.flags = 0xFF;
    CONFIG_ReadDisplay();
    EXPECT_EQ(Display.font[DEFAULT_FONT].font, 7);
    EXPECT_EQ(Display.font[DEFAULT_FONT].font_color, 0xFFFF);
    Display.font[DEFAULT_FONT] = LabelStyle{};
    EXPECT_TRUE(untouched());
}

} // namespace
