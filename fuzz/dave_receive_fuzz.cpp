// Received radio packets: arbitrary bytes queued on the CYRF6936 chip model,
// as the headless `receive` command queues them, and taken by DAVE's receive
// windows and telemetry decoder. Each input is a run of packets, each a
// length byte (0...64) and that many bytes.
#include <cstddef>
#include <cstdint>

#include "config/hardware.h"
#include "config/tx.h"
#include "mixer/model.h"
#include "platform/clock.h"
#include "platform/headless/virtual_time.h"
#include "platform/radio_sim/radio_sim.h"
#include "protocol/protocol.h"
#include "support/virtual_target.h"

namespace {

constexpr uint32_t FIXED_ID = 0x123456;
constexpr unsigned MAX_PACKETS = 32, WINDOW_MS = 4; // a receive window at least every 4 ms

void start_dave() {
    TEST_InstallVirtualTarget();
    // Time only moves on, run after run: keep no tones, or memory grows with it.
    VTIME_SetAudioSink(nullptr);
    CLOCK_Init();
    TEST_Advance(100);
    CLOCK_SetProtocolMicroseconds(true);
    MCU_SetPin(&Transmitter.module_enable[MOD_CYRF6936], "B12");
    RADIOSIM_Attach(true, nullptr);
    MIXER_ClearModel();
    Model.protocol = 1; // DAVE
    Model.num_channels = 12;
    Model.fixed_id = FIXED_ID;
    PROTOCOL_Init(1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started = (start_dave(), true);
    (void)started;
    unsigned queued = 0;
    for (size_t at = 0; at < size && queued < MAX_PACKETS; queued++) {
        size_t len = data[at++] % (SIM_MAX_PACKET + 1);
        if (len > size - at) len = size - at;
        if (!RADIOSIM_Queue(SIM_CYRF6936, data + at, (unsigned)len)) break;
        at += len;
    }
    // Twice the windows needed: every queued packet is taken.
    TEST_Advance(2 * WINDOW_MS * (queued + 1));
    return 0;
}
