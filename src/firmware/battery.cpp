/*
 * Compares the supply voltage with two limits and keeps the resulting flags between calls. Each
 * flag clears only more than 200 above its limit, so a voltage hovering there doesn't set it off
 * again and again.
 */
#include "firmware/battery.h"

#include "config/model_file.h"
#include "config/tx.h"
#include "pages/pages.h"
#include "platform/clock.h"
#include "platform/stubs.h"
#include "services/music.h"

static uint8_t warned;
static uint32_t next_battery_warning;

uint8_t BATTERY_Check() {
    unsigned v = PWR_ReadVoltage() & 0xFFFF;
    uint32_t now = CLOCK_getms();
    if (v < Transmitter.batt_alarm && !(warned & BATTERY_LOW)) {
        warned |= BATTERY_LOW;
        // Due at once, so the first tune plays in this same call.
        next_battery_warning = now;
    } else if (v > Transmitter.batt_alarm + 200u) {
        warned &= (uint8_t)~BATTERY_LOW;
    }
    if ((warned & BATTERY_LOW) && CLOCK_Reached(now, next_battery_warning)) {
        MUSIC_Play(MUSIC_BATT_ALARM);
        next_battery_warning = now + Transmitter.batt_warning_interval * 1000u;
    }
    // Runs once per drop. Both saves must come before block writes are disabled, and PAGE_Test
    // first, so a range test's lowered power isn't saved.
    if (v < Transmitter.batt_critical && !(warned & BATTERY_CRITICAL)) {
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

