// A protocol of the table whose packets are not written yet can be chosen,
// stored with its options and channel counts, and probes its module; it
// sends nothing. Each protocol's own file replaces its row here.
#include "protocol/unbuilt.h"

#include "protocol/chips/a7105.h"
#include "protocol/chips/cc2500.h"
#include "protocol/chips/cyrf6936.h"
#include "protocol/chips/nrf24l01.h"

namespace {

struct Channels {
    uint8_t protocol, max, def;
};

constexpr Channels channel_counts[] = {
    {1, 12, 8}, {23, 13, 13}, {24, 7, 6}, {33, 6, 6}, {43, 10, 10},
};

const Channels *counts_of(unsigned protocol) {
    for (const Channels &c : channel_counts)
        if (c.protocol == protocol) return &c;
    return nullptr;
}

intptr_t reset_module(unsigned module) {
    switch (module) {
    case MOD_CYRF6936: return CYRF_Reset() ? 1 : -1;
    case MOD_A7105: return A7105_Reset() ? 1 : -1;
    case MOD_CC2500: return CC2500_Reset() ? 1 : -1;
    case MOD_NRF24L01: return NRF24L01_Reset() ? 1 : -1;
    default: return 0;
    }
}

} // namespace

intptr_t UNBUILT_Cmds(enum ProtoCmds cmd) {
    unsigned protocol = PROTOCOL_Current();
    const Channels *counts = counts_of(protocol);
    switch (cmd) {
    case PCMD_DEINIT:
    case PCMD_PROBE: return reset_module(PROTOCOL_Module(protocol));
    case PCMD_MAX_CHANNELS: return counts ? counts->max : PROTOCOL_MAX_CHANNELS;
    case PCMD_DEFAULT_CHANNELS: return counts ? counts->def : PROTOCOL_MAX_CHANNELS;
    case PCMD_CURRENT_ID: return Model.fixed_id;
    case PCMD_GET_OPTIONS: return reinterpret_cast<intptr_t>(PROTOCOL_TABLE[protocol].options);
    // None of the protocols still to be written talks back.
    case PCMD_TELEM_STATE: return PROTO_TELEM_UNSUPPORTED;
    default: return 0;
    }
}
