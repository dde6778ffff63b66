#include "mixer/mixer.h"

#include "config/tx.h"

namespace {

int32_t raw[NUM_SOURCES + 1];

} // namespace

int32_t *MIXER_GetInputs() {
    return raw;
}

unsigned MIXER_MapChannel(unsigned input) {
    bool swap_vertical = Transmitter.mode == 2 || Transmitter.mode == 4;
    bool swap_horizontal = Transmitter.mode == 3 || Transmitter.mode == 4;
    if (swap_vertical && (input == INP_ELEVATOR || input == INP_THROTTLE))
        return input == INP_ELEVATOR ? INP_THROTTLE : INP_ELEVATOR;
    if (swap_horizontal && (input == INP_AILERON || input == INP_RUDDER))
        return input == INP_AILERON ? INP_RUDDER : INP_AILERON;
    return input;
}
