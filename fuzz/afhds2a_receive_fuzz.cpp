// AFHDS-2A's receive path: bind replies while it looks for a receiver, then
// sensor reports and settings requests in the data phase.
#include "radio_receive.h"

namespace {

constexpr unsigned WINDOW_MS = 4; // a receive window every 3.85 ms

void afhds2a_model() {
    Model.protocol = 10; // AFHDS-2A
    Model.num_channels = 14;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started =
        (fuzz::start_protocol(MOD_A7105, "A13", afhds2a_model), PROTOCOL_Bind(), true);
    (void)started;
    fuzz::receive_on(SIM_A7105, data, size, WINDOW_MS);
    return 0;
}
