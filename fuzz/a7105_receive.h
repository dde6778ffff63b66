#pragma once
// Received radio packets for the A7105 protocols: arbitrary bytes queued on
// the chip model, as the headless `receive` command queues them, and taken
// by the protocol's receive windows. Each input is a run of packets, each a
// length byte (0...64) and that many bytes.
#include <cstddef>
#include <cstdint>

#include "config/hardware.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "mixer/model.h"
#include "platform/clock.h"
#include "platform/headless/virtual_time.h"
#include "platform/radio_sim/radio_sim.h"
#include "protocol/protocol.h"
#include "support/virtual_target.h"

namespace a7105_fuzz {

constexpr unsigned MAX_PACKETS = 32;

inline void start(unsigned protocol, uint8_t channels) {
    TEST_InstallVirtualTarget();
    // Time only moves on, run after run: keep no tones, or memory grows with it.
    VTIME_SetAudioSink(nullptr);
    CLOCK_Init();
    TEST_Advance(100);
    CLOCK_SetProtocolMicroseconds(true);
    MCU_SetPin(&Transmitter.module_enable[MOD_A7105], "A13");
    RADIOSIM_Attach(true, nullptr);
    MIXER_ClearModel();
    Model.protocol = (uint8_t)protocol;
    Model.num_channels = channels;
    PROTOCOL_Init(1);
}

// Queues the input's packets and runs long enough for windows of at most
// window_ms each to take them all.
inline void run(const uint8_t *data, size_t size, unsigned window_ms) {
    unsigned queued = 0;
    for (size_t at = 0; at < size && queued < MAX_PACKETS; queued++) {
        size_t len = data[at++] % (SIM_MAX_PACKET + 1);
        if (len > size - at) len = size - at;
        if (!RADIOSIM_Queue(SIM_A7105, data + at, (unsigned)len)) break;
        at += len;
    }
    TEST_Advance(2 * window_ms * (queued + 1));
}

} // namespace a7105_fuzz
