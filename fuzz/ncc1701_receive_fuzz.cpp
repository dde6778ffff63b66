// NCC1701's receive path: the receiver's scrambled answers while binding,
// whose channels must stay within the chip's range.
#include "radio_receive.h"

namespace {

constexpr unsigned WINDOW_MS = 2; // one answer looked at per bind packet

void ncc1701_model() {
    Model.protocol = 51; // NCC1701
    Model.num_channels = 5;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started = (fuzz::start_protocol(MOD_NRF24L01, "B11", ncc1701_model), true);
    (void)started;
    fuzz::receive_on(SIM_NRF24L01, data, size, WINDOW_MS);
    return 0;
}
