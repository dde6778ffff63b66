// Stand-ins for operations the start-up and main loop call before the
// modules that own them exist. Each does nothing or gives the neutral
// answer; each group goes away when its module is written.
#include "config/ini.h"
#include "config/language.h"
#include "config/model.h"
#include "config/tx.h"
#include "controls/buttons.h"
#include "controls/inputs.h"
#include "gui/gui.h"
#include "mixer/mixer.h"
#include "pages/pages.h"
#include "platform/lcd.h"
#include "protocol/protocol.h"
#include "services/datalog.h"
#include "services/music.h"
#include "services/rtc.h"
#include "services/telemetry.h"
#include "services/timer.h"

// controls/inputs
char *INPUT_SourceName(char *buf, size_t len, unsigned) {
    if (len) buf[0] = '\0';
    return buf;
}
const char *INPUT_ButtonName(unsigned) {
    return "";
}
void INPUT_CheckChanges() {}

// controls/buttons
void BUTTON_Handler() {}

// mixer/mixer
int32_t Channels[NUM_OUT_CHANNELS];
void MIXER_Init() {}
void MIXER_CalcChannels() {}

// config/tx
TransmitterRecord Transmitter;
uint32_t CONFIG_LoadTx() {
    return 0;
}
int CONFIG_WriteTx() {
    return 0;
}
void CONFIG_SaveTxIfNeeded() {}

// config/model
int CONFIG_ReadModel(int) {
    return 0;
}
int CONFIG_GetCurrentModel() {
    return Transmitter.current_model;
}
int CONFIG_SaveModelIfNeeded() {
    return 0;
}

// config/language
int CONFIG_ReadLang(unsigned) {
    return 0;
}
void CONFIG_EnableLanguage(int) {}
const char *_tr(const char *text) {
    return text;
}

// config/ini
int CONFIG_IniParse(const char *, ini_handler, void *) {
    return -1;
}

// services
void MUSIC_Play(enum Music) {}
void TIMER_Update() {}
void TELEMETRY_Alarm() {}
void DATALOG_Init() {}
void DATALOG_Update() {}
void RTC_Init() {}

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

// protocol/protocol
void PROTOCOL_InitModules() {}
void PROTOCOL_CheckDialogs() {}
