#include "platform/lcd.h"

#include <cstring>

#include "platform/channels.h"
#include "platform/target.h"

LcdState lcd;

void LCD_Init() {
    memset(&lcd, 0, sizeof(lcd));
    CHAN_ResetControls();
    TARGET().open_window();
    CHAN_SetSticksPending();
}

void LCD_DrawStart(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, int dir) {
    lcd.xstart = x0;
    lcd.xend = x1;
    lcd.ystart = y0;
    lcd.yend = y1;
    lcd.x = x0;
    if (dir) {
        lcd.y = y1;
        lcd.dir = -1;
    } else {
        lcd.y = y0;
        lcd.dir = 1;
    }
    TARGET().process_events(true);
    TARGET().safe_point();
}

void LCD_DrawPixel(uint16_t color) {
    if (lcd.x < LCD_WIDTH && lcd.y < LCD_HEIGHT) {
        Rgb c = LCD_Expand(color);
        uint8_t *p = &lcd.image[(lcd.y * LCD_WIDTH + lcd.x) * LCD_BYTES_PER_PIXEL];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    lcd.x++;
    if (lcd.x > lcd.xend) {
        lcd.x = lcd.xstart;
        lcd.y = (uint16_t)(lcd.y + lcd.dir);
    }
}

void LCD_DrawPixelXY(uint16_t x, uint16_t y, uint16_t color) {
    lcd.xstart = x;
    lcd.x = x;
    lcd.y = y;
    LCD_DrawPixel(color);
}

void LCD_DrawStop() {
    lcd.changed = true;
}

void LCD_ForceUpdate() {
    if (!lcd.changed) return;
    lcd.changed = false;
    TARGET().show_lcd();
    TARGET().process_events(false);
}

void LCD_Contrast(unsigned) {}
