// A selected label must stay legible whatever its style and the colours
// behind it: light text over a dark background, as the shipped theme has.
#include "gui/label.h"

#include <gtest/gtest.h>

#include "config/display.h"
#include "list_fixture.h"
#include "support/screen.h"

namespace {

constexpr uint16_t DARK = 0x10A4, LIGHT = 0xE73C;

class Label : public ListScreen {};

TEST_F(Label, ASelectedLabelIsDrawnInvertedInEveryStyle) {
    const struct {
        const char *name;
        uint32_t style;
        uint16_t behind_text; // the box colour around the text
    } cases[] = {
        {"none", LABEL_NO_BOX, LIGHT},
        {"center", LABEL_CENTER, LIGHT},
        {"outline", LABEL_OUTLINE, LIGHT},
        {"underline", LABEL_UNDERLINE, LIGHT},
        {"squarebox", LABEL_SQUAREBOX, LIGHT},
        {"left", LABEL_LEFT, LIGHT},
        {"right", LABEL_RIGHT, LIGHT},
        {"rounded box", LABEL_BOX, LIGHT},
        {"fill keeps its colours", LABEL_FILL, DARK},
    };
    for (const auto &c : cases) {
        LabelStyle style{};
        style.font = (uint8_t)font;
        style.style = c.style;
        style.font_color = LIGHT;
        style.fill_color = style.outline_color = DARK;
        TEST_FillScreen(DARK);
        // "AB": two 4 x 8 blocks (9 pixels with the extra one) centred in 40 x 20.
        GUI_DrawLabelHelper(100, 100, 40, 20, "AB", &style, true);
        uint16_t text = c.style == LABEL_FILL ? LIGHT : (uint16_t)~LIGHT;
        int tx = c.style == LABEL_LEFT ? 101 : c.style == LABEL_RIGHT ? 131 : 116;
        EXPECT_TRUE(TEST_PixelIs(tx + 1, 110, text)) << c.name;
        EXPECT_TRUE(TEST_PixelIs(tx + 1, 104, c.behind_text)) << c.name << ": above the text";
    }
}

} // namespace
