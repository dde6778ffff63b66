#pragma once
// Fonts and text: bitmap fonts read from "media/<name>.fon", one open at a
// time, strings in UTF-8.
#include <cstdint>

constexpr int NUM_FONT_NAMES = 10, FONT_NAME_LEN = 8;

// Font number n (1...10) is slot n - 1; font 0 is no font.
extern char FontNames[NUM_FONT_NAMES][FONT_NAME_LEN + 1];

// The number of the font called name (compared without case, on its first
// 8 characters), registering it in the first free slot; 0 when the table is
// full or the name is empty or holds a path separator.
unsigned FONT_GetFromString(const char *name);

// Switches fonts; a font that cannot be opened leaves the previous one.
// Returns the previous font number either way.
unsigned LCD_SetFont(unsigned font);
unsigned LCD_GetFont();
// Fonts that fit 32 KB are held in their slots, with their decoded glyphs,
// while their files stay as they were; this forgets them all (start-up,
// and tests that change directory). The open font stays usable.
void LCD_FontCacheReset();
void LCD_SetFontColor(uint16_t color);

// The cursor: x and line start, y. A line feed returns to the line start
// and moves down by the font height + 2.
void LCD_SetXY(int x, int y);
// A null text prints (and measures) as an empty one.
void LCD_PrintStringXY(int x, int y, const char *text);
void LCD_PrintString(const char *text);
void LCD_PrintChar(uint32_t c);
// Draws one glyph with its top-left corner at x, y; the cursor stays.
void LCD_PrintCharXY(int x, int y, uint32_t c);

// Glyph width (without the spacing pixel) and font height.
void LCD_GetCharDimensions(uint32_t c, uint16_t *w, uint16_t *h);
// Every character counts its width + 1; n lines are n * H + (n - 1) * 2 high.
void LCD_GetStringDimensions(const char *text, uint16_t *w, uint16_t *h);

// Decodes one UTF-8 sequence and returns the position after it. An invalid
// lead byte gives code point 0 and advances one byte; a sequence cut short
// by the terminating zero gives 0 and stops at that zero.
const char *utf8_to_u32(const char *text, uint32_t *code_point);
