// CFlie's receive path in its log mode: the bind acknowledgement, the log
// block's confirmation and its entries, all acknowledge payloads.
#include "radio_receive.h"

namespace {

// A packet every 10000 us.
constexpr unsigned WINDOW_MS = 10;

void cflie_model() {
    Model.protocol = 27;     // CFlie
    Model.proto_opts[0] = 2; // "Telemetry" "CRTPLOG"
    Model.num_channels = 5;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started =
        (fuzz::start_protocol(MOD_NRF24L01, "B11", cflie_model), PROTOCOL_Bind(), true);
    (void)started;
    fuzz::receive_on(SIM_NRF24L01, data, size, WINDOW_MS);
    return 0;
}
