/*
 * Opens, draws and closes modal dialogs. Creation links the dialog first and its buttons behind
 * it, then moves the selection to a button and registers the modal key handler. A button's release
 * handler calls DialogClose, which removes the dialog and its buttons, reports the result to the
 * owner and then restores the old selection. The caller owns the struct and the strings, which are
 * kept as pointers.
 */
#include "gui/dialog.h"

#include "config/display.h"
#include "config/language.h"
#include "graphics/lcd_gfx.h"
#include "graphics/lcd_string.h"
#include "gui/label.h"

namespace {

constexpr int TITLE_BAR = 24, BUTTON_ROW = 24, BUTTON_MARGIN = 3, TITLE_TOP = 5;

GuiDialog *as_dialog(GuiObject *obj) {
    return reinterpret_cast<GuiDialog *>(obj);
}

const char *ok_text(GuiObject *, const void *) {
    return _tr("Ok");
}
const char *cancel_text(GuiObject *, const void *) {
    return _tr("Cancel");
}
void ok_pressed(GuiObject *, const void *data) {
    DialogClose(static_cast<GuiDialog *>(const_cast<void *>(data)), 1);
}
void cancel_pressed(GuiObject *, const void *data) {
    DialogClose(static_cast<GuiDialog *>(const_cast<void *>(data)), 0);
}

// The buttons follow the dialog in the list and go with it.
void dialog_remove(GuiObject *obj) {
    // Runs while the dialog is still linked, because obj->next leads to its buttons. Anything else
    // linked after the dialog is removed with them; a null next is ignored.
    GUI_HandleModalButtons(0);
    GUI_RemoveHierObjects(obj->next);
    if (objDIALOG == obj) objDIALOG = nullptr;
}

// With two buttons in a dialog at x 60, 200 wide, and 96-pixel buttons, OK starts at 63 and Cancel
// at 161, which leaves a gap of 2 pixels.
void create_buttons(GuiDialog *d, DialogType type) {
    const GuiBox &b = d->header.box;
    uint16_t w = GUI_ButtonWidth(BUTTON_96x24);
    uint16_t y = (uint16_t)(b.y + b.height - BUTTON_ROW - BUTTON_MARGIN);
    switch (type) {
    case dtOk:
        GUI_CreateButton(&d->but1, (uint16_t)(b.x + (b.width - w) / 2), y, BUTTON_96x24, ok_text,
                         ok_pressed, d);
        break;
    case dtCancel:
        GUI_CreateButton(&d->but1, (uint16_t)(b.x + (b.width - w) / 2), y, BUTTON_96x24,
                         cancel_text, cancel_pressed, d);
        break;
    case dtOkCancel:
        GUI_CreateButton(&d->but1, (uint16_t)(b.x + (b.width - 2 * w) / 2 - 1), y, BUTTON_96x24,
                         ok_text, ok_pressed, d);
        GUI_CreateButton(&d->but2, (uint16_t)(b.x + b.width / 2 + 1), y, BUTTON_96x24, cancel_text,
                         cancel_pressed, d);
        break;
    case dtNone: break;
    }
}

} // namespace

const GuiKindOps GUI_DIALOG_KIND = {.draw = GUI_DrawDialog, .remove = dialog_remove};

void GUI_CreateDialog(GuiDialog *dialog, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                      const char *title, DialogStringCallback string_cb, DialogCallback CallBack,
                      DialogType type, void *data) {
    // Clears the embedded buttons too, so creating them below finds no stale GUI_USED flag. A
    // dialog that is still open is removed first.
    clear_object(&dialog->header, sizeof(*dialog));
    dialog->header.box = {x, y, width, height};
    dialog->header.kind = KIND_DIALOG;
    dialog->header.flags = GUI_MODAL;
    dialog->title = title;
    dialog->string_cb = string_cb;
    dialog->CallBack = CallBack;
    dialog->cbData = data;
    connect_object(&dialog->header);
    create_buttons(dialog, type);
    objDIALOG = &dialog->header;
    GUI_HandleModalButtons(1);
    // Must be saved before a button takes the selection below.
    previous_selected_obj = objSELECTED;
    if (type == dtOkCancel)
        GUI_SetSelected(&dialog->but2.header);
    else if (type != dtNone)
        GUI_SetSelected(&dialog->but1.header);
}

void GUI_DrawDialog(GuiObject *obj) {
    GuiDialog *d = as_dialog(obj);
    const GuiBox &b = obj->box;
    const LabelStyle &title = Display.font[DIALOGTITLE_FONT], &body = Display.font[DIALOGBODY_FONT];
    // A full redraw has painted over the frame too.
    if (d->txtbox.width == 0 || d->txtbox.height == 0 || FullRedraw) {
        LCD_DrawRect(b.x, b.y, b.width, b.height, title.fill_color);
        LCD_FillRect(b.x, b.y, b.width, TITLE_BAR, title.fill_color);
        LCD_FillRect(b.x + 1, b.y + TITLE_BAR, b.width - 2, b.height - TITLE_BAR - 1,
                     body.fill_color);
        LCD_SetFont(GUI_StyleFont(&title));
        LCD_SetFontColor(title.font_color);
        LCD_PrintStringXY(b.x + DIALOG_TEXT_MARGIN, b.y + TITLE_TOP, d->title);
    } else {
        const GuiBox &t = d->txtbox;
        LCD_FillRect(t.x, t.y, t.width, t.height, body.fill_color);
    }
    // Asked for at each drawing, so a callback can change the text; without one, cbData must stay
    // valid while the dialog is open.
    const char *message =
        d->string_cb ? d->string_cb(obj, d->cbData) : static_cast<const char *>(d->cbData);
    uint16_t tw, th;
    GUI_TextSize(message, GUI_StyleFont(&body), &tw, &th);
    // Centres the text between title bar and button row: with y 50, height 120 and text 20 high,
    // (120 - 20 - 48) / 2 + 24 puts it at 100.
    int ty = b.y + (b.height - th - TITLE_BAR - BUTTON_ROW) / 2 + TITLE_BAR;
    d->txtbox = {(uint16_t)(b.x + DIALOG_TEXT_MARGIN), (uint16_t)ty, tw, th};
    LCD_SetFontColor(body.font_color);
    LCD_PrintStringXY(b.x + DIALOG_TEXT_MARGIN, ty, message);
}

void DialogClose(GuiDialog *dialog, uint8_t state) {
    // Both values are read before the owner's callback runs, since that may reuse this struct for
    // a new dialog.
    DialogCallback done = dialog->CallBack;
    void *data = dialog->string_cb ? dialog->cbData : nullptr;
    GUI_RemoveObj(&dialog->header);
    if (done) done(state, data);
    // The selection from before gets back, unless the owner opened another
    // dialog (which gives it back in turn) or rebuilt the screen, which
    // forgets it: its objects may be other ones now.
    if (objDIALOG) return;
    GuiObject *restore = previous_selected_obj;
    previous_selected_obj = nullptr;
    // Removal clears GUI_USED, so an object taken off the screen meanwhile is not selected again.
    if (restore && (restore->flags & GUI_USED)) GUI_SetSelected(restore);
}
