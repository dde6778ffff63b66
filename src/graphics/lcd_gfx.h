#pragma once
// Lines, shapes, images and the USB logo, drawn through the pixel stream.
//
// Coordinates are signed: a shape may lie partly or wholly off the screen and
// only what lands on the 480 x 272 screen is drawn. Lengths and radii of 0 or
// less draw nothing.
#include <cstddef>
#include <cstdint>

void LCD_DrawFastVLine(int x, int y, int h, uint16_t color);
void LCD_DrawFastHLine(int x, int y, int w, uint16_t color);
// Pixel i is drawn when (i / space) is odd: a gap of space pixels comes first.
// A space of 0 or less draws a solid line.
void LCD_DrawDashedHLine(int x, int y, int w, int space, uint16_t color);
void LCD_DrawDashedVLine(int x, int y, int h, int space, uint16_t color);
void LCD_DrawLine(int x0, int y0, int x1, int y1, uint16_t color);
void LCD_DrawRect(int x, int y, int w, int h, uint16_t color);
void LCD_FillRect(int x, int y, int w, int h, uint16_t color);
// The radius is cut to half the shorter side.
void LCD_DrawRoundRect(int x, int y, int w, int h, int r, uint16_t color);
void LCD_FillRoundRect(int x, int y, int w, int h, int r, uint16_t color);
// Radii are 16-bit: larger ones draw nothing.
void LCD_DrawCircle(int x0, int y0, int r, uint16_t color);
void LCD_FillCircle(int x0, int y0, int r, uint16_t color);
void LCD_DrawTriangle(int x0, int y0, int x1, int y1, int x2, int y2, uint16_t color);
void LCD_FillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, uint16_t color);
void LCD_Clear(uint16_t color);

// Corner bits of drawCircleHelper and side bits of fillCircleHelper.
constexpr unsigned CORNER_TOP_LEFT = 1, CORNER_TOP_RIGHT = 2, CORNER_BOTTOM_RIGHT = 4,
                   CORNER_BOTTOM_LEFT = 8;
constexpr unsigned SIDE_RIGHT = 1, SIDE_LEFT = 2;
void drawCircleHelper(int x0, int y0, int r, unsigned corners, uint16_t color);
// Half discs as vertical lines, each lengthened downward by delta pixels.
void fillCircleHelper(int x0, int y0, int r, unsigned sides, int delta, uint16_t color);

// 16-bit BMP images: RGB565 (plain or with bit fields) and ARGB1555, whose
// pixels with bit 15 clear leave the screen as it is. Draws the w x h window
// at (x_off, y_off) of the image at (x, y); a negative w or h means the whole
// width or height. A missing file leaves a black box when the size is given.
void LCD_DrawWindowedImageFromFile(int x, int y, const char *path, int w, int h, int x_off,
                                   int y_off);
void LCD_DrawImageFromFile(int x, int y, const char *path);
// Images are kept decoded (at most 8 MB, the least recently drawn go
// first) while their files keep their identity, size and modification
// time. Whether the file's image is kept now; the bytes kept; emptied at
// start-up.
bool LCD_ImageCached(const char *path);
size_t LCD_ImageCacheBytes();
void LCD_ImageCacheReset();
bool LCD_ImageIsTransparent(const char *path);
// true and the size when the file is a BMP with a usable size.
bool LCD_ImageDimensions(const char *path, uint16_t *w, uint16_t *h);

// Run-length pixels into the open drawing window: each byte is a count in
// bits 0-6, bit 7 set for color and clear for black.
void LCD_DrawRLE(const uint8_t *data, int length, uint16_t color);
void LCD_DrawUSBLogo(int lcd_width, int lcd_height);

// For the graphics modules: a drawing window clipped to the screen, and one
// pixel placed at a signed position (skipped off the screen).
void LCD_DrawStartClipped(int x0, int y0, int x1, int y1, int dir);
void LCD_PlotPixel(int x, int y, uint16_t color);
