// CX10 "Blue-A" binding: bind packets until the receiver's 19-byte answer
// whose XN297 CRC holds.
#include "radio_receive.h"

namespace {

// A bind packet every 6000 us.
constexpr unsigned WINDOW_MS = 6;

void cx10_model() {
    Model.protocol = 34;     // CX10
    Model.proto_opts[0] = 1; // "Blue-A"
    Model.num_channels = 5;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started = (fuzz::start_protocol(MOD_NRF24L01, "B11", cx10_model), true);
    (void)started;
    fuzz::receive_on(SIM_NRF24L01, data, size, WINDOW_MS);
    return 0;
}
