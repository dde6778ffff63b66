// The emulator with a test screen on the main page that opens, one button
// each, the keyboard in its layouts, a list box, a scrollable, the reorder
// list and every kind of dialog, for the golden-screen suite. PAGE_Init is
// wrapped (see tests/CMakeLists.txt): the firmware's own pages start without
// the Welcome page, then the menu of this screen replaces the main page.
#include <cstdio>
#include <cstring>

#include "config/display.h"
#include "config/tx.h"
#include "gui/button.h"
#include "gui/dialog.h"
#include "gui/keyboard.h"
#include "gui/label.h"
#include "gui/listbox.h"
#include "gui/scrollable.h"
#include "gui/textsel.h"
#include "mixer/model.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "pages/reorder_list.h"
#include "platform/strings.h"
#include "protocol/protocol.h"

namespace {

// NUM_ROWS counts the widget slots for rows on the screen, NUM_ROW_ITEMS the rows of data behind
// them. The scrollable is 224 high with rows of 24, so 9 whole rows fit and 12 slots leave some to
// spare.
constexpr int NUM_ITEMS = 13, NUM_ROWS = 12, NUM_ROW_ITEMS = 20;

// The widgets of all screens live in this one static record. Just one screen uses it at a time,
// and clear_screen wipes it before the next is built.
struct ListPage {
    GuiLabel title;
    GuiButton items[NUM_ITEMS];
    GuiButton back;
    GuiKeyboard keyboard;
    GuiListbox list;
    GuiScrollable rows;
    GuiLabel row_name[NUM_ROWS];
    GuiTextSelect row_value[NUM_ROWS];
    GuiDialog dialog;
} page;

// Edit::text has the same 24 bytes, so the copies made in both directions fit. A longer name needs
// both arrays enlarged.
char name[24] = "Heli 450";
char number[12] = "1234";
int row_values[NUM_ROW_ITEMS];
uint8_t order[10];

void show_menu();

const char *text_of(GuiObject *, const void *data) {
    return static_cast<const char *>(data);
}

void back_to_menu(GuiObject *, const void *) {
    show_menu();
}

// Objects are removed first, while their records in page are still intact, and only then are the
// records zeroed.
void clear_screen() {
    PAGE_RemoveAllObjects();
    memset(&page, 0, sizeof(page));
}

void back_button() {
    GUI_CreateButton(&page.back, 376, 4, BUTTON_96x24, text_of, back_to_menu, "Back");
}

// ---- keyboard: a copy is edited, kept on OK ----

struct Edit {
    char text[24];
    char *target;
    // Holds 1 until something writes through the pointer given to the keyboard; keyboard_done
    // takes any other value as a cancel.
    int result;
} edit;

void keyboard_done(GuiObject *, int *result) {
    // The copy has to come before show_menu, whose title prints name and number.
    if (*result == 1) strcpy(edit.target, edit.text);
    show_menu();
}

// What max limits depends on the layout: letters passes 23, the characters that fit beside the
// terminator, while numbers passes 999999, a largest value whose six digits fit the 12 bytes of
// number.
void open_keyboard(uint8_t layout, char *target, uint32_t max) {
    clear_screen();
    strcpy(edit.text, target);
    edit.target = target;
    edit.result = 1;
    GUI_CreateKeyboard(&page.keyboard, layout, edit.text, max, keyboard_done, &edit.result);
}

void letters(GuiObject *, const void *) {
    open_keyboard(KEYBOARD_ALPHA, name, sizeof(name) - 1);
}

void numbers(GuiObject *, const void *) {
    open_keyboard(KEYBOARD_NUM, number, 999999);
}

// ---- list box ----

const char *model_name(uint8_t item, void *) {
    // Items count from 0 and are shown from 1, so item 0 reads "1: Model 1". The text is in the
    // shared tempstring and lasts only until the next callback writes there.
    snprintf(tempstring, sizeof(tempstring), "%d: Model %d", item + 1, item + 1);
    return tempstring;
}

void list(GuiObject *, const void *) {
    clear_screen();
    back_button();
    GUI_CreateListBox(&page.list, 88, 40, 200, 224, 30, 2, model_name, nullptr, nullptr, nullptr);
}

// ---- scrollable ----

const char *row_value(GuiObject *obj, int dir, void *) {
    // The row comes from the data build_row stored, not from the widget's place in page, because a
    // slot serves different rows as the list scrolls.
    int row = (int)(intptr_t)((GuiTextSelect *)obj)->cb_data;
    row_values[row] = GUI_TextSelectHelper(row_values[row], -100, 100, dir, 1, 10, nullptr);
    snprintf(tempstring, sizeof(tempstring), "%d%%", row_values[row]);
    return tempstring;
}

const char *row_label(GuiObject *, const void *data) {
    snprintf(tempstring, sizeof(tempstring), "Row %d", (int)(intptr_t)data + 1);
    return tempstring;
}

// absrow picks the data and relrow the slot: row 12 of the data built in slot 3 uses row_name[3]
// and row_value[3], reads "Row 13" and edits row_values[12]. The number travels inside the data
// pointer, which is never dereferenced.
int build_row(int absrow, int relrow, int y, void *) {
    GUI_CreateLabelBox(&page.row_name[relrow], 40, (uint16_t)y, 100, 18,
                       &Display.font[DEFAULT_FONT], row_label, nullptr, (void *)(intptr_t)absrow);
    GUI_CreateTextSelect(&page.row_value[relrow], 160, (uint16_t)(y + 1), TEXTSELECT_64, nullptr,
                         row_value, (void *)(intptr_t)absrow);
    return 1;
}

GuiObject *row_object(int relrow, int, void *) {
    return &page.row_value[relrow].header;
}

void rows(GuiObject *, const void *) {
    clear_screen();
    back_button();
    GUI_CreateScrollable(&page.rows, 20, 40, 440, 224, 24, NUM_ROW_ITEMS, build_row, row_object,
                         nullptr, nullptr);
}

// ---- reorder list ----

const char *channel_name(uint8_t item) {
    // Tested before the number is formatted, or the marker of an inserted entry would be shown as
    // a channel. Entry 0 stays blank.
    if (item == REORDER_INSERTED) return "(new)";
    if (!item) return "";
    snprintf(tempstring, sizeof(tempstring), "Ch%d", item);
    return tempstring;
}

// Only a null list brings the menu back; with a list the screen is left as it is.
void reorder_done(uint8_t *list) {
    if (!list) show_menu();
}

void reorder(GuiObject *, const void *) {
    PAGE_ShowReorderList(order, 8, 0, 10, channel_name, reorder_done);
}

// ---- dialogs ----

void warning(GuiObject *, const void *) {
    // Unlike the screens above, the dialog openers do not call clear_screen, so the menu's records
    // stay in place beneath them.
    PAGE_ShowWarning("Save Error", "The model could not be saved.\nThe file on disk is kept.");
}

void question(GuiObject *, const void *) {
    PAGE_ShowResetPermTimerDialog(nullptr, 0);
}

// Six controls wanted at full travel while they rest: the protocol waits
// and its dialog comes with the next check.
void safety(GuiObject *, const void *) {
    // Index 0 is left alone. Nothing here puts these values back, so they outlast a return to the
    // menu.
    for (unsigned k = 1; k <= 6; k++) Model.safety[k] = 3;
    PROTOCOL_Init(0);
}

void binding(GuiObject *, const void *) {
    PROTOCOL_SetBindState(10000);
}

void low_battery(GuiObject *, const void *) {
    PAGE_ShowLowBattDialog();
}

void modules(GuiObject *, const void *) {
    // Five entries are given, so NUM_MODULES must be at least 5; further ones would be null.
    const char *missing[NUM_MODULES] = {"CYRF6936", nullptr, "CC2500", nullptr, nullptr};
    PAGE_ShowModuleDialog(missing);
}

void own_dialog_done(uint8_t, void *) {}

void own_dialog(DialogType type, const char *text) {
    // The cast only fits the parameter's type. The texts are string literals, so nothing may write
    // through the pointer.
    GUI_CreateDialog(&page.dialog, 90, 58, 300, 188, "Dialog", nullptr, own_dialog_done, type,
                     const_cast<char *>(text));
}

void cancel_only(GuiObject *, const void *) {
    own_dialog(dtCancel, "A dialog with Cancel only.");
}

void no_buttons(GuiObject *, const void *) {
    own_dialog(dtNone, "A dialog without buttons.");
}

struct Item {
    const char *label;
    ButtonPressCallback open;
};
// The order here is the order on the menu. One entry too many does not compile, but one too few
// leaves a button with a null label and a null callback.
constexpr Item ITEMS[NUM_ITEMS] = {
    {"Letters", letters},
    {"Numbers", numbers},
    {"List", list},
    {"Rows", rows},
    {"Reorder", reorder},
    {"Warning", warning},
    {"Question", question},
    {"Safety", safety},
    {"Binding", binding},
    {"Low battery", low_battery},
    {"Modules", modules},
    {"Cancel only", cancel_only},
    {"No buttons", no_buttons},
};

const char *title_text(GuiObject *, const void *) {
    snprintf(tempstring, sizeof(tempstring), "Name: %s   Number: %s", name, number);
    return tempstring;
}

void show_menu() {
    clear_screen();
    PAGE_SetModal(1); // Left and Right stay here
    GUI_CreateLabelBox(&page.title, 8, 8, 0, 0, &Display.font[TITLE_FONT], title_text, nullptr,
                       nullptr);
    // Three columns, filled row by row: item 7, "Safety", is in column 1 of row 2, at x = 40 + 152
    // = 192 and y = 48 + 88 = 136.
    for (int i = 0; i < NUM_ITEMS; i++)
        GUI_CreateButton(&page.items[i], (uint16_t)(40 + 152 * (i % 3)),
                         (uint16_t)(48 + 44 * (i / 3)), BUTTON_96x24, text_of, ITEMS[i].open,
                         ITEMS[i].label);
}

} // namespace

// PAGE_Init() by its mangled name, as the linker's --wrap sees it.
extern "C" void __real__Z9PAGE_Initv();
extern "C" void __wrap__Z9PAGE_Initv();

void __wrap__Z9PAGE_Initv() {
    // The delay is zero only while the firmware's own start-up runs, then gets its old value back,
    // so the setting itself is unchanged. The menu comes last because it replaces the page that
    // start-up has opened.
    uint8_t delay = Transmitter.splash_delay;
    Transmitter.splash_delay = 0;
    __real__Z9PAGE_Initv();
    Transmitter.splash_delay = delay;
    show_menu();
}
