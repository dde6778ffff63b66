// Stand-ins for operations the start-up and main loop call before the
// modules that own them exist. Each does nothing or gives the neutral
// answer; each group goes away when its module is written.
#include "config/display.h"
#include "config/tx.h"
#include "controls/buttons.h"
#include "controls/inputs.h"
#include "graphics/lcd_gfx.h"
#include "graphics/lcd_string.h"
#include "gui/gui.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "mixer/remap_channels.h"
#include "mixer/trim.h"
#include "pages/pages.h"
#include "platform/lcd.h"
#include "protocol/protocol.h"
#include "services/datalog.h"
#include "services/telemetry.h"
#include "services/timer.h"

// config/display
DisplayStyle Display;
int CONFIG_ReadDisplay() {
    return -1;
}

// graphics/lcd_gfx
void LCD_Clear(unsigned) {}
void LCD_DrawUSBLogo(int, int) {}

// graphics/lcd_string
unsigned LCD_SetFont(unsigned) {
    return 0;
}
void LCD_SetFontColor(uint16_t) {}

// services
void TELEMETRY_Alarm() {}
void DATALOG_Init() {}
void DATALOG_Update() {}
void DATALOG_UpdateState() {}

// mixer/mixer_standard, mixer/remap_channels
void STDMIXER_Preset() {}
void STDMIXER_SetChannelOrderByProtocol() {}
void RemapChannelsForProtocol(const uint8_t *) {}

// gui/gui
void GUI_HandleButtons(int) {}
void GUI_DrawScreen() {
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

// protocol/protocol
void PROTOCOL_InitModules() {}
void PROTOCOL_CheckDialogs() {}
void PROTOCOL_Load() {}
void PROTOCOL_DeInit() {}
uint8_t proto_state;
int PROTOCOL_WaitingForSafe() {
    return (proto_state & PS_LOADED) && !(proto_state & PS_STARTED);
}
