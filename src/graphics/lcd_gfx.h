#pragma once
// Lines, shapes, images and the USB logo.
#include <cstdint>

void LCD_Clear(unsigned color);
void LCD_DrawUSBLogo(int lcd_width, int lcd_height);
