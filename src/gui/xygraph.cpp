/*
 * Plots a curve and points over a grid and axes, and turns touches back into graph values. The
 * owner supplies the data through callbacks, which are asked again at every drawing, so the graph
 * stores limits and spacing but no samples. Drawing goes from back to front, each layer painting
 * over the one before. Values are scaled to the box with integer arithmetic that divides by its
 * size or by the span of the limits, so drawing and touch both check drawable first.
 */
#include "gui/xygraph.h"

#include <algorithm>

#include "config/display.h"
#include "graphics/lcd_gfx.h"

namespace {

// A point callback that never says no still ends after the last index.
constexpr unsigned MAX_POINTS = 256;
constexpr int POINT_HALF = 2; // points are 5 x 5 squares

GuiXYGraph *as_graph(GuiObject *obj) {
    return reinterpret_cast<GuiXYGraph *>(obj);
}

// Keeps the divisors used below above zero: the box width and height, and max - min, which
// draw_axes uses without adding 1.
bool drawable(const GuiXYGraph *g) {
    const GuiBox &b = g->header.box;
    return b.width > 0 && b.height > 0 && g->max_x > g->min_x && g->max_y > g->min_y;
}

// Screen column and row of a grid line or point at value v.
int column_of(const GuiXYGraph *g, int v) {
    // With limits 0 to 99 and a width of 200, value 49 gives 50 * 200 / 100 = column 100 of the
    // box. The largest value gives b.width, one column past the box.
    const GuiBox &b = g->header.box;
    return b.x + (v - g->min_x + 1) * b.width / (g->max_x - g->min_x + 1);
}
int row_of(const GuiXYGraph *g, int v) {
    // Screen rows grow downward, so the scaled value is taken off the bottom edge; the largest
    // value gives the top row.
    const GuiBox &b = g->header.box;
    return b.y + b.height - (v - g->min_y + 1) * b.height / (g->max_y - g->min_y + 1);
}

void draw_grid(const GuiXYGraph *g, uint16_t color) {
    const GuiBox &b = g->header.box;
    // A spacing of 0 must be skipped, or the loop would never advance. Lines are counted from the
    // minimum, not from zero: -100 with spacing 30 gives -70, -40, -10, 20 and so on. A line at
    // zero is left to draw_axes.
    if (g->grid_x)
        for (int v = g->min_x + g->grid_x; v < g->max_x; v += g->grid_x)
            if (v != 0) LCD_DrawFastVLine(column_of(g, v), b.y, b.height, color);
    if (g->grid_y)
        for (int v = g->min_y + g->grid_y; v < g->max_y; v += g->grid_y)
            if (v != 0) LCD_DrawFastHLine(b.x, row_of(g, v), b.width, color);
}

void draw_axes(const GuiXYGraph *g, uint16_t color) {
    const GuiBox &b = g->header.box;
    // An axis is drawn just when zero lies strictly between the limits. From -50 to 150 on a width
    // of 200 it stands at 200 * 50 / 200 = column 50.
    if (g->min_x < 0 && g->max_x > 0)
        LCD_DrawFastVLine(b.x + b.width * -g->min_x / (g->max_x - g->min_x), b.y, b.height, color);
    if (g->min_y < 0 && g->max_y > 0)
        LCD_DrawFastHLine(b.x, b.y + b.height - b.height * -g->min_y / (g->max_y - g->min_y),
                          b.width, color);
}

// Values outside min y...max y are drawn outside the box.
void draw_curve(GuiXYGraph *g, uint16_t color) {
    const GuiBox &b = g->header.box;
    int x_range = g->max_x - g->min_x + 1, y_range = g->max_y - g->min_y + 1;
    int last_row = 0;
    for (int i = 0; i < b.width; i++) {
        // One sample per pixel column. From -100 to 100 on a width of 100, column 50 asks for -100
        // + 201 * 50 / 100 = 0.
        int16_t x = (int16_t)(g->min_x + x_range * i / b.width);
        int y = g->CallBack(x, g->cb_data);
        int row = b.y + b.height - 1 - (y - g->min_y) * b.height / y_range;
        // The first column has no predecessor to join; it just sets last_row.
        if (i > 0) LCD_DrawLine(b.x + i - 1, last_row, b.x + i, row, color);
        last_row = row;
    }
}

void draw_points(GuiXYGraph *g, uint16_t color) {
    const GuiBox &b = g->header.box;
    int16_t px, py;
    for (unsigned pos = 0; pos < MAX_POINTS && g->point_cb(&px, &py, (uint8_t)pos, g->cb_data);
         pos++) {
        int cx = column_of(g, px), cy = row_of(g, py);
        // Cuts the square at the edges of the box. A point at max_x is centred one column past the
        // right edge, so two of its five columns remain.
        int x0 = std::max<int>(cx - POINT_HALF, b.x),
            x1 = std::min(cx + POINT_HALF, b.x + b.width - 1);
        int y0 = std::max<int>(cy - POINT_HALF, b.y),
            y1 = std::min(cy + POINT_HALF, b.y + b.height - 1);
        LCD_FillRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1, color);
    }
}

