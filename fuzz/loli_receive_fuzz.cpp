// LOLI's receive path: the receiver's bind answer, then its telemetry heard
// after every fourth packet.
#include "radio_receive.h"

namespace {

// Binding every 2000 us, listening every fourth 1000 us packet.
constexpr unsigned WINDOW_MS = 4;

void loli_model() {
    Model.protocol = 54; // LOLI
    Model.num_channels = 8;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started =
        (fuzz::start_protocol(MOD_NRF24L01, "B11", loli_model), PROTOCOL_Bind(), true);
    (void)started;
    fuzz::receive_on(SIM_NRF24L01, data, size, WINDOW_MS);
    return 0;
}
