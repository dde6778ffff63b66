#pragma once
// Images: a window of a BMP file drawn at the box, optionally touchable.
#include <cstdint>

#include "gui/gui.h"

typedef void (*ImagePressCallback)(GuiObject *obj, int8_t press_type, const void *data);

struct GuiImage {
    GuiObject header;
    const char *file;
    uint16_t x_off, y_off;
    uint32_t crc; // of the path text: pages reuse one buffer for several names
    ImagePressCallback callback;
    const void *cb_data;
};

extern const GuiKindOps GUI_IMAGE_KIND;

// Transparent when the file has a transparent colour; selectable only with
// a callback.
void GUI_CreateImageOffset(GuiImage *image, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                           uint16_t x_off, uint16_t y_off, const char *file,
                           ImagePressCallback callback, const void *data);
void GUI_DrawImage(GuiObject *obj);
unsigned GUI_TouchImage(GuiObject *obj, TouchPoint point, int8_t press_type);
// A new picture in the same box.
void GUI_ChangeImage(GuiImage *image, const char *file, uint16_t x_off, uint16_t y_off);
// A new picture, the box resized to it; uncovered strips are repainted.
void GUI_ReplaceImage(GuiImage *image, const char *file, uint16_t x_off, uint16_t y_off);
