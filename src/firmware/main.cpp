#include "firmware/main.h"

#include "config/display.h"
#include "config/ini.h"
#include "config/language.h"
#include "config/model_file.h"
#include "config/tx.h"
#include "controls/buttons.h"
#include "controls/inputs.h"
#include "firmware/battery.h"
#include "firmware/touch.h"
#include "graphics/lcd_gfx.h"
#include "graphics/lcd_string.h"
#include "gui/gui.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "pages/pages.h"
#include "platform/busy_wait.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/emulator.h"
#include "platform/files.h"
#include "platform/lcd.h"
#include "platform/notice.h"
#include "platform/sound.h"
#include "platform/stubs.h"
#include "platform/target.h"
#include "protocol/protocol.h"
#include "protocol/safety.h"
#include "services/datalog.h"
#include "services/dimmer.h"
#include "services/music.h"
#include "services/rtc.h"
#include "services/telemetry.h"
#include "services/timer.h"

void Init() {
    NOTICE_Reset();
    PWR_Init();
    CLOCK_Init();
    UART_Initialize();
    Initialize_ButtonMatrix();
    BUTTON_Init();
    SPIFlash_Init();
    LCD_Init();
    LCD_ImageCacheReset();
    LCD_FontCacheReset();
    CHAN_Init();
    SPITouch_Init();
    SOUND_Init();
    BACKLIGHT_Init();
    BACKLIGHT_Brightness(1);
    AUTODIMMER_Init();
    SPI_FlashBlockWriteEnable(1);
    PPMin_TIM_Init();
    RTC_Init();
}

// Set once the configuration directory was entered and read: before that
// (the USB screen) there is nothing of the user's to save.
static bool configuration_loaded;

static void load_configuration() {
    CONFIG_LoadTx();
    CHAN_SetStickMode(Transmitter.mode);
    // A touch calibration saved by the calibration page holds from power-on;
    // a file without one (scales of 0) keeps the panel uncalibrated.
    const TouchCalibrationSettings &touch = Transmitter.touch;
    if (touch.xscale && touch.yscale)
        SPITouch_Calibrate(touch.xscale, touch.yscale, touch.xoffset, touch.yoffset);
    // The sticks take their rest places for this stick mode now, before the
    // mixer, the data log or a safety check can read them.
    CLOCK_ResetWatchdog();
    SPI_ProtoInit();
    CONFIG_ReadDisplay();
    STDMIXER_Reset();
    CONFIG_ReadModel(CONFIG_GetCurrentModel());
    CONFIG_ReadLang(Transmitter.language);
    BACKLIGHT_Brightness(Transmitter.brightness);
    LCD_Contrast(Transmitter.contrast);
    LCD_SetFont(Display.font[0].font);
    LCD_SetFontColor(Display.font[0].font_color);
    MUSIC_Play(MUSIC_STARTUP);
    GUI_HandleButtons(1);
    MIXER_Init();
    TELEMETRY_Restart();
    PAGE_Init();
    CLOCK_StartWatchdog();
    DATALOG_Init();
    configuration_loaded = true;
}

void firmware_main() {
    Init();
    if (PWR_CheckPowerSwitch()) PWR_Shutdown();
    LCD_Clear(0);
    CHAN_NextInputFrame(); // the keys as they are once the window is up
    if ((ScanButtons() & ENTER_KEY_BIT) || !FS_Mount()) {
        LCD_DrawUSBLogo(LCD_WIDTH, LCD_HEIGHT);
        LCD_ForceUpdate(); // the window shows only what was pushed to it
        USB_Connect();
    }
    load_configuration();

    priority_ready = 0;
    CLOCK_SetMsecCallback(LOW_PRIORITY, LOW_PRIORITY_MSEC);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, MEDIUM_PRIORITY_MSEC);
    while (!(priority_ready & (1 << LOW_PRIORITY))) CLOCK_WaitStep();

    PROTOCOL_InitModules();
    GUI_DrawScreen();
    for (;;) {
        if (priority_ready) EventLoop();
        PWR_Sleep();
    }
}

static void wait_ms(uint32_t ms) {
    uint32_t end = CLOCK_getms() + ms;
    while (!CLOCK_Reached(CLOCK_getms(), end)) CLOCK_WaitStep();
}

// The end of the run. A save that failed in it (each was reported when it
// happened) makes the exit code say so.
[[noreturn]] static void shut_down() {
    if (CONFIG_FailedSaves()) TARGET_Exit(EXIT_SAVE_FAILED);
    PWR_Shutdown();
}

// A save refused on the way out is shown before the power goes: its warning
// stays on the screen this long.
constexpr uint32_t REFUSED_SAVE_SHOWN_MS = 3000;

// A range test ends first: its lowered power is never saved.
static void save_settings() {
    PAGE_Test();
    unsigned failed = CONFIG_FailedSaves();
    CONFIG_SaveModelIfNeeded();
    CONFIG_SaveTxIfNeeded();
    if (CONFIG_FailedSaves() == failed) return;
    PAGE_ShowNotices();
    GUI_RefreshScreen();
    wait_ms(REFUSED_SAVE_SHOWN_MS);
}

[[noreturn]] static void power_off() {
    if (!(BATTERY_Check() & BATTERY_CRITICAL)) save_settings();
    if (Transmitter.music_shutdown) {
        MUSIC_Play(MUSIC_SHUTDOWN);
        wait_ms(SHUTDOWN_TUNE_MS);
    }
    shut_down();
}

void EventLoop() {
    CLOCK_ResetWatchdog();
    CLOCK_ClearPriority(1 << MEDIUM_PRIORITY);
    if (PWR_CheckPowerSwitch()) power_off();

    BUTTON_Handler();
    TOUCH_Handler();
    if (InputChange moved = INPUT_CheckChanges(); moved.source)
        GUI_HandleInput((int)moved.source, moved.value);
    MIXER_PlayPendingBeep();

    if (priority_ready & (1 << LOW_PRIORITY)) {
        CLOCK_ClearPriority(1 << LOW_PRIORITY);
        PAGE_Event();
        PROTOCOL_CheckDialogs();
        TIMER_Update();
        TELEMETRY_Alarm();
        BATTERY_Check();
        AUTODIMMER_Update();
        DATALOG_Update();
        GUI_RefreshScreen();
    }
}

void firmware_close(bool save) {
    if (save && configuration_loaded) save_settings();
    shut_down();
}

void medium_priority_cb() {
    MIXER_CalcChannels();
}
