#pragma once
// Reading the frame buffer back in tests.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Fills the whole frame buffer with color, bypassing the pixel stream.
void TEST_FillScreen(uint16_t color);
// The pixel at x, y equals color as the frame buffer stores it.
bool TEST_PixelIs(int x, int y, uint16_t color);
// Rows of the rectangle: '#' where the pixel is ink, '.' elsewhere.
std::vector<std::string> TEST_Mask(int x, int y, int w, int h, uint16_t ink);
// Pixels of the whole screen that are not background.
int TEST_CountOther(uint16_t background);
// Runs draw, then LCD_ForceUpdate: the pixels draw changed that lie outside
// the area shown (the window draws only that area again).
int TEST_ChangedOutsideShown(const std::function<void()> &draw);
