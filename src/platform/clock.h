#pragma once
// Millisecond clock and the tick scheduler: the protocol timer, the 5 ms
// mixer tick and the 100 ms slow tick.
#include <atomic>
#include <cstdint>

enum { MEDIUM_PRIORITY = 0, LOW_PRIORITY = 1, TIMER_PROTOCOL = 2, NUM_MSEC_CALLBACKS = 3 };
enum { MEDIUM_PRIORITY_MSEC = 5, LOW_PRIORITY_MSEC = 100 };

// Bit 1 << MEDIUM_PRIORITY: the mixer has run; 1 << LOW_PRIORITY: slow tick
// due. The tick only sets bits, the main loop only clears them.
extern std::atomic<uint8_t> priority_ready;
extern std::atomic<uint8_t> timer_enable;
extern uint32_t msec_cbtime[NUM_MSEC_CALLBACKS];

// Wrap-safe: true once the clock has reached the due time.
constexpr bool CLOCK_Reached(uint32_t now, uint32_t due) {
    return (int32_t)(now - due) >= 0;
}

uint32_t CLOCK_getms();
void CLOCK_Init();
void CLOCK_StartTimer(unsigned delay, uint16_t (*cb)());
void CLOCK_StopTimer();
void CLOCK_SetMsecCallback(int index, uint32_t period);
void CLOCK_ClearMsecCallback(int index);
void CLOCK_StartWatchdog();
void CLOCK_ResetWatchdog();
// One step of a busy-wait: pending tick work runs; virtual time moves on.
void CLOCK_WaitStep();
// Tick work may run here (used inside long main-thread work).
void CLOCK_SafePoint();
void CLOCK_ClearPriority(uint8_t bits);
// The earliest due time of the enabled events; false when none is enabled.
bool CLOCK_NextDue(uint32_t *due);

// Protocol delays count as milliseconds on this target. A host that can
// place them finer may count them as microseconds: every callback due in a
// tick then runs in it, in order.
void CLOCK_SetProtocolMicroseconds(bool on);
// The protocol timer's callback (kept while the timer is stopped), or null.
typedef uint16_t (*ProtocolCallback)();
ProtocolCallback CLOCK_ProtocolCallback();
// While a protocol callback runs: how far its due time lies before the
// tick's own time, in microseconds (0 when delays count as milliseconds).
int32_t CLOCK_ProtocolLateUs();

// One millisecond of the scheduler, called by the front end's tick.
void ALARMhandler();
// The 5 ms work the scheduler runs (the mixer); the firmware's top defines it.
void medium_priority_cb();
