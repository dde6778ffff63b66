// The BMP reader: header checks, windows, clipping and transparent rows.
// Input: six signed 16-bit window values (x, y, w, h, x offset, y offset),
// then the file.
#include <cstdint>

#include "fuzz_support.h"
#include "graphics/lcd_gfx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::quiet_host();
    fuzz::InScratch in_scratch;
    int x = fuzz::take16(data, size), y = fuzz::take16(data, size);
    int w = fuzz::take16(data, size), h = fuzz::take16(data, size);
    int x_off = fuzz::take16(data, size), y_off = fuzz::take16(data, size);
    fuzz::write_file("image.bmp", data, size);
    uint16_t iw, ih;
    LCD_ImageDimensions("image.bmp", &iw, &ih);
    LCD_ImageIsTransparent("image.bmp");
    LCD_DrawImageFromFile(x, y, "image.bmp");
    LCD_DrawWindowedImageFromFile(x, y, "image.bmp", w, h, x_off, y_off);
    return 0;
}
