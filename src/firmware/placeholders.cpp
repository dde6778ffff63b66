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
void PAGE_ShowTelemetryAlarm() {}
bool PAGE_IsModal() {
    return false;
}

// protocol/protocol
void PROTOCOL_InitModules() {}
void PROTOCOL_CheckDialogs() {}
void PROTOCOL_Load() {}
void PROTOCOL_DeInit() {}
uint8_t proto_state;
// No protocol is loaded: telemetry counts as not supported.
int PROTOCOL_GetTelemetryState() {
    return -1;
}
void PROTOCOL_ResetTelemetry() {}
int PROTOCOL_WaitingForSafe() {
    return (proto_state & PS_LOADED) && !(proto_state & PS_STARTED);
}
