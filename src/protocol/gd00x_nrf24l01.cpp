// GD00X on the nRF24L01 in the XN297 format at 250 kbit/s: a 15-byte packet
// every 100 us over four channels.
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"

namespace {

void identity(NrfIdentity *id) {
    uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
    const uint8_t a[5] = {(uint8_t)s, (uint8_t)(s >> 8), 18, 19, 0x54};
    for (unsigned k = 0; k < 5; k++) id->address[k] = a[k];
    auto c = (uint8_t)((a[1] & 3) | 0x4C);
    for (unsigned k = 0; k < 4; k++) id->hops[k] = (uint8_t)(c - 2 * k);
    id->hop_count = 4;
}

const NrfMember gd00x = {
    NRF_XN297, NRF24L01_BR_250K, 5,        15,      20,      2,       100,    5, 5, true,
    -1,        nullptr,          identity, nullptr, nullptr, nullptr, nullptr};

} // namespace

intptr_t GD00X_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(gd00x, cmd);
}
