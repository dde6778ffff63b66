/*
 * Draws a plain rectangle from its own copy of a label style, so the caller's style need not
 * outlive the creation call.
 */
#include "gui/rect.h"

#include "graphics/lcd_gfx.h"

const GuiKindOps GUI_RECT_KIND = {.draw = GUI_DrawRect};

void GUI_CreateRect(GuiRect *rect, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                    const LabelStyle *desc) {
    clear_object(&rect->header, sizeof(*rect));
    rect->header.box = {x, y, width, height};
    rect->header.kind = KIND_RECT;
    rect->desc = *desc;
    connect_object(&rect->header);
}

void GUI_DrawRect(GuiObject *obj) {
    const LabelStyle &d = reinterpret_cast<GuiRect *>(obj)->desc;
    const GuiBox &b = obj->box;
    if (d.style == LABEL_OUTLINE) {
        // An outline has no fill, so the background is repainted to clear what was inside.
        GUI_DrawBackground(b.x, b.y, b.width, b.height);
    } else {
        LCD_FillRect(b.x, b.y, b.width, b.height, d.fill_color);
        // A border in the fill colour would not show.
        if (d.outline_color == d.fill_color) return;
    }
    LCD_DrawRect(b.x, b.y, b.width, b.height, d.outline_color);
}
