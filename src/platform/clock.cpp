/*
 * Keeps a due time and an enable bit for the protocol timer, the mixer tick and the slow tick, and
 * ALARMhandler runs what has come due. The protocol and mixer callbacks run inside the tick, while
 * the slow tick only sets its bit in priority_ready, which stays set until CLOCK_ClearPriority.
 * Periodic due times advance from the old due time, not from the clock, so a late tick causes no
 * drift.
 */
#include "platform/clock.h"

#include <cstdio>

#include "platform/channels.h"
#include "platform/target.h"

std::atomic<uint8_t> priority_ready;
std::atomic<uint8_t> timer_enable;
uint32_t msec_cbtime[NUM_MSEC_CALLBACKS];

static uint16_t (*timer_callback)();

// With delays in microseconds the protocol's due time is msec_cbtime plus
// this many microseconds.
static bool protocol_us;
static uint32_t protocol_due_us;
static int32_t protocol_late_us;
enum { US_PER_MS = 1000, MAX_PROTOCOL_CALLS_PER_TICK = 1000 };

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
    // In microsecond mode the delay is split: 2750 gives 2 ms here and 750 us in protocol_due_us.
    uint32_t ms = protocol_us ? delay / US_PER_MS : delay;
    protocol_due_us = protocol_us ? delay % US_PER_MS : 0;
    msec_cbtime[TIMER_PROTOCOL] = CLOCK_getms() + ms;
    // Enabled last, so a timer that was off goes live with its callback and due time already in
    // place.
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
        // Compares signed distances from now, so the order survives the 32-bit wrap: with now at
        // 0xFFFFFFFE, a due time of 3 lies 5 ms ahead.
        if (!any || (int32_t)(msec_cbtime[i] - now) < (int32_t)(*due - now)) *due = msec_cbtime[i];
        any = true;
    }
    return any;
}

void CLOCK_SetProtocolMicroseconds(bool on) {
    protocol_us = on;
}

ProtocolCallback CLOCK_ProtocolCallback() {
    return timer_callback;
}

int32_t CLOCK_ProtocolLateUs() {
    return protocol_late_us;
}

static bool protocol_due() {
    return timer_callback && enabled(TIMER_PROTOCOL) &&
           CLOCK_Reached(CLOCK_getms(), msec_cbtime[TIMER_PROTOCOL]);
}

// Every callback whose due time has come by this tick's instant, each told
// how late it runs; a zero delay waits for the next tick.
static void run_protocol_us() {
    for (int calls = 0; calls < MAX_PROTOCOL_CALLS_PER_TICK && protocol_due(); calls++) {
        int32_t behind_ms = (int32_t)(CLOCK_getms() - msec_cbtime[TIMER_PROTOCOL]);
        // The due time falls inside the millisecond that starts now, so the call waits for the
        // next tick.
        if (behind_ms == 0 && protocol_due_us) return;
        // One millisecond behind with 250 us in protocol_due_us gives 1000 - 250 = 750 us late.
        protocol_late_us = behind_ms * US_PER_MS - (int32_t)protocol_due_us;
        uint16_t next = timer_callback();
        protocol_late_us = 0;
        if (!next) return;
        // The remainder carries over: 750 us plus a delay of 500 makes 1250, so the due time moves
        // 1 ms and 250 us stay.
        uint32_t due_us = protocol_due_us + next;
        msec_cbtime[TIMER_PROTOCOL] += due_us / US_PER_MS;
        protocol_due_us = due_us % US_PER_MS;
    }
}

void ALARMhandler() {
    if (protocol_us) {
        run_protocol_us();
    } else if (protocol_due()) {
        // One call per tick at most; returning 0 leaves the due time as it is, so an enabled timer
        // fires again next tick.
        uint16_t next = timer_callback();
        msec_cbtime[TIMER_PROTOCOL] += next;
    }
    if (enabled(MEDIUM_PRIORITY) && CLOCK_Reached(CLOCK_getms(), msec_cbtime[MEDIUM_PRIORITY])) {
        medium_priority_cb();
        // Set after the callback, so whoever sees the bit finds the mixer's work done.
        priority_ready.fetch_or(1 << MEDIUM_PRIORITY);
        msec_cbtime[MEDIUM_PRIORITY] += MEDIUM_PRIORITY_MSEC;
    }
    if (enabled(LOW_PRIORITY) && CLOCK_Reached(CLOCK_getms(), msec_cbtime[LOW_PRIORITY])) {
        priority_ready.fetch_or(1 << LOW_PRIORITY);
        msec_cbtime[LOW_PRIORITY] += LOW_PRIORITY_MSEC;
    }
}
