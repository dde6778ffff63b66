// The kind table: one entry per widget module. A kind that is not built
// yet has no entry and behaves as an inert object.
#include <array>

#include "gui/bargraph.h"
#include "gui/button.h"
#include "gui/dialog.h"
#include "gui/gui.h"
#include "gui/image.h"
#include "gui/keyboard.h"
#include "gui/label.h"
#include "gui/listbox.h"
#include "gui/rect.h"
#include "gui/scrollable.h"
#include "gui/scrollbar.h"
#include "gui/textsel.h"
#include "gui/xygraph.h"

namespace {

constexpr GuiKindOps NO_OPS{};

const std::array<const GuiKindOps *, NUM_GUI_KINDS> kinds = [] {
    std::array<const GuiKindOps *, NUM_GUI_KINDS> k{};
    k[KIND_BUTTON] = &GUI_BUTTON_KIND;
    k[KIND_LABEL] = &GUI_LABEL_KIND;
    k[KIND_IMAGE] = &GUI_IMAGE_KIND;
    k[KIND_DIALOG] = &GUI_DIALOG_KIND;
    k[KIND_XYGRAPH] = &GUI_XYGRAPH_KIND;
    k[KIND_BARGRAPH] = &GUI_BARGRAPH_KIND;
    k[KIND_TEXTSELECT] = &GUI_TEXTSELECT_KIND;
    k[KIND_LISTBOX] = &GUI_LISTBOX_KIND;
    k[KIND_KEYBOARD] = &GUI_KEYBOARD_KIND;
    k[KIND_SCROLLBAR] = &GUI_SCROLLBAR_KIND;
    k[KIND_SCROLLABLE] = &GUI_SCROLLABLE_KIND;
    k[KIND_RECT] = &GUI_RECT_KIND;
    return k;
}();

} // namespace

const GuiKindOps &GUI_KindOps(GuiKind kind) {
    const GuiKindOps *ops = kind < kinds.size() ? kinds[kind] : nullptr;
    return ops ? *ops : NO_OPS;
}
