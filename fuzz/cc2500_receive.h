#pragma once
// Received radio packets for the CC2500 protocols: arbitrary bytes queued
// on the chip model, as the headless `receive` command queues them, and
// taken by the protocol's receive windows and telemetry decoders. Each
// input is a run of packets, each a length byte and that many bytes; the
// length byte's top bit asks for the protocol's check bytes to be made
// right, its other bits mod 65 give the length. The transmitter's id is
// put where the protocol looks for it, so the decoders behind the id check
// are reached.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config/hardware.h"
#include "config/tx.h"
#include "mixer/model.h"
#include "platform/clock.h"
#include "platform/headless/virtual_time.h"
#include "platform/radio_sim/radio_sim.h"
#include "protocol/protocol.h"
#include "support/virtual_target.h"

namespace fuzz {

struct Cc2500Receiver {
    unsigned protocol;
    unsigned id_from, id_to, id_len; // the id's place in sent and received packets
    unsigned max_packets, window_ms; // per input, and the time one window takes
    // Makes the packet's check bytes right; may be null.
    void (*fix)(uint8_t *packet, unsigned len);
};

inline uint8_t sent_id[8]; // the first bytes of the first packet sent
inline bool id_seen;

inline void on_packet(const SimPacket &p) {
    if (!id_seen) {
        memcpy(sent_id, p.bytes, sizeof(sent_id) < p.len ? sizeof(sent_id) : p.len);
        id_seen = true;
    }
}

inline void start_cc2500(const Cc2500Receiver &r) {
    static const SimObserver observer = {nullptr, on_packet};
    TEST_InstallVirtualTarget();
    // Time only moves on, run after run: keep no tones, or memory grows with it.
    VTIME_SetAudioSink(nullptr);
    CLOCK_Init();
    TEST_Advance(100);
    CLOCK_SetProtocolMicroseconds(true);
    MCU_SetPin(&Transmitter.module_enable[MOD_CC2500], "A14");
    RADIOSIM_Attach(true, &observer);
    MIXER_ClearModel();
    Model.protocol = r.protocol;
    Model.num_channels = 8;
    Model.fixed_id = 0x123456;
    PROTOCOL_Init(1);
    for (int ms = 0; ms < 1000 && !id_seen; ms++) TEST_Advance(1);
}

inline int receive_cc2500(const Cc2500Receiver &r, const uint8_t *data, size_t size) {
    static bool started = (start_cc2500(r), true);
    (void)started;
    unsigned queued = 0;
    for (size_t at = 0; at < size && queued < r.max_packets; queued++) {
        bool fix = data[at] & 0x80;
        size_t len = (data[at++] & 0x7F) % (SIM_MAX_PACKET + 1);
        if (len > size - at) len = size - at;
        uint8_t packet[SIM_MAX_PACKET];
        memcpy(packet, data + at, len);
        at += len;
        for (unsigned i = 0; i < r.id_len && r.id_to + i < len; i++)
            packet[r.id_to + i] = sent_id[r.id_from + i];
        if (fix && r.fix) r.fix(packet, (unsigned)len);
        if (!RADIOSIM_Queue(SIM_CC2500, packet, (unsigned)len)) break;
    }
    // Twice the windows needed: every queued packet is taken.
    TEST_Advance(2 * r.window_ms * (queued + 1));
    return 0;
}

} // namespace fuzz
