/*
 * Draws text labels and offers the measuring, centring and styled drawing that other widgets can
 * share. The text is fetched anew at each draw, from a callback or from the data pointer itself.
 * GUI_DrawLabel works out what an auto-sized label covered before, then GUI_DrawLabelHelper sizes
 * and aligns the text over the ground laid by paint_box. Measuring also selects the font, so it
 * has to come before printing.
 */
#include "gui/label.h"

#include <algorithm>
#include <cstring>

#include "graphics/lcd_gfx.h"
#include "graphics/lcd_string.h"

namespace {

bool same_style(const LabelStyle &a, const LabelStyle &b) {
    return a.font == b.font && a.style == b.style && a.font_color == b.font_color &&
           a.fill_color == b.fill_color && a.outline_color == b.outline_color;
}

// Without a callback the data pointer is itself the text, so it must stay valid as long as the
// label may be drawn.
const char *label_text(GuiLabel *label) {
    return label->strCallback ? label->strCallback(&label->header, label->cb_data)
                              : static_cast<const char *>(label->cb_data);
}

bool label_touchable(const GuiObject *obj) {
    return reinterpret_cast<const GuiLabel *>(obj)->pressCallback != nullptr;
}

void label_release(GuiObject *obj) {
    GUI_TouchLabel(obj, TouchPoint{0, 0}, TOUCH_RELEASED);
}

void paint_box(uint16_t x, uint16_t y, uint16_t w, uint16_t h, const LabelStyle *desc,
               bool inverted) {
    // A selected label that is not filled is drawn inverted: its box in the
    // font colour under the text in the inverse colour, so that it stays
    // legible on any background (the inverse text alone vanishes on a
    // background like the font's inverse, as light text on a dark theme).
    switch (desc->style) {
    case LABEL_BOX:
        if (inverted) {
            LCD_FillRoundRect(x, y, w, h, GUI_BOX_RADIUS, desc->font_color);
        } else {
            GUI_DrawBackground(x, y, w, h);
            LCD_DrawRoundRect(x, y, w, h, GUI_BOX_RADIUS, desc->outline_color);
        }
        break;
    // A filled label looks the same when selected; GUI_DrawLabelHelper keeps its text colour to
    // match.
    case LABEL_FILL: LCD_FillRect(x, y, w, h, desc->fill_color); break;
    default:
        if (inverted)
            LCD_FillRect(x, y, w, h, desc->font_color);
        else
            GUI_DrawBackground(x, y, w, h);
        break;
    }
    // Drawn last, on the bottom pixel row of the box, or the background would cover it.
    if (desc->style == LABEL_UNDERLINE) LCD_DrawFastHLine(x, y + h - 1, w, desc->outline_color);
}

} // namespace

const GuiKindOps GUI_LABEL_KIND = {
    .draw = GUI_DrawLabel,
    .touch = GuiTouch::Box,
    .touchable = label_touchable,
    .press = GUI_TouchLabel,
    .release = label_release,
};

unsigned GUI_StyleFont(const LabelStyle *desc) {
    return desc->font ? desc->font : Display.font[DEFAULT_FONT].font;
}

// Leaves the font selected: callers rely on this for the print that follows.
void GUI_TextSize(const char *text, unsigned font, uint16_t *width, uint16_t *height) {
    LCD_SetFont(font);
    LCD_GetStringDimensions(text, width, height);
}

void GUI_DrawCentredText(const GuiBox &box, const char *text, const LabelStyle *desc) {
    if (!text) return;
    uint16_t tw, th;
    GUI_TextSize(text, GUI_StyleFont(desc), &tw, &th);
    LCD_SetFontColor(desc->font_color);
    // The subtraction is done in int, so a text wider than the box starts left of it instead of
    // wrapping: width 20 and text 40 give an offset of -10.
    LCD_PrintStringXY(box.x + (box.width - tw) / 2, box.y + (box.height - th) / 2 + 1, text);
}

