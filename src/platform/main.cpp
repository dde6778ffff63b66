/*
 * Brings the transmitter up, loads its configuration and then runs the main loop, which works
 * whenever a bit in priority_ready is set and sleeps between passes. Each pass handles the power
 * switch, buttons, touch and inputs; the slower chores, such as page events, telemetry alarms, the
 * battery and the screen refresh, wait for the low-priority bit. Touch, battery and dimmer keep
 * their state in file statics between passes, so their functions depend on being called regularly.
 * A touch press also wakes the backlight that the dimmer lowered.
 */
#include "platform/main.h"

#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "config/tx.h"
#include "controls/buttons.h"
#include "controls/inputs.h"
#include "graphics/lcd_gfx.h"
#include "graphics/lcd_string.h"
#include "gui/gui.h"
#include "mixer/mixer.h"
#include "pages/pages.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/lcd.h"
#include "platform/misc.h"
#include "platform/sound.h"
#include "platform/stubs.h"
#include "protocol/protocol.h"
#include "services/datalog.h"
#include "services/music.h"
#include "services/rtc.h"
#include "services/telemetry.h"
#include "services/timer.h"

enum { ENTER_KEY_BIT = 1 << 16 };

static bool pen_down_last;
// Time after which the next repeat is due; a press sets it anew.
static uint32_t pen_down_long_at;

// BATTERY_LOW and BATTERY_CRITICAL bits, latched between calls so that each threshold is acted on
// once per crossing.
static uint8_t warned;
static uint32_t next_battery_warning;

// Start of the idle period: the last touch press, or the moment of dimming.
static uint32_t last_time;
static uint8_t auto_dimmer_state; // 0 bright, 1 dimmed

void Init() {
    PWR_Init();
    CLOCK_Init();
    UART_Initialize();
    Initialize_ButtonMatrix();
    SPIFlash_Init();
    LCD_Init();
    CHAN_Init();
    SPITouch_Init();
    SOUND_Init();
    BACKLIGHT_Init();
    // A provisional level: the configured brightness is not known until load_configuration has
    // run.
    BACKLIGHT_Brightness(1);
    AUTODIMMER_Init();
    SPI_FlashBlockWriteEnable(1);
    PPMin_TIM_Init();
    RTC_Init();
}

static void load_configuration() {
    // Goes first, because the model choice, language, brightness and contrast below come from what
    // it loads. The display settings must likewise be read before the fonts are set.
    CONFIG_LoadTx();
    SPI_ProtoInit();
    CONFIG_ReadDisplay();
    CONFIG_ReadModel(CONFIG_GetCurrentModel());
    CONFIG_ReadLang(Transmitter.language);
    BACKLIGHT_Brightness(Transmitter.brightness);
    LCD_Contrast(Transmitter.contrast);
    LCD_SetFont(Display.font[0].font);
    LCD_SetFontColor(Display.font[0].font_color);
    MUSIC_Play(MUSIC_STARTUP);
    GUI_HandleButtons(1);
    MIXER_Init();
    PAGE_Init();
    CLOCK_StartWatchdog();
    DATALOG_Init();
}

