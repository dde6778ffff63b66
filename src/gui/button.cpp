/*
 * Builds buttons and icons on the common GUI object, draws them, and runs their action on release.
 * Both constructors go through create, which clears the struct, sets its box and callbacks, and
 * links it into the GUI list. Nothing is painted at that point: linking marks the object dirty,
 * and a later refresh calls the draw handler through the kind table.
 */
#include "gui/button.h"

#include <iterator>

#include "gui/label.h"

namespace {

constexpr ImageMap NO_IMAGE = {nullptr, 0, 0, 0, 0};
constexpr ImageMap button_images[] = {
    NO_IMAGE,
    {"media/btn96_24.bmp", 96, 24, 0, 0},
    {"media/btn48_24.bmp", 48, 24, 0, 0},
    {"media/btn96_16.bmp", 96, 16, 0, 0},
    {"media/btn64_16.bmp", 64, 16, 0, 0},
    {"media/btn48_16.bmp", 48, 16, 0, 0},
    {"media/btn32_16.bmp", 32, 16, 0, 0},
};

// The result refers to static data, so a button can keep its address. Type 0 and types from 7 up
// both give a zero-sized image without a file.
const ImageMap &image_of(unsigned type) {
    return type < std::size(button_images) ? button_images[type] : NO_IMAGE;
}

// Dirty first: the callback may remove the button or change the page.
void button_release(GuiObject *obj) {
    GuiButton *button = reinterpret_cast<GuiButton *>(obj);
    _GUI_Redraw(obj);
    if (button->CallBack) button->CallBack(obj, button->cb_data);
}

void create(GuiButton *button, uint16_t x, uint16_t y, const ImageMap *image,
            ButtonStringCallback strCallback, ButtonPressCallback CallBack, const void *data) {
    // Reads the old flags to unlink a button that is still in use, so the storage must be zeroed
    // before its first use.
    clear_object(&button->header, sizeof(*button));
    button->header.box = {x, y, image->width, image->height};
    button->header.kind = KIND_BUTTON;
    button->header.flags = GUI_TRANSPARENT | GUI_SELECTABLE;
    button->desc = Display.font[DEFAULT_FONT];
    button->image = image;
    button->strCallback = strCallback;
    button->CallBack = CallBack;
    button->cb_data = data;
    connect_object(&button->header);
}

} // namespace

const GuiKindOps GUI_BUTTON_KIND = {
    .draw = GUI_DrawButton,
    .touch = GuiTouch::Box,
    .release = button_release,
};

void GUI_CreateButton(GuiButton *button, uint16_t x, uint16_t y, unsigned type,
                      ButtonStringCallback strCallback, ButtonPressCallback CallBack,
                      const void *data) {
    create(button, x, y, &image_of(type), strCallback, CallBack, data);
}

void GUI_CreateIcon(GuiButton *button, uint16_t x, uint16_t y, const ImageMap *image,
                    ButtonPressCallback CallBack, const void *data) {
    create(button, x, y, image ? image : &NO_IMAGE, nullptr, CallBack, data);
}

void GUI_DrawButton(GuiObject *obj) {
    GuiButton *button = reinterpret_cast<GuiButton *>(obj);
    // Cell 1 is the pressed picture: in the 96 by 24 strip it starts 24 rows down.
    if (button->image->file)
        GUI_DrawImageHelper(obj->box.x, obj->box.y, button->image, obj == objTOUCHED ? 1 : 0);
    if (button->strCallback)
        GUI_DrawCentredText(obj->box, button->strCallback(obj, button->cb_data),
                            &Display.font[BUTTON_FONT]);
}

uint16_t GUI_ButtonWidth(unsigned type) {
    return image_of(type).width;
}

uint16_t GUI_ButtonHeight(unsigned type) {
    return image_of(type).height;
}
