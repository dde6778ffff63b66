#pragma once
// The emulated LCD: a 480 x 272 frame buffer written through a pixel stream.
#include <cstdint>

constexpr int LCD_WIDTH = 480, LCD_HEIGHT = 272, LCD_BYTES_PER_PIXEL = 3;

// The bounds of what was drawn: every window opened, every pixel and glyph
// placed, every row copied (x1 and y1 outside; empty when x0 >= x1).
struct LcdInk {
    uint16_t x0, y0, x1, y1;
};

struct LcdState {
    uint16_t xstart, xend, ystart, yend; // drawing window; rows are not clipped
    uint16_t x, y;                       // cursor
    int8_t dir;                          // row step, +1 or -1
    bool changed;                        // written since last shown
    LcdInk ink;                          // see LCD_InkBegin
    uint8_t ink_depth;                   // pieces being measured
    LcdInk update;                       // what LCD_ForceUpdate shows of it
    uint8_t image[LCD_HEIGHT * LCD_WIDTH * LCD_BYTES_PER_PIXEL]; // RGB rows, top first
};
extern LcdState lcd;

void LCD_Init();
void LCD_DrawStart(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, int dir);
void LCD_DrawPixel(uint16_t color);
void LCD_DrawPixelXY(uint16_t x, uint16_t y, uint16_t color);
// n pixels from the cursor, exactly as n calls of LCD_DrawPixel: the same
// wrap at the window's right column, row direction and screen clipping.
// One colour, or a row of colours.
void LCD_DrawPixelRun(uint16_t color, unsigned n);
void LCD_DrawPixelRow(const uint16_t *colors, unsigned n);
// A window of the whole screen for drawing that places each pixel itself
// and marks its ink with LCD_MarkInk (text, shapes): the window alone
// marks nothing.
void LCD_OpenScreen();
void LCD_DrawStop();
// Ink measured around a piece of drawing: begin returns the ink so far, end
// takes it back and returns the ink since begin (pieces may nest). Outside
// every piece, the ink is what was drawn since the screen was last shown.
LcdInk LCD_InkBegin();
LcdInk LCD_InkEnd(LcdInk before);
inline void LCD_MarkInk(int x, int y, int w, int h);
bool LCD_InkWithin(const LcdInk &ink, int x, int y, int w, int h);
// Moves h rows of w pixels from x, from_y to x, to_y (the areas may overlap).
// All of both areas must be on the screen.
void LCD_CopyRows(unsigned x, unsigned w, unsigned from_y, unsigned to_y, unsigned h);
void LCD_ForceUpdate();
void LCD_Contrast(unsigned level);

// RGB565 as the frame buffer stores it: the low bits of each byte stay zero.
struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb LCD_Expand(uint16_t c) {
    return {(uint8_t)((c >> 8) & 0xF8), (uint8_t)((c >> 3) & 0xFC), (uint8_t)((c << 3) & 0xFF)};
}

// The frame buffer at a screen position, for drawing that copies rows it
// holds in the frame buffer's format into the open drawing window (the
// cursor stays). x < 480 and y < 272.
inline uint8_t *LCD_PixelAt(unsigned x, unsigned y) {
    return &lcd.image[(y * LCD_WIDTH + x) * LCD_BYTES_PER_PIXEL];
}

// One pixel at a screen position inside the open drawing window, for the
// scattered pixels of glyphs: the cursor stays. x < 480 and y < 272.
inline void LCD_PutPixel(unsigned x, unsigned y, Rgb c) {
    uint8_t *p = LCD_PixelAt(x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

// Inline: every glyph marks its ink.
inline void LCD_MarkInk(int x, int y, int w, int h) {
    auto clamped = [](int v, int limit) { return (uint16_t)(v < 0 ? 0 : v > limit ? limit : v); };
    uint16_t x0 = clamped(x, LCD_WIDTH), y0 = clamped(y, LCD_HEIGHT),
             x1 = clamped(x + w, LCD_WIDTH), y1 = clamped(y + h, LCD_HEIGHT);
    if (x0 >= x1 || y0 >= y1) return;
    LcdInk &ink = lcd.ink;
    if (ink.x0 >= ink.x1) {
        ink = {x0, y0, x1, y1};
        return;
    }
    if (x0 < ink.x0) ink.x0 = x0;
    if (y0 < ink.y0) ink.y0 = y0;
    if (x1 > ink.x1) ink.x1 = x1;
    if (y1 > ink.y1) ink.y1 = y1;
}
