// Received DSM telemetry: arbitrary bytes queued on the CYRF6936 chip model,
// as the headless `receive` command queues them, and taken by the receive
// windows of a DSMX model with telemetry and the flight-log filter on.
#include "radio_receive.h"

namespace {

constexpr unsigned WINDOW_MS = 12; // two windows in every 22 ms frame, 11 ms apart

void dsmx_model() {
    Model.protocol = 6; // DSMX
    Model.num_channels = 7;
    Model.proto_opts[0] = 1; // telemetry
    Model.proto_opts[3] = 1; // flight-log filter
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started = (fuzz::start_cyrf_protocol(dsmx_model), true);
    (void)started;
    fuzz::receive(data, size, WINDOW_MS);
    return 0;
}
