/*
 * Draws a value as a bar that grows with it or as a trim marker that slides along a scale.
 * Creation stores the limits, direction and callback. Each draw outlines the box, asks the
 * callback for the current value, clamps it and picks a colour by its side of the middle. The
 * value then goes to the bar or trim painter as a part of the range, together with the area inside
 * the outline.
 */
#include "gui/bargraph.h"

#include <algorithm>

#include "config/display.h"
#include "graphics/lcd_gfx.h"

namespace {

// Tick marks of a trim at eighths of its length, as parts of its width.
constexpr int TICKS = 7;
// With 16 pixels across, the ticks are 8, 12, 8, 16, 8, 12 and 8 long, the longest at the middle.
constexpr int tick_length(int across, int k) {
    constexpr int eighths[TICKS] = {4, 6, 4, 8, 4, 6, 4};
    return across * eighths[k] / 8;
}

struct Inner {
    int x, y, w, h;
};

// The inside around the bar or marker: the page or the graph's colour.
void repaint(int x, int y, int w, int h, bool transparent, uint16_t bg) {
    // Must come before the casts: a width of -1 would become 65535.
    if (w <= 0 || h <= 0) return;
    if (transparent)
        GUI_DrawBackground((uint16_t)x, (uint16_t)y, (uint16_t)w, (uint16_t)h);
    else
        LCD_FillRect(x, y, w, h, bg);
}

// Bar and remainder are separate rectangles, so a redraw needs no clearing first. A vertical bar
// grows up from the bottom edge.
void draw_bar(const Inner &in, bool vertical, int64_t part, int64_t range, const BarStyle &style,
              uint16_t color, bool transparent) {
    if (vertical) {
        int len = (int)(part * (in.h - 2) / range);
        LCD_FillRect(in.x, in.y + in.h - len, in.w, len, color);
        repaint(in.x, in.y, in.w, in.h - len, transparent, style.bg_color);
    } else {
        int len = (int)(part * (in.w - 2) / range);
        LCD_FillRect(in.x, in.y, len, in.h, color);
        repaint(in.x + len, in.y, in.w - len, in.h, transparent, style.bg_color);
    }
}

void draw_trim(const Inner &in, uint8_t direction, int64_t part, int64_t range,
               const BarStyle &style, uint16_t color, bool transparent) {
    // Marker and ticks lie over the background, so the whole inside is painted first, and the
    // ticks last to stay visible on the marker.
    repaint(in.x, in.y, in.w, in.h, transparent, style.bg_color);
    if (direction == TRIM_VERTICAL) {
        // The 7-pixel marker travels in.h - 7: with in.h 98, part 100 of 200 gives pos 45, so its
        // top is 46 below in.y.
        int pos = (int)((in.h - 7) * part / range);
        LCD_FillRect(in.x + 1, in.y + in.h - pos - 7, in.w - 2, 7, color);
        for (int k = 0; k < TICKS; k++) {
            int len = tick_length(in.w, k);
            LCD_DrawFastHLine(in.x + (in.w - len) / 2, in.y + in.h * (k + 1) / 8, len,
                              style.outline_color);
        }
        return;
    }
    int pos = (int)((in.w - 7) * part / range) + 3;
    // Other directions measure from the right edge, which puts the minimum there.
    int centre = direction == TRIM_HORIZONTAL ? in.x + pos : in.x + in.w - pos;
    LCD_FillRect(centre - 4, in.y + 1, 7, in.h - 2, color);
    for (int k = 0; k < TICKS; k++) {
        int len = tick_length(in.h, k);
        LCD_DrawFastVLine(in.x + in.w * (k + 1) / 8, in.y + (in.h - len) / 2, len,
                          style.outline_color);
    }
}

} // namespace

const GuiKindOps GUI_BARGRAPH_KIND = {.draw = GUI_DrawBarGraph};

void GUI_CreateBarGraph(GuiBarGraph *graph, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                        int16_t min, int16_t max, uint8_t direction, BarGraphValueCallback CallBack,
                        void *data) {
    // Clears the whole graph through its header, so it must precede the field assignments.
    clear_object(&graph->header, sizeof(*graph));
    graph->header.box = {x, y, width, height};
    graph->header.kind = KIND_BARGRAPH;
    graph->min = min;
    graph->max = max;
    graph->direction = direction;
    graph->CallBack = CallBack;
    graph->cb_data = data;
    connect_object(&graph->header);
}

void GUI_DrawBarGraph(GuiObject *obj) {
    GuiBarGraph *g = reinterpret_cast<GuiBarGraph *>(obj);
    const GuiBox &b = obj->box;
    // An empty range would divide by zero in the painters, and a smaller box has no inside.
    if (g->max <= g->min || b.width < 3 || b.height < 3) return;
    bool trim = g->direction >= TRIM_HORIZONTAL;
    const BarStyle &style = trim ? Display.trim : Display.bargraph;
    bool transparent = Display.flags & (trim ? TRIM_TRANSPARENT : BAR_TRANSPARENT);
    LCD_DrawRect(b.x, b.y, b.width, b.height, style.outline_color);
    int32_t value = g->CallBack ? g->CallBack(g->cb_data) : 0;
    // Also lifts the 0 of a missing callback into the range: limits 10 to 20 give 10.
    value = std::clamp<int32_t>(value, g->min, g->max);
    int32_t middle = (g->min + g->max) / 2;
    uint16_t color = value > middle   ? style.fg_color_pos
                     : value < middle ? style.fg_color_neg
                                      : style.fg_color_zero;
    Inner in{b.x + 1, b.y + 1, b.width - 2, b.height - 2};
    // 64 bits because part times a length can reach about 65535 * 65533, beyond 32-bit signed
    // range.
    int64_t part = value - g->min, range = g->max - g->min;
    if (g->direction <= BAR_VERTICAL)
        draw_bar(in, g->direction == BAR_VERTICAL, part, range, style, color, transparent);
    else if (g->direction <= TRIM_VERTICAL)
        draw_trim(in, g->direction, part, range, style, color, transparent);
}
