// Stand-ins for operations the start-up and main loop call before the
// modules that own them exist. Each does nothing or gives the neutral
// answer; each group goes away when its module is written.
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "controls/buttons.h"
#include "controls/inputs.h"
#include "graphics/lcd_gfx.h"
#include "graphics/lcd_string.h"
#include "gui/gui.h"
#include "mixer/mixer.h"
#include "mixer/trim.h"
#include "pages/pages.h"
#include "platform/lcd.h"
#include "protocol/protocol.h"
#include "services/datalog.h"
#include "services/telemetry.h"
#include "services/timer.h"

// config/model
// What reading finds without a model file: the cleared model, as the loader
// leaves it.
int CONFIG_ReadModel(int) {
    MIXER_ClearModel();
    TIMER_Init();
    MIXER_RegisterTrimButtons();
    return 1;
}
int CONFIG_GetCurrentModel() {
    return Transmitter.current_model;
}
int CONFIG_SaveModelIfNeeded() {
    return 0;
}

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
uint8_t proto_state;
int PROTOCOL_WaitingForSafe() {
    return (proto_state & PS_LOADED) && !(proto_state & PS_STARTED);
}
