#pragma once
// Shared by the received-packet fuzz targets: one protocol started on its
// chip's model under virtual time, and each input queued as a run of
// packets, each a length byte (0...64) and that many bytes, for the
// protocol's receive windows to take.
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

namespace fuzz {

constexpr unsigned MAX_PACKETS = 32;

// The model set up by the caller's function, then its protocol started
// on the module fitted at the enable pin.
inline void start_protocol(unsigned module, const char *enable_pin, void (*set_model)()) {
    TEST_InstallVirtualTarget();
    // Time only moves on, run after run: keep no tones, or memory grows with it.
    VTIME_SetAudioSink(nullptr);
    CLOCK_Init();
    TEST_Advance(100);
    CLOCK_SetProtocolMicroseconds(true);
    MCU_SetPin(&Transmitter.module_enable[module], enable_pin);
    RADIOSIM_Attach(true, nullptr);
    MIXER_ClearModel();
    set_model();
    PROTOCOL_Init(1);
}

inline void start_cyrf_protocol(void (*set_model)()) {
    start_protocol(MOD_CYRF6936, "B12", set_model);
}

// Queues the input's packets for the chip and runs long enough for
// windows_ms, the longest gap between two receive windows, to pass twice
// for each; 0 for protocols with many windows in every millisecond, which
// take all in one.
inline void receive_on(unsigned chip, const uint8_t *data, size_t size, unsigned window_ms) {
    unsigned queued = 0;
    for (size_t at = 0; at < size && queued < MAX_PACKETS; queued++) {
        size_t len = data[at++] % (SIM_MAX_PACKET + 1);
        if (len > size - at) len = size - at;
        if (!RADIOSIM_Queue(chip, data + at, (unsigned)len)) break;
        at += len;
    }
    TEST_Advance(window_ms ? 2 * window_ms * (queued + 1) : 1);
}

inline void receive(const uint8_t *data, size_t size, unsigned window_ms) {
    receive_on(SIM_CYRF6936, data, size, window_ms);
}

} // namespace fuzz
