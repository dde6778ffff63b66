// Stand-ins for operations the start-up and main loop call before the
// modules that own them exist. Each does nothing or gives the neutral
// answer; each group goes away when its module is written.
#include "config/tx.h"
#include "controls/buttons.h"
#include "controls/inputs.h"
#include "gui/gui.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "mixer/remap_channels.h"
#include "mixer/trim.h"
#include "pages/pages.h"
#include "platform/lcd.h"
#include "protocol/protocol.h"
#include "services/timer.h"

// mixer/mixer_standard, mixer/remap_channels
void STDMIXER_Preset() {}
void STDMIXER_SetChannelOrderByProtocol() {}
void RemapChannelsForProtocol(const uint8_t *) {}

// gui/gui
void GUI_HandleButtons(int) {}
// With no screen objects yet, a full redraw paints only the background.
void GUI_DrawScreen() {
    FullRedraw = 2;
    GUI_DrawBackground(0, 0, LCD_WIDTH, LCD_HEIGHT);
    FullRedraw = 0;
    LCD_ForceUpdate();
}
void GUI_RefreshScreen() {
    LCD_ForceUpdate();
}
void GUI_CheckTouch(TouchPoint, int) {}
void GUI_TouchRelease() {}
void GUI_HandleInput(int, int) {}

// pages/pages
void PAGE_Init() {}
void PAGE_Event() {}
void PAGE_Test() {}
void PAGE_ShowLowBattDialog() {}
// The protocol's dialogs show nothing yet. The safety check still confirms
// itself once the controls are safe, as the dialog does, so that the
// protocol starts.
void PAGE_ShowSafetyDialog() {
    if (PROTOCOL_CheckSafe().none()) PROTOCOL_Init(1);
}
void PAGE_ShowBindingDialog(int) {}
void PAGE_CloseBindingDialog() {}
void PAGE_ShowModuleDialog(const char *const *) {}
int PAGE_DialogVisible() {
    return 0;
}
void PAGE_ShowTelemetryAlarm() {}
bool PAGE_IsModal() {
    return false;
}
