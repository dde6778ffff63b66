// Bugs3's receive path: the bind reply that gives the receiver id, then the
// receiver's signal and battery reports.
#include "radio_receive.h"

namespace {

constexpr unsigned WINDOW_MS = 0; // a receive window every 4 µs: 250 a millisecond

void bugs3_model() {
    Model.protocol = 13; // Bugs3
    Model.num_channels = 10;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started =
        (fuzz::start_protocol(MOD_A7105, "A13", bugs3_model), PROTOCOL_Bind(), true);
    (void)started;
    fuzz::receive_on(SIM_A7105, data, size, WINDOW_MS);
    return 0;
}
