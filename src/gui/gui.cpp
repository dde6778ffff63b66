#include "gui/gui.h"

#include "config/display.h"
#include "graphics/lcd_gfx.h"
#include "platform/lcd.h"

GuiObject *objDIALOG;
uint8_t FullRedraw;

namespace {

constexpr uint16_t HEADER_BOTTOM = 32;
const char *const BACKGROUND_IMAGE = "media/zuve12.bmp";

void fill_page_background(uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
    int bottom = y + h;
    if (y < HEADER_BOTTOM) {
        int header_h = (bottom < HEADER_BOTTOM ? bottom : HEADER_BOTTOM) - y;
        LCD_FillRect(x, y, w, header_h, Display.background.hd_color);
    }
    if (bottom > HEADER_BOTTOM) {
        int top = y > HEADER_BOTTOM ? y : HEADER_BOTTOM;
        LCD_FillRect(x, top, w, bottom - top, Display.background.bg_color);
    }
}

} // namespace

void GUI_DrawBackground(uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
    if (w == 0 || h == 0) return;
    if (FullRedraw) {
        if (w != LCD_WIDTH || h != LCD_HEIGHT) return;
    } else if (objDIALOG) {
        LCD_FillRect(x, y, w, h, Display.font[DIALOGBODY_FONT].fill_color);
        return;
    }
    if (Display.background.drawn_background)
        fill_page_background(x, y, w, h);
    else
        LCD_DrawWindowedImageFromFile(x, y, BACKGROUND_IMAGE, w, h, x, y);
}
