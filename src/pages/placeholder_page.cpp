#include "pages/placeholder_page.h"

#include "config/display.h"
#include "gui/button.h"
#include "gui/label.h"
#include "pages/page_objects.h"
#include "pages/pages.h"

namespace {

constexpr ImageMap OPTIONS_ICON = {"media/options.bmp", 32, 31, 0, 0},
                   MODEL_ICON = {"media/modelico.bmp", 32, 31, 0, 0};

void open_menu(GuiObject *, const void *data) {
    PAGE_SetSection((int8_t) reinterpret_cast<intptr_t>(data));
}

} // namespace

void PAGE_PlaceholderInit(int) {
    unsigned page = PAGE_GetID();
    if (page != PAGE_MAIN) {
        PAGE_ShowHeader(PAGE_GetTitle(page));
        return;
    }
    // The main page leads to the two menus, as the real one will: a header
    // back to itself would leave them out of reach.
    PAGE_ShowHeader(nullptr);
    GUI_CreateIcon(&gui_objs.exit, 0, 0, &OPTIONS_ICON, open_menu,
                   reinterpret_cast<const void *>(intptr_t{SECTION_TX}));
    GUI_CreateIcon(&gui_objs.u.placeholder.model_menu, 32, 0, &MODEL_ICON, open_menu,
                   reinterpret_cast<const void *>(intptr_t{SECTION_MODEL}));
    GUI_CreateLabelBox(&gui_objs.title, 72, 10, 0, 0, &Display.font[TITLE_FONT], nullptr, nullptr,
                       PAGE_GetTitle(page));
}
