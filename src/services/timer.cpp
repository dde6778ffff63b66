#include "services/timer.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "config/language.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "mixer/model.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/printf.h"
#include "protocol/protocol.h"
#include "protocol/safety.h"

void (*TIMER_PlayTune)(enum Music music) = MUSIC_Play;

namespace {

constexpr unsigned FIRST_CHANNEL_SOURCE = 32, FIRST_PPM_SOURCE = 58, LAST_SOURCE = 65;
constexpr int64_t OFF_AT_OR_BELOW = -9000;     // a source is on above -90 % of travel
constexpr int64_t PERMANENT_LIMIT = 359999899; // just under 100 hours
constexpr int32_t STICK_IN_USE = 999;
constexpr uint32_t MS_PER_MINUTE = 60000;
constexpr uint32_t REMINDER_REPEAT_MS = 2000;
constexpr int AILERON_INPUT = 1, LEFT_V_INPUT = 2, RIGHT_V_INPUT = 3, RUDDER_INPUT = 4;

uint8_t timer_state[NUM_TIMERS]; // running
int32_t timer_val[NUM_TIMERS];   // ms shown; below zero once a countdown has run out
uint32_t last_time[NUM_TIMERS];  // when the count was last brought up to date

struct PowerReminder {
    uint32_t timer;   // when the reminder is due; 0 = not armed
    int32_t throttle; // magnitude of the last throttle reading
    uint32_t presses; // CHAN_PressesSeen at the last look
};
PowerReminder power;

bool is_proportional(TimerKind kind) {
    return kind == TIMERKIND_STOPWATCH_PROP || kind == TIMERKIND_COUNTDOWN_PROP;
}

bool is_countdown(TimerKind kind) {
    return kind == TIMERKIND_COUNTDOWN || kind == TIMERKIND_COUNTDOWN_PROP;
}

// Inputs and PPM inputs are raw values; channels pass the safety switch.
// Numbers past the last source read as 0.
int64_t source_value(uint8_t src) {
    unsigned n = src & 0x7F;
    int64_t value = 0;
    if (n < FIRST_CHANNEL_SOURCE || (n >= FIRST_PPM_SOURCE && n <= LAST_SOURCE))
        value = MIXER_GetInputs()[n];
    else if (n < FIRST_PPM_SOURCE)
        value = MIXER_GetChannel(n - FIRST_CHANNEL_SOURCE, APPLY_SAFETY);
    return (src & 0x80) ? -value : value;
}

bool is_on(int64_t value) {
    return value > OFF_AT_OR_BELOW;
}

int32_t to_int32(int64_t value) {
    return (int32_t)std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max());
}

// The count went from before to before - elapsed: did it pass down onto or
// through mark?
bool crossed(int64_t before, int64_t elapsed, int64_t mark) {
    return before > mark && before - elapsed <= mark;
}

void count_down(unsigned i, int64_t elapsed) {
    const CountDownTimerSettings &alerts = Transmitter.countdowntimersettings;
    const int64_t before = timer_val[i];
    const int64_t interval = alerts.prealertinterval;
    if (alerts.prealerttime && interval && before > interval &&
        before < (int64_t)alerts.prealerttime + 1000 &&
        crossed(before, elapsed, before / interval * interval))
        TIMER_PlayTune(MUSIC_TIMER_WARNING);
    const Music alarm = (Music)(MUSIC_ALARM1 + i);
    const int64_t repeat = alerts.timeupinterval;
    if (before < 0 && repeat && crossed(before, elapsed, (before - repeat) / repeat * repeat))
        TIMER_PlayTune(alarm);
    if (before >= 0 && before < elapsed) TIMER_PlayTune(alarm);
    timer_val[i] = to_int32(before - elapsed);
}

void count(unsigned i, int64_t elapsed) {
    TimerDef &def = Model.timers[i];
    if (def.kind == TIMERKIND_PERMANENT) {
        int64_t value = timer_val[i] + elapsed;
        timer_val[i] = value > PERMANENT_LIMIT ? 0 : (int32_t)value;
        def.val = timer_val[i]; // the model keeps it, so the next save stores it
    } else if (is_countdown(def.kind)) {
        count_down(i, elapsed);
    } else {
        timer_val[i] = to_int32(timer_val[i] + elapsed);
    }
}

void update_timer(unsigned i, uint32_t now) {
    const TimerDef &def = Model.timers[i];
    const bool proportional = is_proportional(def.kind);
    int64_t rate = 0; // percent, for the proportional kinds
    if (def.src) {
        int64_t value = source_value(def.src);
        if (proportional) {
            rate = std::min<int64_t>(std::llabs(value) / 100, 100);
        } else if (bool on = is_on(value); on != (bool)timer_state[i]) {
            if (on) last_time[i] = now;
            timer_state[i] = on;
        }
    }
    if (timer_state[i]) {
        int64_t elapsed = (uint32_t)(now - last_time[i]);
        if (proportional) elapsed = elapsed * rate / 100;
        count(i, elapsed);
        last_time[i] = now;
    }
    if (def.resetsrc && is_on(source_value(def.resetsrc))) TIMER_Reset(i);
}

