/*
 * Lets the user check radio range at the lowest transmit power, then puts the model's own power
 * back. The button toggles RANGE_test, which overwrites Model.tx_power and keeps the old value in
 * rs.saved_power. Both text callbacks read rs.testing when drawn, so a press only has to switch
 * the state and redraw them.
 */
#include "pages/range_page.h"

#include "config/display.h"
#include "config/language.h"
#include "pages/main_page.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "platform/printf.h"
#include "protocol/protocol.h"

namespace {

RangeObjects &gui = gui_objs.u.range;
RangeState &rs = pagemem.range;

constexpr uint16_t BUTTON_X = 114, BUTTON_Y = 40, MESSAGE_X = 114, MESSAGE_Y = 70;

bool possible() {
    // Meant for before a test: during one Model.tx_power is itself TXPOWER_100uW and this returns
    // false.
    return PROTOCOL_HasPowerAmp(Model.protocol) && Model.tx_power != TXPOWER_100uW;
}

// "from" names the model's own power, which the test has lowered.
const char *message_text(GuiObject *, const void *) {
    if (!rs.testing) return "";
    tfp_snprintf(rs.message, sizeof(rs.message), "%s %s %s %s.", _tr("Power reduced to"),
                 MAINPAGE_TxPowerName(TXPOWER_100uW), _tr("from"),
                 MAINPAGE_TxPowerName(rs.saved_power));
    return rs.message;
}

const char *button_text(GuiObject *, const void *) {
    return rs.testing ? _tr("Stop test") : _tr("Start test");
}

void button_press(GuiObject *obj, const void *) {
    RANGE_test(!rs.testing);
    _GUI_Redraw(obj);
    _GUI_Redraw(&gui.message.header);
}

const char *fixed_text(GuiObject *, const void *data) {
    return _tr(static_cast<const char *>(data));
}

} // namespace

void RANGE_test(int on) {
    // The rs.testing checks keep a second start from saving the lowered power as the model's own,
    // and an end without a start from storing an unset saved_power.
    if (on && !rs.testing) {
        rs.saved_power = Model.tx_power;
        Model.tx_power = TXPOWER_100uW;
        rs.testing = 1;
    } else if (!on && rs.testing) {
        Model.tx_power = rs.saved_power;
        rs.testing = 0;
    }
}

void PAGE_RangeInit(int) {
    // This drops saved_power, so a running test must already have been ended, as PAGE_RangeExit
    // does.
    rs = {};
    PAGE_ShowHeader(PAGE_GetTitle(PAGE_RANGE));
    if (!possible()) {
        GUI_CreateLabelBox(&gui.message, MESSAGE_X, MESSAGE_Y, 0, 0, &Display.font[DEFAULT_FONT],
                           fixed_text, nullptr, _tr_noop("No range test possible."));
        return;
    }
    GUI_CreateButton(&gui.start, BUTTON_X, BUTTON_Y, BUTTON_96x24, button_text, button_press,
                     nullptr);
    GUI_CreateLabelBox(&gui.message, MESSAGE_X, MESSAGE_Y, 0, 0, &Display.font[DEFAULT_FONT],
                       message_text, nullptr, nullptr);
}

void PAGE_RangeExit() {
    RANGE_test(0);
}
