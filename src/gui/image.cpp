/*
 * Keeps a window of a picture file on the screen and passes touches in its box to an optional
 * callback. Creation, GUI_ChangeImage and GUI_ReplaceImage all go through store_picture, which
 * records the file and offsets and updates the transparent flag. The two changing calls ask for a
 * redraw only when it reports a difference, so repeating the same picture costs no drawing.
 */
#include "gui/image.h"

#include <algorithm>
#include <cstring>

#include "graphics/lcd_gfx.h"
#include "platform/crc.h"

namespace {

uint32_t path_crc(const char *file) {
    return file ? Crc(file, strlen(file)) : 0;
}

bool image_touchable(const GuiObject *obj) {
    return reinterpret_cast<const GuiImage *>(obj)->callback != nullptr;
}

void image_release(GuiObject *obj) {
    GUI_TouchImage(obj, TouchPoint{0, 0}, TOUCH_RELEASED);
}

void set_transparent(GuiImage *image) {
    if (image->file && LCD_ImageIsTransparent(image->file))
        image->header.flags |= GUI_TRANSPARENT;
    else
        image->header.flags &= (uint8_t)~GUI_TRANSPARENT;
}

// Stores the picture; false when it is the one shown already.
bool store_picture(GuiImage *image, const char *file, uint16_t x_off, uint16_t y_off) {
    uint32_t crc = path_crc(file);
    // Both tests are needed: a buffer rewritten in place keeps its pointer and differs only in
    // CRC. Another pointer to equal text counts as a change.
    if (image->file == file && image->crc == crc && image->x_off == x_off && image->y_off == y_off)
        return false;
    image->file = file;
    image->crc = crc;
    image->x_off = x_off;
    image->y_off = y_off;
    set_transparent(image);
    return true;
}

} // namespace

const GuiKindOps GUI_IMAGE_KIND = {
    .draw = GUI_DrawImage,
    .touch = GuiTouch::Box,
    .touchable = image_touchable,
    .press = GUI_TouchImage,
    .release = image_release,
};

void GUI_CreateImageOffset(GuiImage *image, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                           uint16_t x_off, uint16_t y_off, const char *file,
                           ImagePressCallback callback, const void *data) {
    clear_object(&image->header, sizeof(*image));
    image->header.box = {x, y, width, height};
    image->header.kind = KIND_IMAGE;
    if (callback) image->header.flags |= GUI_SELECTABLE;
    store_picture(image, file, x_off, y_off);
    image->callback = callback;
    image->cb_data = data;
    connect_object(&image->header);
}

void GUI_DrawImage(GuiObject *obj) {
    GuiImage *image = reinterpret_cast<GuiImage *>(obj);
    const GuiBox &b = obj->box;
    if (!image->file) return;
    LCD_DrawWindowedImageFromFile(b.x, b.y, image->file, b.width, b.height, image->x_off,
                                  image->y_off);
}

unsigned GUI_TouchImage(GuiObject *obj, TouchPoint, int8_t press_type) {
    GuiImage *image = reinterpret_cast<GuiImage *>(obj);
    if (image->callback) image->callback(obj, press_type, image->cb_data);
    return 1;
}

void GUI_ChangeImage(GuiImage *image, const char *file, uint16_t x_off, uint16_t y_off) {
    if (store_picture(image, file, x_off, y_off)) _GUI_Redraw(&image->header);
}

void GUI_ReplaceImage(GuiImage *image, const char *file, uint16_t x_off, uint16_t y_off) {
    if (!store_picture(image, file, x_off, y_off)) return;
    GuiBox &b = image->header.box;
    uint16_t w, h;
    // A null file, or one whose size cannot be read, leaves the box as it was.
    if (file && LCD_ImageDimensions(file, &w, &h)) {
        // The strips are computed from the old box, so they come before it is resized. Going from
        // 100x80 to 60x50 repaints 100x30 at the bottom, then 40x50 at the right. A taller new
        // picture limits the right strip to the old height.
        if (h < b.height)
            GUI_DrawBackground(b.x, (uint16_t)(b.y + h), b.width, (uint16_t)(b.height - h));
        if (w < b.width)
            GUI_DrawBackground((uint16_t)(b.x + w), b.y, (uint16_t)(b.width - w),
                               std::min(h, b.height));
        b.width = w;
        b.height = h;
    }
    _GUI_Redraw(&image->header);
}
