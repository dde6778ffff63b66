/*
 * Shows a grid of icons that each open a page, by touch or by the arrow keys. icons[] fixes both
 * the order on the screen and the target page, and an icon's index is its callback data, its place
 * in the grid and its position in gui.icon. The arrow keys go through menu_keys, which finds the
 * selected icon, lets next_icon work out the new one and selects it. That callback is registered
 * when the page opens and must be unregistered when it closes.
 */
#include <iterator>

#include "controls/buttons.h"
#include "controls/inputs.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "pages/standard/std_pages.h"

namespace {

ModelMenuObjects &gui = gui_objs.u.standard.menu;

struct MenuIcon {
    const char *file;
    uint8_t page;
};
constexpr MenuIcon icons[MODELMENU_ICONS] = {
    {"media/mnumodel.bmp", 2},  {"media/mnurvrse.bmp", 20}, {"media/mnusubtr.bmp", 22},
    {"media/mnutradj.bmp", 23}, {"media/mnuswash.bmp", 28}, {"media/mnuexpdr.bmp", 21},
    {"media/mnuthrcv.bmp", 24}, {"media/mnupitcv.bmp", 25}, {"media/mnugyro.bmp", 27},
    {"media/mnutrim.bmp", 5},   {"media/mnuswtch.bmp", 30}, {"media/mnuthrhd.bmp", 26},
    {"media/mnufail.bmp", 29},  {"media/mnutimer.bmp", 3},  {"media/mnutelem.bmp", 4},
    {"media/mnulog.bmp", 6},    {"media/mnucfg.bmp", 7},
};
constexpr uint16_t ICON_W = 48, ICON_H = 47, GRID_X = 92, GRID_Y = 40, STEP_X = 60, STEP_Y = 59;
constexpr int COLUMNS = 5, PLACES = 20;

// Stays registered while the page is open: never in pagemem or gui_objs.
ButtonAction key_action;

constexpr uint32_t KEY_LEFT = INPUT_KeyBit(BUT_LEFT), KEY_RIGHT = INPUT_KeyBit(BUT_RIGHT),
                   KEY_UP = INPUT_KeyBit(BUT_UP), KEY_DOWN = INPUT_KeyBit(BUT_DOWN);

void icon_press(GuiObject *, int8_t press_type, const void *data) {
    // Other press types are ignored, so the page changes once the touch is released.
    if (press_type != TOUCH_RELEASED) return;
    PAGE_ChangeByID(icons[reinterpret_cast<uintptr_t>(data)].page);
}

int selected_icon() {
    GuiObject *sel = GUI_GetSelected();
    for (unsigned i = 0; i < MODELMENU_ICONS; i++)
        if (sel == &gui.icon[i].header) return (int)i;
    // Nothing is selected, or something other than an icon; menu_keys then starts at icon 0.
    return -1;
}

// The grid has 20 places, the last three empty: a move that lands on one
// goes on to a real icon.
int next_icon(int current, uint32_t key) {
    int move = key == KEY_LEFT ? -1 : key == KEY_RIGHT ? 1 : key == KEY_UP ? -COLUMNS : COLUMNS;
    // Adding PLACES keeps the sum from going negative, since % would keep the sign: up from icon 2
    // gives 17, not -3.
    int b = (current + move + PLACES) % PLACES;
    if (b < (int)MODELMENU_ICONS) return b;
    // Right from icon 16 lands on empty place 17 and goes to 0; left from 0 lands on 19 and goes
    // to 16.
    if (key == KEY_RIGHT) return 0;
    if (key == KEY_LEFT) return MODELMENU_ICONS - 1;
    // Up and down stay in their column: down from 12 lands on 17 and goes on to 2, up from 2 also
    // lands on 17 and goes back to 12.
    if (key == KEY_DOWN) return (b + COLUMNS) % PLACES;
    return b - COLUMNS;
}

unsigned menu_keys(uint32_t buttons, uint8_t flags, void *) {
    // While a dialog is up the keys are left alone, and 0 is returned as for a key not handled.
    if (!(flags & BTN_PRESS) || PAGE_IsModal()) return 0;
    uint32_t key = buttons & (KEY_LEFT | KEY_RIGHT | KEY_UP | KEY_DOWN);
    if (!key) return 0;
    int current = selected_icon();
    GUI_SetSelected(&gui.icon[current < 0 ? 0 : next_icon(current, key)].header);
    return 1;
}

void exit_to_main(GuiObject *, const void *) {
    PAGE_SetSection(SECTION_MAIN);
}

} // namespace

void PAGE_ModelMenuInit(int) {
    // menu_keys ignores the arrows while the page is modal, so a modal state left over would
    // disable them.
    PAGE_SetModal(0);
    PAGE_ShowHeader_ExitOnly(PAGE_GetTitle(PAGE_MODELMENU), exit_to_main);
    // Icon 7 is in column 2 of row 1, at x = 92 + 120 = 212 and y = 40 + 59 = 99.
    for (unsigned i = 0; i < MODELMENU_ICONS; i++)
        GUI_CreateImageOffset(&gui.icon[i], (uint16_t)(GRID_X + STEP_X * (i % COLUMNS)),
                              (uint16_t)(GRID_Y + STEP_Y * (i / COLUMNS)), ICON_W, ICON_H, 0, 0,
                              icons[i].file, icon_press,
                              reinterpret_cast<const void *>(uintptr_t{i}));
    BUTTON_RegisterCallback(&key_action, KEY_LEFT | KEY_RIGHT | KEY_UP | KEY_DOWN,
                            BTN_PRESS | BTN_PRIORITY, menu_keys, nullptr);
}

void PAGE_ModelMenuExit() {
    // menu_keys works on gui.icon, which lies in the object memory pages share, so it must not run
    // once the page is gone.
    BUTTON_UnregisterCallback(&key_action);
}

// Has the signature of a button callback, so that pages can use it as their exit action, as
// STDMIX_ShowHeader does.
void MODELMENU_Show(GuiObject *, const void *) {
    PAGE_ChangeByID(PAGE_MODELMENU);
}
