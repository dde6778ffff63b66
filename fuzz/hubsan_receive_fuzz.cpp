// Hubsan4's receive path: the handshake's replies, then battery reports in
// the data phase's receive windows.
#include "radio_receive.h"

namespace {

constexpr unsigned WINDOW_MS = 10; // at least one window every 10 ms

void hubsan_model() {
    Model.protocol = 11; // Hubsan4, "H107": the handshake at every start
    Model.num_channels = 13;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started = (fuzz::start_protocol(MOD_A7105, "A13", hubsan_model), true);
    (void)started;
    fuzz::receive_on(SIM_A7105, data, size, WINDOW_MS);
    return 0;
}
