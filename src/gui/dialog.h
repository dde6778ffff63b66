#pragma once
// The dialog widget: a modal box with a title bar, a message and up to two
// buttons. While it is open it takes every button and touch, its buttons
// are the only selectable objects, and the page under it is not redrawn;
// its area is repainted once it is gone.
#include <cstdint>

#include "gui/button.h"
#include "gui/gui.h"

typedef const char *(*DialogStringCallback)(GuiObject *obj, void *data);
// state 1: OK, 0: Cancel.
typedef void (*DialogCallback)(uint8_t state, void *data);

enum DialogType : uint8_t { dtOk = 0, dtCancel = 1, dtOkCancel = 2, dtNone = 3 };

// The title and the message start this far in from the dialog's left edge.
constexpr int DIALOG_TEXT_MARGIN = 10;

struct GuiDialog {
    GuiObject header;
    GuiBox txtbox; // the message as last drawn; empty before the first drawing
    GuiButton but1, but2;
    const char *title;
    DialogStringCallback string_cb; // null: cbData is the message
    DialogCallback CallBack;
    void *cbData;
};

extern const GuiKindOps GUI_DIALOG_KIND;

// Opens the dialog with its buttons after it in the list; the last button
// (Cancel of two) takes the selection, which is given back on closing.
void GUI_CreateDialog(GuiDialog *dialog, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                      const char *title, DialogStringCallback string_cb, DialogCallback CallBack,
                      DialogType type, void *data);
void GUI_DrawDialog(GuiObject *obj);
// Removes the dialog, then tells its owner (the data it is given is the
// callback data only when the dialog has a string callback).
void DialogClose(GuiDialog *dialog, uint8_t state);
