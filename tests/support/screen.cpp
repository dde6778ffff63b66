#include "support/screen.h"

#include "platform/lcd.h"

void TEST_FillScreen(uint16_t color) {
    Rgb c = LCD_Expand(color);
    for (int i = 0; i < LCD_WIDTH * LCD_HEIGHT; i++) {
        lcd.image[i * 3] = c.r;
        lcd.image[i * 3 + 1] = c.g;
        lcd.image[i * 3 + 2] = c.b;
    }
}

bool TEST_PixelIs(int x, int y, uint16_t color) {
    Rgb c = LCD_Expand(color);
    const uint8_t *p = &lcd.image[(y * LCD_WIDTH + x) * 3];
    return p[0] == c.r && p[1] == c.g && p[2] == c.b;
}

std::vector<std::string> TEST_Mask(int x, int y, int w, int h, uint16_t ink) {
    std::vector<std::string> rows;
    for (int j = 0; j < h; j++) {
        std::string row;
        for (int i = 0; i < w; i++) row += TEST_PixelIs(x + i, y + j, ink) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

int TEST_CountOther(uint16_t background) {
    int n = 0;
    for (int y = 0; y < LCD_HEIGHT; y++)
        for (int x = 0; x < LCD_WIDTH; x++) n += !TEST_PixelIs(x, y, background);
    return n;
}
