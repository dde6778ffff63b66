// Received radio packets: arbitrary bytes queued on the CYRF6936 chip model,
// as the headless `receive` command queues them, and taken by DAVE's receive
// windows and telemetry decoder.
#include "radio_receive.h"

namespace {

constexpr unsigned WINDOW_MS = 4; // a receive window at least every 4 ms

void dave_model() {
    Model.protocol = 1; // DAVE
    Model.num_channels = 12;
    Model.fixed_id = 0x123456;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started = (fuzz::start_cyrf_protocol(dave_model), true);
    (void)started;
    fuzz::receive(data, size, WINDOW_MS);
    return 0;
}
