// Bugs3Mini's receive path: the receiver's answers while binding, each read
// only when its XN297 CRC holds.
#include "radio_receive.h"

namespace {

constexpr unsigned WINDOW_MS = 2; // one answer looked at per bind packet

void bugs3mini_model() {
    Model.protocol = 48; // Bugs3Mini
    Model.num_channels = 10;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started =
        (fuzz::start_protocol(MOD_NRF24L01, "B11", bugs3mini_model), PROTOCOL_Bind(), true);
    (void)started;
    fuzz::receive_on(SIM_NRF24L01, data, size, WINDOW_MS);
    return 0;
}
