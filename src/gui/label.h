#pragma once
// Labels: text in one of the display style's label styles, optionally in a
// box, optionally reacting to touch. The text comes from the owner on every
// redraw.
#include <cstdint>

#include "config/display.h"
#include "gui/gui.h"

typedef const char *(*LabelStringCallback)(GuiObject *obj, const void *data);
typedef void (*LabelPressCallback)(GuiObject *obj, int8_t press_type, const void *data);

struct GuiLabel {
    GuiObject header;
    LabelStyle desc;
    LabelStringCallback strCallback; // null: cb_data is the text
    LabelPressCallback pressCallback;
    const void *cb_data;
    uint16_t drawn_w, drawn_h; // what an auto-sized label last covered
};

extern const GuiKindOps GUI_LABEL_KIND;

// A width or height of 0 sizes the label to its text and drops the box
// (except an underline); selectable only with a press callback.
void GUI_CreateLabelBox(GuiLabel *label, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                        const LabelStyle *desc, LabelStringCallback strCallback,
                        LabelPressCallback pressCallback, const void *data);
void GUI_DrawLabel(GuiObject *obj);
unsigned GUI_TouchLabel(GuiObject *obj, TouchPoint point, int8_t press_type);
// Marks the label dirty only when the style differs.
void GUI_SetLabelDesc(GuiLabel *label, const LabelStyle *desc);
// The label painter, also used by other widgets; a width or height of 0
// takes the text's.
void GUI_DrawLabelHelper(uint16_t x, uint16_t y, uint16_t width, uint16_t height, const char *text,
                         const LabelStyle *desc, bool inverted);
// The font a style draws in (its own, or the default style's for 0).
unsigned GUI_StyleFont(const LabelStyle *desc);
// Width and height of text in a font; the width counts the spacing pixel
// after every character, so the last one leaves a pixel of room.
void GUI_TextSize(const char *text, unsigned font, uint16_t *width, uint16_t *height);
// Text of one style centred in a box, as buttons and selectors show it.
void GUI_DrawCentredText(const GuiBox &box, const char *text, const LabelStyle *desc);
// Corner radius of rounded boxes; a box too small for it gets the largest
// radius that fits (half its shorter side).
constexpr int GUI_BOX_RADIUS = 3;
