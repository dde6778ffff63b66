// The font reader: header checks, glyph lookup, drawing and measuring, and
// the UTF-8 decoder. Input: x and y (signed 16-bit), a text of up to 32
// bytes ended by a zero byte, then the font file.
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "graphics/lcd_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::quiet_host();
    fuzz::InScratch in_scratch;
    int x = fuzz::take16(data, size), y = fuzz::take16(data, size);
    char text[33] = {};
    size_t len = 0;
    while (len < 32 && len < size && data[len]) len++;
    memcpy(text, data, len);
    size_t skip = len < size ? len + 1 : len;
    data += skip;
    size -= skip;

    memset(FontNames, 0, sizeof(FontNames));
    LCD_SetFont(0);
    fuzz::write_file("media/fuzz.fon", data, size);
    LCD_SetFont(FONT_GetFromString("fuzz"));
    LCD_PrintStringXY(x, y, text);
    uint16_t w, h;
    LCD_GetStringDimensions(text, &w, &h);
    for (const char *p = text; *p;) {
        uint32_t c;
        p = utf8_to_u32(p, &c);
        LCD_GetCharDimensions(c, &w, &h);
        LCD_PrintCharXY(x + 7, y + 5, c);
    }
    LCD_SetFont(0);
    return 0;
}
