/*
 * Works on the bytes of lcd.image directly, three to a pixel in row order. Colours given as 16-bit
 * values go through LCD_Expand before they are stored or compared, so a fill and a later check
 * agree on the same bytes. The mask and the count are both built on the single-pixel check.
 */
#include "support/screen.h"

#include <cstring>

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

// The rectangle must lie within the screen, as coordinates aren't clipped.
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

int TEST_ChangedOutsideShown(const std::function<void()> &draw) {
    lcd.changed = true;
    LCD_ForceUpdate(); // what was drawn before is shown
    std::vector<uint8_t> before(lcd.image, lcd.image + sizeof(lcd.image));
    // Cleared so that the area read after the second update doesn't come from the first.
    lcd.update = {};
    draw();
    LCD_ForceUpdate();
    const LcdInk &a = lcd.update;
    int outside = 0;
    for (int y = 0; y < LCD_HEIGHT; y++)
        for (int x = 0; x < LCD_WIDTH; x++) {
            size_t at = (size_t)(y * LCD_WIDTH + x) * LCD_BYTES_PER_PIXEL;
            // The area's end is exclusive: x0 = 10 and x1 = 12 cover columns 10 and 11.
            bool shown = x >= a.x0 && x < a.x1 && y >= a.y0 && y < a.y1;
            if (!shown && memcmp(&before[at], &lcd.image[at], LCD_BYTES_PER_PIXEL) != 0) outside++;
        }
    return outside;
}
