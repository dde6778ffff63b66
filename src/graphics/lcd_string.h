#pragma once
// Fonts and text.
#include <cstdint>

unsigned LCD_SetFont(unsigned font);
void LCD_SetFontColor(uint16_t color);
