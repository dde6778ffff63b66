#pragma once
// Buttons and icons: a two-cell strip image (normal above pressed) with an
// optional text; the press action runs when the touch or Enter is released.
#include <cstdint>

#include "config/display.h"
#include "gui/gui.h"

typedef const char *(*ButtonStringCallback)(GuiObject *obj, const void *data);
typedef void (*ButtonPressCallback)(GuiObject *obj, const void *data);

// Button types, by image size.
constexpr unsigned BUTTON_96x24 = 1, BUTTON_48x24 = 2, BUTTON_96 = 3, BUTTON_64 = 4, BUTTON_48 = 5,
                   BUTTON_32 = 6;

struct GuiButton {
    GuiObject header;
    LabelStyle desc; // the default style's font; not used for drawing
    const ImageMap *image;
    ButtonStringCallback strCallback;
    ButtonPressCallback CallBack;
    const void *cb_data;
};

extern const GuiKindOps GUI_BUTTON_KIND;

// Transparent and selectable; the box is the image cell. An unknown type
// makes a button without image or size.
void GUI_CreateButton(GuiButton *button, uint16_t x, uint16_t y, unsigned type,
                      ButtonStringCallback strCallback, ButtonPressCallback CallBack,
                      const void *data);
void GUI_CreateIcon(GuiButton *button, uint16_t x, uint16_t y, const ImageMap *image,
                    ButtonPressCallback CallBack, const void *data);
void GUI_DrawButton(GuiObject *obj);
uint16_t GUI_ButtonWidth(unsigned type);
uint16_t GUI_ButtonHeight(unsigned type);