void GUI_CreateLabelBox(GuiLabel *label, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                        const LabelStyle *desc, LabelStringCallback strCallback,
                        LabelPressCallback pressCallback, const void *data) {
    clear_object(&label->header, sizeof(*label));
    label->header.box = {x, y, width, height};
    label->header.kind = KIND_LABEL;
    if (pressCallback) label->header.flags |= GUI_SELECTABLE;
    label->desc = *desc;
    if (!label->desc.font) label->desc.font = (uint8_t)Display.font[DEFAULT_FONT].font;
    // With a side of zero there is no fixed box to frame or fill, so every style but the
    // underline, alignments included, becomes LABEL_NO_BOX.
    if ((width == 0 || height == 0) && label->desc.style != LABEL_UNDERLINE)
        label->desc.style = LABEL_NO_BOX;
    label->strCallback = strCallback;
    label->pressCallback = pressCallback;
    label->cb_data = data;
    connect_object(&label->header);
}

void GUI_DrawLabel(GuiObject *obj) {
    GuiLabel *label = reinterpret_cast<GuiLabel *>(obj);
    const GuiBox &b = obj->box;
    const char *text = label_text(label);
    if (b.width == 0 || b.height == 0) {
        // An auto-sized label whose text got shorter clears what it covered.
        uint16_t tw, th;
        GUI_TextSize(text, GUI_StyleFont(&label->desc), &tw, &th);
        uint16_t w = b.width ? b.width : tw, h = b.height ? b.height : th;
        // The old extent is cleared before the new text is drawn. If 80 pixels were drawn and the
        // text now takes 50, all 80 are repainted and 50 is remembered. At the first draw both
        // extents are zero, so nothing is cleared.
        if (label->drawn_w > w || label->drawn_h > h)
            GUI_DrawBackground(b.x, b.y, label->drawn_w, label->drawn_h);
        label->drawn_w = w;
        label->drawn_h = h;
    }
    GUI_DrawLabelHelper(b.x, b.y, b.width, b.height, text, &label->desc, obj == objSELECTED);
}

unsigned GUI_TouchLabel(GuiObject *obj, TouchPoint, int8_t press_type) {
    GuiLabel *label = reinterpret_cast<GuiLabel *>(obj);
    if (label->pressCallback) label->pressCallback(obj, press_type, label->cb_data);
    return 1;
}

void GUI_SetLabelDesc(GuiLabel *label, const LabelStyle *desc) {
    // An equal style returns early, so setting it repeatedly causes no redraw.
    if (same_style(label->desc, *desc)) return;
    label->desc = *desc;
    _GUI_Redraw(&label->header);
}

void GUI_DrawLabelHelper(uint16_t x, uint16_t y, uint16_t width, uint16_t height, const char *text,
                         const LabelStyle *desc, bool inverted) {
    unsigned font = GUI_StyleFont(desc);
    uint16_t tw, th;
    GUI_TextSize(text, font, &tw, &th);
    int w = width ? width : tw, h = height ? height : th, bx = x, by = y;
    // The narrow font sits one pixel low in its line: the box moves up
    // instead of the text.
    int lift = 0;
    // At y 0 the box stays, since -1 would wrap in the unsigned casts below. The lift cancels the
    // move, so the text keeps its height either way.
    if (font == Display.font[NARROW_FONT].font && by >= 1) {
        by--;
        lift = 1;
    }
    paint_box((uint16_t)bx, (uint16_t)by, (uint16_t)w, (uint16_t)h, desc, inverted);
    // Differing colours add a frame in any style, and the text area shrinks by 2 pixels on each
    // side.
    if (desc->fill_color != desc->outline_color) {
        LCD_DrawRect(bx, by, w, h, desc->outline_color);
        bx += 2;
        w -= 4;
    }
    // Centring applies only when the text is narrower than the box: with bx 10, w 100 and tw 40,
    // it starts at 10 + 61 / 2 + 1 = 41. A text that fills the box or overflows it starts at bx +
    // 1, unless it is right-aligned.
    int tx;
    if (desc->style == LABEL_RIGHT)
        tx = bx + w - tw;
    else if (tw < w && desc->style != LABEL_LEFT)
        tx = bx + (w - tw + 1) / 2 + 1;
    else
        tx = bx + 1;
    int ty = by + (h - th + 1) / 2 + lift;
    // Has to agree with paint_box: where that painted the box in the font colour, the text needs
    // the complement to be seen, as 0x0000 on 0xFFFF.
    bool keep = !inverted || desc->style == LABEL_FILL;
    LCD_SetFontColor(keep ? desc->font_color : (uint16_t)~desc->font_color);
    LCD_PrintStringXY(tx, ty, text);
}
