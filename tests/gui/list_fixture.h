#pragma once
// A GUI screen with a small font in the configuration directory: printable
// ASCII, every glyph a solid block 4 pixels wide and 8 high, so list rows
// are 10 pixels high and drawn text shows where it went. Objects left on
// the screen are removed at the end, so that no key registration outlives
// its test.
#include <string>
#include <vector>

#include "graphics/lcd_string.h"
#include "gui_fixture.h"
#include "support/graphics_fixtures.h"

constexpr int TEST_FONT_HEIGHT = 8, TEST_GLYPH_WIDTH = 4;

class ListScreen : public GuiScreen {
protected:
    void SetUp() override {
        GuiScreen::SetUp();
        memset(FontNames, 0, sizeof(FontNames));
        std::vector<FontGlyph> glyphs(
            95, FontGlyph{std::vector<std::string>(TEST_FONT_HEIGHT,
                                                   std::string(TEST_GLYPH_WIDTH, '#'))});
        dir.write("media/block.fon", TEST_MakeFont(TEST_FONT_HEIGHT, {{32, 126}}, glyphs));
        font = FONT_GetFromString("block");
        Display.font[DEFAULT_FONT].font = (uint8_t)font;
    }
    void TearDown() override {
        GUI_RemoveAllObjects();
        LCD_SetFont(0);
        GuiScreen::TearDown();
    }
    unsigned font = 0;
};