void firmware_main() {
    Init();
    if (PWR_CheckPowerSwitch()) PWR_Shutdown();
    LCD_Clear(0);
    if ((ScanButtons() & ENTER_KEY_BIT) || !FS_Mount()) {
        LCD_DrawUSBLogo(LCD_WIDTH, LCD_HEIGHT);
        // Does not return, so neither a held Enter key nor a failed mount gets as far as loading
        // the configuration.
        USB_Connect();
    }
    load_configuration();

    // Cleared before the callbacks are armed, so that the wait below ends on a fresh low-priority
    // event. The loop leaves that bit set for EventLoop to pick up.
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

[[noreturn]] static void power_off() {
    // At critical level BATTERY_Check has already saved both files and turned flash writes off,
    // possibly in this very call.
    if (!(BATTERY_Check() & BATTERY_CRITICAL)) {
        PAGE_Test();
        CONFIG_SaveModelIfNeeded();
        CONFIG_SaveTxIfNeeded();
    }
    if (Transmitter.music_shutdown) {
        MUSIC_Play(MUSIC_SHUTDOWN);
        // PWR_Shutdown ends the process, so the tune gets its 700 ms first.
        wait_ms(SHUTDOWN_TUNE_MS);
    }
    PWR_Shutdown();
}

void EventLoop() {
    CLOCK_ResetWatchdog();
    // Cleared before the work, so that an event arriving during this pass stays pending for the
    // next one.
    CLOCK_ClearPriority(1 << MEDIUM_PRIORITY);
    if (PWR_CheckPowerSwitch()) power_off();

    BUTTON_Handler();
    TOUCH_Handler();
    INPUT_CheckChanges();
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

// Turns pen samples into events by comparing each with the previous one. A press at 1000 ms sets
// the repeat time to 1500; the first pass after that, say at 1501, reports a repeat and moves it
// to 1600. The step is added to the due time, not to now, so late passes do not shift the rhythm.
// The signed difference keeps the comparison right when the clock wraps.
TouchEvent TOUCH_Track(bool pen, uint32_t now) {
    TouchEvent event = TOUCH_NONE;
    if (pen && !pen_down_last) {
        pen_down_long_at = now + LONG_TOUCH_MS;
        event = TOUCH_PRESS;
    } else if (!pen && pen_down_last) {
        event = TOUCH_RELEASE;
    } else if (pen && (int32_t)(now - pen_down_long_at) > 0) {
        pen_down_long_at += TOUCH_REPEAT_MS;
        event = TOUCH_REPEAT;
    }
    pen_down_last = pen;
    return event;
}

void TOUCH_Handler() {
    bool pen = SPITouch_IRQ();
    TouchPoint point = pen ? SPITouch_GetCoords() : TouchPoint{0, 0};
    switch (TOUCH_Track(pen, CLOCK_getms())) {
    case TOUCH_PRESS:
        AUTODIMMER_Check();
        GUI_CheckTouch(point, 0);
        break;
    case TOUCH_REPEAT: GUI_CheckTouch(point, 1); break;
    case TOUCH_RELEASE: GUI_TouchRelease(); break;
    case TOUCH_NONE: break;
    }
}

// Both thresholds have a 200-unit band against flicker: with batt_alarm at 9000, the low bit is
// set at 8999 and cleared at 9201, and readings between keep it as it was.
uint8_t BATTERY_Check() {
    unsigned v = PWR_ReadVoltage() & 0xFFFF;
    uint32_t now = CLOCK_getms();
    if (v < Transmitter.batt_alarm && !(warned & BATTERY_LOW)) {
        warned |= BATTERY_LOW;
        // Due at once, so the first alarm sounds in this same call; later ones follow at the
        // configured interval, in seconds.
        next_battery_warning = now;
    } else if (v > Transmitter.batt_alarm + 200u) {
        warned &= (uint8_t)~BATTERY_LOW;
    }
    if ((warned & BATTERY_LOW) && CLOCK_Reached(now, next_battery_warning)) {
        MUSIC_Play(MUSIC_BATT_ALARM);
        next_battery_warning = now + Transmitter.batt_warning_interval * 1000u;
    }
    if (v < Transmitter.batt_critical && !(warned & BATTERY_CRITICAL)) {
        // Saving has to come before block writes are disabled below.
        PAGE_Test();
        CONFIG_SaveModelIfNeeded();
        CONFIG_SaveTxIfNeeded();
        SPI_FlashBlockWriteEnable(0);
        warned |= BATTERY_CRITICAL;
        PAGE_ShowLowBattDialog();
    } else if (v > Transmitter.batt_critical + 200u) {
        warned &= (uint8_t)~BATTERY_CRITICAL;
        SPI_FlashBlockWriteEnable(1);
    }
    return warned;
}

void AUTODIMMER_Init() {
    last_time = CLOCK_getms();
    auto_dimmer_state = 0;
}

// Restarts the idle period even when nothing is dimmed; the backlight is touched only if it was.
void AUTODIMMER_Check() {
    last_time = CLOCK_getms();
    if (Transmitter.autodimmer.timer && Transmitter.brightness > Transmitter.autodimmer.dimvalue &&
        auto_dimmer_state) {
        BACKLIGHT_Brightness(Transmitter.brightness);
        auto_dimmer_state = 0;
    }
}

void AUTODIMMER_Update() {
    // A zero timer turns dimming off, and a dim level at or above the normal brightness would not
    // darken anything.
    if (!Transmitter.autodimmer.timer ||
        Transmitter.brightness <= Transmitter.autodimmer.dimvalue || auto_dimmer_state)
        return;
    uint32_t now = CLOCK_getms();
    // Unsigned subtraction gives the right idle time across a clock wrap.
    if (now - last_time >= Transmitter.autodimmer.timer) {
        last_time = now;
        BACKLIGHT_Brightness(Transmitter.autodimmer.dimvalue);
        auto_dimmer_state = 1;
    }
}
