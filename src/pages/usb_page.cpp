/*
 * Shows the clock, the firmware build and the USB state, and lends the files to a USB host when
 * Enter is released. enter_key then holds control until Enter-style waits for another press and
 * release are over, so page events do not run meanwhile. Afterwards it loads the model again. us
 * holds the state and the time that the label callbacks read.
 */
#include "pages/usb_page.h"

#include "config/display.h"
#include "config/language.h"
#include "config/model_file.h"
#include "controls/buttons.h"
#include "controls/inputs.h"
#include "gui/gui.h"
#include "mixer/mixer.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "platform/busy_wait.h"
#include "platform/printf.h"
#include "platform/strings.h"
#include "platform/stubs.h"
#include "protocol/protocol.h"
#include "services/rtc.h"

namespace {

UsbPageObjects &gui = gui_objs.u.usb;
UsbPageState &us = pagemem.usb;

// Outside pagemem: a page set-up clears that while the key may be linked.
ButtonAction enter_action;

const char *const WEB_ADDRESS = "www.zuve12.example";

const char *state_name(bool on) {
    return on ? _tr("On") : _tr("Off");
}

const char *usb_text(GuiObject *, const void *) {
    // Names the present state first and then its opposite, which is what Enter leads to: "Off",
    // then "On".
    tfp_snprintf(us.text, sizeof(us.text), "%s\n%s\n\n%s... %s\n%s %s", _tr("Quillon FW version:"),
                 FIRMWARE_BUILD, _tr("USB Filesystem is currently "), state_name(us.on),
                 _tr("Press 'Ent' to turn USB Filesystem"), state_name(!us.on));
    return us.text;
}

const char *time_text(GuiObject *, const void *) {
    return RTC_GetTimeFormatted(tempstring, sizeof(tempstring), us.time);
}

const char *date_text(GuiObject *, const void *) {
    return RTC_GetDateFormatted(tempstring, sizeof(tempstring), us.time);
}

void show_state(bool on) {
    // Set before the redraw, as usb_text reads it. The refresh is forced because enter_key blocks
    // right afterwards.
    us.on = on;
    _GUI_Redraw(&gui.text.header);
    GUI_RefreshScreen();
}

// The files may have changed while the host had them.
void reload_model() {
    // The protocol is stopped while the model is replaced, and starts again only once the mixer
    // has calculated channels from the new one.
    PROTOCOL_DeInit();
    CONFIG_ReadModel(CONFIG_GetCurrentModel());
    PROTOCOL_Load();
    MIXER_Init();
    MIXER_CalcChannels();
    PROTOCOL_Init(0);
}

unsigned enter_key(uint32_t, uint8_t flags, void *) {
    // Acts on release; the press is taken but does nothing.
    if (!(flags & BTN_RELEASE)) return 1;
    show_state(true);
    // Pending changes must reach the file before the host gets access.
    CONFIG_SaveModelIfNeeded();
    USB_Enable(0, 1);
    // Together these wait for one complete further key push, which ends the USB session.
    wait_release();
    wait_press();
    wait_release();
    USB_Disable();
    reload_model();
    show_state(false);
    return 1;
}

} // namespace

void PAGE_USBInit(int) {
    us.on = false;
    // Time and date are set before the labels that show them are created.
    us.time = RTC_GetValue();
    us.date = RTC_GetDateValue(us.time);
    PAGE_ShowHeader(PAGE_GetTitle(PAGE_GetID()));
    const LabelStyle &box = Display.font[SMALLBOX_FONT];
    GUI_CreateLabelBox(&gui.time, 117, 40, 113, 28, &box, time_text, nullptr, nullptr);
    GUI_CreateLabelBox(&gui.date, 233, 40, 113, 28, &box, date_text, nullptr, nullptr);
    GUI_CreateLabelBox(&gui.address, 140, 60, 200, 40, &Display.font[MODELNAME_FONT], nullptr,
                       nullptr, WEB_ADDRESS);
    GUI_CreateLabelBox(&gui.text, 114, 120, 252, 152, &Display.font[DEFAULT_FONT], usb_text,
                       nullptr, nullptr);
    BUTTON_RegisterCallback(&enter_action, INPUT_KeyBit(BUT_ENTER),
                            BTN_PRESS | BTN_RELEASE | BTN_PRIORITY, enter_key, nullptr);
}

// Redraws the time only when the clock value has changed, and the date only when the day has.
void PAGE_USBEvent() {
    uint32_t now = RTC_GetValue();
    if (now == us.time) return;
    us.time = now;
    _GUI_Redraw(&gui.time.header);
    if (RTC_GetDateValue(now) == us.date) return;
    us.date = RTC_GetDateValue(now);
    _GUI_Redraw(&gui.date.header);
}

void PAGE_USBExit() {
    // enter_action outlives the page, so it would otherwise stay linked and start USB from
    // elsewhere.
    BUTTON_UnregisterCallback(&enter_action);
}
