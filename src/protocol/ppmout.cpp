// "PPM": the output channels as a pulse train on the trainer port.
#include <algorithm>

#include "mixer/mixer.h"
#include "platform/clock.h"
#include "platform/stubs.h"
#include "protocol/options.h"
#include "protocol/protocol.h"

namespace {

enum { CENTER_PW, DELTA_PW, NOTCH_PW, PERIOD_PW, NUM_PPM_OPTS };
constexpr int16_t defaults[NUM_PPM_OPTS] = {1100, 400, 400, 22500};
constexpr unsigned UNSET_MAX_CHANNELS = 10;
constexpr uint16_t FIRST_DELAY = 1000, PERIOD = 3000;
constexpr int32_t MIN_PULSE = 1; // 0 ends the list

volatile uint16_t pulses[PROTOCOL_MAX_CHANNELS + 1];
uint8_t num_channels;
// The options within their ranges, taken when the output starts and when
// the options page changes one, so that the callback reads no option table.
int32_t center, delta, notch;

void apply_defaults() {
    if (Model.proto_opts[CENTER_PW] == 0)
        std::copy(defaults, defaults + NUM_PPM_OPTS, Model.proto_opts);
}

// An option within its range, whatever the model file held.
int32_t option(unsigned i) {
    ProtoOption o;
    PROTOOPT_Get(ppm_opts, i, &o);
    return std::clamp<int32_t>(Model.proto_opts[i], o.min, o.max);
}

void take_options() {
    center = option(CENTER_PW);
    delta = option(DELTA_PW);
    notch = option(NOTCH_PW);
}

uint16_t ppmout_cb() {
    for (unsigned i = 0; i < num_channels; i++) {
        int32_t pulse = center + Channels[i] * delta / 10000;
        pulses[i] = (uint16_t)std::clamp<int32_t>(pulse, MIN_PULSE, UINT16_MAX);
    }
    pulses[num_channels] = 0;
    PPM_Enable((unsigned)notch, pulses, num_channels);
    return PERIOD;
}

void initialize() {
    CLOCK_StopTimer();
    // The trainer port is taken by the PPM input.
    if (Model.ppmin_mode != PPM_IN_OFF) return;
    PWM_Initialize();
    apply_defaults();
    take_options();
    num_channels = (uint8_t)PROTOCOL_ModelChannels();
    CLOCK_StartTimer(FIRST_DELAY, ppmout_cb);
}

intptr_t max_channels() {
    if (Model.proto_opts[CENTER_PW] == 0) return UNSET_MAX_CHANNELS;
    int32_t frame = option(PERIOD_PW) - option(NOTCH_PW);
    int32_t per_channel = option(CENTER_PW) + option(DELTA_PW) + option(NOTCH_PW);
    return std::clamp<int32_t>(frame / per_channel, 0, PROTOCOL_MAX_CHANNELS);
}

} // namespace

intptr_t PPMOUT_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PCMD_INIT:
    case PCMD_BIND: initialize(); return 0;
    case PCMD_DEINIT: PWM_Stop(); return 0;
    case PCMD_AUTOBIND: return 1;
    case PCMD_MAX_CHANNELS: return max_channels();
    case PCMD_DEFAULT_CHANNELS: return 6;
    case PCMD_GET_OPTIONS: apply_defaults(); return reinterpret_cast<intptr_t>(ppm_opts);
    // A running output takes a changed option at its next frame, as it
    // always has; the timer is left alone.
    case PCMD_OPTIONS_CHANGED: take_options(); return 0;
    case PCMD_TELEM_STATE: return PROTO_TELEM_UNSUPPORTED;
    default: return 0;
    }
}
