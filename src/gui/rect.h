#pragma once
// Filled or outlined rectangles in a label style.
#include <cstdint>

#include "config/display.h"
#include "gui/gui.h"

struct GuiRect {
    GuiObject header;
    LabelStyle desc;
};

extern const GuiKindOps GUI_RECT_KIND;

void GUI_CreateRect(GuiRect *rect, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                    const LabelStyle *desc);
void GUI_DrawRect(GuiObject *obj);
