#pragma once
// X-y graphs: a curve over a grid and axes, with optional points and a
// touch callback (the curve editor drags points with it).
#include <cstdint>

#include "gui/gui.h"

typedef int16_t (*XYGraphCurveCallback)(int16_t x, void *data);
// Point index pos into *x, *y; false when there is no such point.
typedef bool (*XYGraphPointCallback)(int16_t *x, int16_t *y, uint8_t pos, void *data);
// true when the graph should be redrawn.
typedef bool (*XYGraphTouchCallback)(int16_t x, int16_t y, void *data);

struct GuiXYGraph {
    GuiObject header;
    int16_t min_x, min_y, max_x, max_y;
    uint16_t grid_x, grid_y; // 0: no grid
    XYGraphCurveCallback CallBack;
    XYGraphPointCallback point_cb;
    XYGraphTouchCallback touch_cb;
    void *cb_data;
};

extern const GuiKindOps GUI_XYGRAPH_KIND;

void GUI_CreateXYGraph(GuiXYGraph *graph, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                       int16_t min_x, int16_t min_y, int16_t max_x, int16_t max_y, uint16_t grid_x,
                       uint16_t grid_y, XYGraphCurveCallback CallBack,
                       XYGraphPointCallback point_cb, XYGraphTouchCallback touch_cb, void *data);
// A graph whose limits are not increasing, or whose box is empty, draws
// nothing and takes no touch.
void GUI_DrawXYGraph(GuiObject *obj);
unsigned GUI_TouchXYGraph(GuiObject *obj, TouchPoint point, int8_t press_type);
