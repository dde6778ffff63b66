#pragma once
// Bar graphs: channel bars and trim indicators. Not touchable.
#include <cstdint>

#include "gui/gui.h"

typedef int32_t (*BarGraphValueCallback)(void *data);

constexpr uint8_t BAR_HORIZONTAL = 0, BAR_VERTICAL = 1, TRIM_HORIZONTAL = 2, TRIM_INVHORIZONTAL = 3,
                  TRIM_VERTICAL = 4;

struct GuiBarGraph {
    GuiObject header;
    int16_t min, max;
    uint8_t direction;
    BarGraphValueCallback CallBack;
    void *cb_data;
};

extern const GuiKindOps GUI_BARGRAPH_KIND;

void GUI_CreateBarGraph(GuiBarGraph *graph, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                        int16_t min, int16_t max, uint8_t direction, BarGraphValueCallback CallBack,
                        void *data);
// A graph whose maximum is not above its minimum, or whose box has no
// inside, draws nothing.
void GUI_DrawBarGraph(GuiObject *obj);