int32_t magnitude(int64_t value) {
    return to_int32(std::llabs(value));
}

// The throttle is the left vertical stick in stick modes 2 and 4, else the
// right one; the elevator is the other of the two.
bool throttle_on_left() {
    return Transmitter.mode == 2 || Transmitter.mode == 4;
}

bool transmitter_in_use(int32_t throttle) {
    const int elevator_input = throttle_on_left() ? RIGHT_V_INPUT : LEFT_V_INPUT;
    for (int input : {elevator_input, AILERON_INPUT, RUDDER_INPUT})
        if (magnitude(CHAN_ReadInput(input)) > STICK_IN_USE) return true;
    return magnitude((int64_t)throttle - power.throttle) > STICK_IN_USE || ScanButtons() ||
           SPITouch_IRQ() || CHAN_PressesSeen() != power.presses;
}

} // namespace

void TIMER_Init() {
    for (unsigned i = 0; i < NUM_TIMERS; i++) TIMER_Reset(i);
}

void TIMER_Reset(unsigned timer) {
    if (timer >= NUM_TIMERS) return;
    const TimerDef &def = Model.timers[timer];
    timer_state[timer] = is_proportional(def.kind);
    last_time[timer] = CLOCK_getms();
    if (def.kind == TIMERKIND_PERMANENT)
        timer_val[timer] = def.val;
    else if (is_countdown(def.kind))
        timer_val[timer] = def.start_time * 1000;
    else
        timer_val[timer] = 0;
}

void TIMER_StartStop(unsigned timer) {
    if (timer >= NUM_TIMERS || is_proportional(Model.timers[timer].kind)) return;
    timer_state[timer] = !timer_state[timer];
    if (timer_state[timer]) last_time[timer] = CLOCK_getms();
}

int32_t TIMER_GetValue(unsigned timer) {
    return timer < NUM_TIMERS ? timer_val[timer] : 0;
}

void TIMER_SetValue(unsigned timer, int32_t ms) {
    if (timer >= NUM_TIMERS || Model.timers[timer].kind != TIMERKIND_PERMANENT) return;
    timer_val[timer] = ms;
    Model.timers[timer].val = ms;
}

void TIMER_Update() {
    const uint32_t now = CLOCK_getms();
    if (PROTOCOL_WaitingForSafe()) {
        // Nothing counts while the safety check holds the protocol back; the
        // wait must not be added when it ends.
        for (uint32_t &t : last_time) t = now;
        return;
    }
    if (Transmitter.power_alarm) TIMER_Power();
    for (unsigned i = 0; i < NUM_TIMERS; i++) update_timer(i, now);
}

void TIMER_Power() {
    const uint32_t now = CLOCK_getms();
    const uint32_t idle = Transmitter.power_alarm * MS_PER_MINUTE;
    if (!power.timer) power.timer = now + idle;
    const int32_t throttle =
        magnitude(CHAN_ReadInput(throttle_on_left() ? LEFT_V_INPUT : RIGHT_V_INPUT));
    if (transmitter_in_use(throttle)) {
        power.timer = now + idle;
    } else if (CLOCK_Reached(now, power.timer)) {
        power.timer = now + REMINDER_REPEAT_MS;
        TIMER_PlayTune(MUSIC_SHUTDOWN);
    }
    power.throttle = throttle;
    power.presses = CHAN_PressesSeen();
}

char *TIMER_SetString(char *buf, size_t len, int32_t ms) {
    const char *sign = ms < 0 ? "-" : "";
    const unsigned s = (unsigned)(std::llabs((int64_t)ms) / 1000);
    const unsigned h = s / 3600, m = s % 3600 / 60, sec = s % 60;
    if (h)
        tfp_snprintf(buf, len, "%s%02d:%02d:%02d", sign, h, m, sec);
    else
        tfp_snprintf(buf, len, "%s%02d:%02d", sign, m, sec);
    return buf;
}

char *TIMER_Name(char *buf, size_t len, unsigned timer) {
    tfp_snprintf(buf, len, "%s%d", _tr("Timer"), timer + 1);
    return buf;
}

const char *TIMER_KindName(unsigned kind) {
    // Marked for translation: the timer page shows them through _tr.
    static constexpr const char *names[NUM_TIMER_KINDS] = {
        _tr_noop("stopwatch"), _tr_noop("stop-prop"), _tr_noop("countdown"), _tr_noop("cntdn-prop"),
        _tr_noop("permanent")};
    return kind < NUM_TIMER_KINDS ? names[kind] : "";
}
