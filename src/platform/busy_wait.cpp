/*
 * Spins until the Enter key or the power switch changes, running pending tick work on every turn.
 */
#include "platform/busy_wait.h"

#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/stubs.h"
#include "platform/target.h"

// One turn of a busy-wait loop: the watchdog, then pending tick work.
static void wait_step() {
    // This also takes the next input frame; without it ScanButtons would not change and the loop
    // could not end.
    CLOCK_ResetWatchdog();
    CLOCK_WaitStep();
}

static void wait_for_enter(bool held) {
    while (((ScanButtons() & ENTER_KEY_BIT) != 0) != held) {
        if (PWR_CheckPowerSwitch()) PWR_Shutdown();
        wait_step();
    }
}

void wait_press() {
    wait_for_enter(true);
}
void wait_release() {
    wait_for_enter(false);
}

void USB_Connect() {
    USB_Enable(0, 1);
    while (!PWR_CheckPowerSwitch()) wait_step();
    PWR_Shutdown();
}