bool xygraph_touchable(const GuiObject *obj) {
    const GuiXYGraph *g = reinterpret_cast<const GuiXYGraph *>(obj);
    return g->touch_cb && drawable(g);
}

} // namespace

const GuiKindOps GUI_XYGRAPH_KIND = {
    .draw = GUI_DrawXYGraph,
    .touch = GuiTouch::Box,
    .touchable = xygraph_touchable,
    .press = GUI_TouchXYGraph,
};

void GUI_CreateXYGraph(GuiXYGraph *graph, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                       int16_t min_x, int16_t min_y, int16_t max_x, int16_t max_y, uint16_t grid_x,
                       uint16_t grid_y, XYGraphCurveCallback CallBack,
                       XYGraphPointCallback point_cb, XYGraphTouchCallback touch_cb, void *data) {
    clear_object(&graph->header, sizeof(*graph));
    graph->header.box = {x, y, width, height};
    graph->header.kind = KIND_XYGRAPH;
    graph->min_x = min_x;
    graph->min_y = min_y;
    graph->max_x = max_x;
    graph->max_y = max_y;
    graph->grid_x = grid_x;
    graph->grid_y = grid_y;
    graph->CallBack = CallBack;
    graph->point_cb = point_cb;
    graph->touch_cb = touch_cb;
    graph->cb_data = data;
    connect_object(&graph->header);
}

void GUI_DrawXYGraph(GuiObject *obj) {
    GuiXYGraph *g = as_graph(obj);
    if (!drawable(g)) return;
    const XYGraphStyle &style = Display.xygraph;
    const GuiBox &b = obj->box;
    // Clears the old picture first, since curve and points may have moved.
    LCD_FillRect(b.x, b.y, b.width, b.height, style.bg_color);
    draw_grid(g, style.grid_color);
    draw_axes(g, style.axis_color);
    if (g->CallBack) draw_curve(g, style.fg_color);
    if (g->point_cb) draw_points(g, style.point_color);
    // Drawn last so that the curve and points do not break the frame; in the background colour it
    // would erase their edge pixels instead, so it is left out.
    if (style.outline_color != style.bg_color)
        LCD_DrawRect(b.x, b.y, b.width, b.height, style.outline_color);
}

unsigned GUI_TouchXYGraph(GuiObject *obj, TouchPoint point, int8_t) {
    GuiXYGraph *g = as_graph(obj);
    if (!g->touch_cb || !drawable(g)) return 0;
    const GuiBox &b = obj->box;
    // The reverse of the scaling in draw_curve: on a width of 100 with limits -100 to 100, column
    // 50 gives 0 again. A point inside the box cannot exceed the limits, as 99 * 201 / 100 = 198
    // gives 98.
    int16_t x = (int16_t)(g->min_x + (point.x - b.x) * (g->max_x - g->min_x + 1) / b.width);
    int16_t y =
        (int16_t)(g->min_y + (b.y + b.height - 1 - point.y) * (g->max_y - g->min_y + 1) / b.height);
    // A refused touch is reported as not taken and causes no redraw.
    if (!g->touch_cb(x, y, g->cb_data)) return 0;
    _GUI_Redraw(obj);
    return 1;
}
