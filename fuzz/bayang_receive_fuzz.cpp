// Bayang's telemetry answers in the data phase: XN297 frames heard after
// every eighth packet, read only when their CRC holds.
#include "radio_receive.h"

namespace {

// The receiver opened every eighth 450 us packet.
constexpr unsigned WINDOW_MS = 4;

void bayang_model() {
    Model.protocol = 38;     // Bayang
    Model.proto_opts[0] = 1; // "Telemetry" "On"
    Model.num_channels = 14;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started = (fuzz::start_protocol(MOD_NRF24L01, "B11", bayang_model), true);
    (void)started;
    fuzz::receive_on(SIM_NRF24L01, data, size, WINDOW_MS);
    return 0;
}
