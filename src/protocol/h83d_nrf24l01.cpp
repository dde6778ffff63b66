// H8-3D on the nRF24L01 in the XN297 format: ten bind packets, then a
// 20-byte packet every 1800 us ("H20H" 9340, "H20 Mini" and "H30 Mini"
// 3100) over four channels.
#include <cstring>

#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/options.h"

namespace {

enum Format { H8_3D, H20H, H20_MINI, H30_MINI };

// The other formats' receivers bind to one of these by the fixed id.
constexpr uint8_t fixed_addresses[4][5] = {{0xA0, 0x3E, 0x71, 0x0C, 0x52},
                                           {0x5C, 0x19, 0xE4, 0x83, 0x52},
                                           {0x1B, 0xC6, 0x2A, 0x97, 0x52},
                                           {0x84, 0x07, 0xDD, 0x38, 0x52}};

Format format() {
    return (Format)Model.proto_opts[0];
}

void identity(NrfIdentity *id) {
    if (format() == H8_3D) {
        uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
        const uint8_t a[5] = {(uint8_t)(s >> 24), (uint8_t)(s >> 16), (uint8_t)(s >> 8), (uint8_t)s,
                              0xC3};
        memcpy(id->address, a, sizeof(a));
    } else {
        memcpy(id->address, fixed_addresses[Model.fixed_id & 3], 5);
    }
    for (unsigned k = 0; k < 4; k++) {
        uint8_t b = id->address[k + 1];
        id->hops[k] = (uint8_t)(15 * k + (unsigned)((b >> 4) + (b & 15)) % 15 + 6);
    }
    id->hop_count = 4;
}

uint16_t period() {
    switch (format()) {
    case H20H: return 9340;
    case H20_MINI:
    case H30_MINI: return 3100;
    default: return 1800;
    }
}

const NrfMember h83d = {
    NRF_XN297, NRF24L01_BR_1M, 5,        20,     10,      18,      1800,   11, 11, true,
    -1,        h8_3d_opts,     identity, period, nullptr, nullptr, nullptr};

} // namespace

intptr_t H8_3D_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(h83d, cmd);
}
