// The trainer port's PPM capture on this target: nothing is wired to the
// port, so a front end hands it whole frames (the headless driver's
// `trainer` command), which the mixer then reads as a receiver's would be.
#include "mixer/mixer.h"
#include "mixer/model.h"
#include "platform/emulator.h"

namespace {

constexpr uint16_t DEFAULT_DELTA_PW = 400; // a model without one still gets a usable scale

int32_t channel_value(uint16_t pulse) {
    int32_t delta = Model.deltapw ? Model.deltapw : DEFAULT_DELTA_PW;
    return ((int32_t)pulse - (int32_t)Model.centerpw) * 10000 / delta;
}

} // namespace

void EMU_TrainerFrame(const uint16_t *pulses, unsigned count) {
    if (count == 0) {
        ppmSync = 0;
        return;
    }
    for (unsigned j = 0; j < MAX_PPM_IN_CHANNELS; j++)
        ppmChannels[j] = j < count ? channel_value(pulses[j]) : 0;
    ppmSync = 1;
}
