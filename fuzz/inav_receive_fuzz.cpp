// iNAV's acknowledge payloads, one with every packet, read as telemetry
// whatever their width.
#include "radio_receive.h"

namespace {

// A packet every 4000 us.
constexpr unsigned WINDOW_MS = 4;

void inav_model() {
    Model.protocol = 44; // iNAV, "Telemetry" "On"
    Model.num_channels = 16;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started = (fuzz::start_protocol(MOD_NRF24L01, "B11", inav_model), true);
    (void)started;
    fuzz::receive_on(SIM_NRF24L01, data, size, WINDOW_MS);
    return 0;
}
