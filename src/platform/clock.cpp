#include "platform/clock.h"

#include <cstdio>

#include "platform/channels.h"
#include "platform/target.h"

std::atomic<uint8_t> priority_ready;
std::atomic<uint8_t> timer_enable;
uint32_t msec_cbtime[NUM_MSEC_CALLBACKS];

static uint16_t (*timer_callback)();

static void schedule_changed() {
    if (TARGET().schedule_changed) TARGET().schedule_changed();
}

uint32_t CLOCK_getms() {
    return TARGET().now_ms();
}

void CLOCK_Init() {
    timer_callback = nullptr;
    if (!TARGET().start_tick()) {
        printf("Couldn't start timer\n");
        fflush(stdout);
        TARGET_Exit(1);
    }
}

void CLOCK_StartTimer(unsigned delay, uint16_t (*cb)()) {
    timer_callback = cb;
    msec_cbtime[TIMER_PROTOCOL] = CLOCK_getms() + delay;
    timer_enable.fetch_or(1 << TIMER_PROTOCOL);
    schedule_changed();
}

void CLOCK_StopTimer() {
    timer_enable.fetch_and((uint8_t) ~(1 << TIMER_PROTOCOL));
}

void CLOCK_SetMsecCallback(int index, uint32_t period) {
    msec_cbtime[index] = CLOCK_getms() + period;
    timer_enable.fetch_or((uint8_t)(1 << index));
    schedule_changed();
}

void CLOCK_ClearMsecCallback(int index) {
    timer_enable.fetch_and((uint8_t) ~(1 << index));
}

void CLOCK_StartWatchdog() {}

// Every main-loop pass and every busy-wait loop passes here, which makes it
// where the next frame of the keys and the pen is taken.
void CLOCK_ResetWatchdog() {
    TARGET().safe_point();
    if (CHAN_SticksPending()) set_stick_positions();
    CHAN_NextInputFrame();
}

void CLOCK_WaitStep() {
    TARGET().busy_wait();
}

void CLOCK_SafePoint() {
    TARGET().safe_point();
}

void CLOCK_ClearPriority(uint8_t bits) {
    priority_ready.fetch_and((uint8_t)~bits);
}

static bool enabled(int index) {
    return timer_enable.load() & (1 << index);
}

bool CLOCK_NextDue(uint32_t *due) {
    bool any = false;
    uint32_t now = CLOCK_getms();
    for (int i = 0; i < NUM_MSEC_CALLBACKS; i++) {
        if (!enabled(i) || (i == TIMER_PROTOCOL && !timer_callback)) continue;
        if (!any || (int32_t)(msec_cbtime[i] - now) < (int32_t)(*due - now)) *due = msec_cbtime[i];
        any = true;
    }
    return any;
}

void ALARMhandler() {
    if (timer_callback && enabled(TIMER_PROTOCOL) &&
        CLOCK_Reached(CLOCK_getms(), msec_cbtime[TIMER_PROTOCOL])) {
        uint16_t next = timer_callback();
        msec_cbtime[TIMER_PROTOCOL] += next;
    }
    if (enabled(MEDIUM_PRIORITY) && CLOCK_Reached(CLOCK_getms(), msec_cbtime[MEDIUM_PRIORITY])) {
        medium_priority_cb();
        priority_ready.fetch_or(1 << MEDIUM_PRIORITY);
        msec_cbtime[MEDIUM_PRIORITY] += MEDIUM_PRIORITY_MSEC;
    }
    if (enabled(LOW_PRIORITY) && CLOCK_Reached(CLOCK_getms(), msec_cbtime[LOW_PRIORITY])) {
        priority_ready.fetch_or(1 << LOW_PRIORITY);
        msec_cbtime[LOW_PRIORITY] += LOW_PRIORITY_MSEC;
    }
}
