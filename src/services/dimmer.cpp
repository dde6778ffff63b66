/*
 * Switches the backlight between two levels: activity restarts the idle time and restores the
 * brightness, and the periodic update lowers it once the idle time reaches the timer.
 */
#include "services/dimmer.h"

#include <cstdint>

#include "config/tx.h"
#include "platform/clock.h"
#include "platform/stubs.h"

static uint32_t last_time;
static uint8_t auto_dimmer_state; // 0 bright, 1 dimmed

void AUTODIMMER_Init() {
    last_time = CLOCK_getms();
    auto_dimmer_state = 0;
}

void AUTODIMMER_Check() {
    last_time = CLOCK_getms();
    if (Transmitter.autodimmer.timer && Transmitter.brightness > Transmitter.autodimmer.dimvalue &&
        auto_dimmer_state) {
        BACKLIGHT_Brightness(Transmitter.brightness);
        auto_dimmer_state = 0;
    }
}

void AUTODIMMER_Update() {
    if (!Transmitter.autodimmer.timer ||
        Transmitter.brightness <= Transmitter.autodimmer.dimvalue || auto_dimmer_state)
        return;
    uint32_t now = CLOCK_getms();
    // The unsigned difference stays right when the millisecond counter wraps; a timer of 0 has
    // already returned above.
    if (now - last_time >= Transmitter.autodimmer.timer) {
        last_time = now;
        BACKLIGHT_Brightness(Transmitter.autodimmer.dimvalue);
        auto_dimmer_state = 1;
    }
}
