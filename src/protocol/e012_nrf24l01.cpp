// E012 on the nRF24L01 in the HS6200 format: a packet every 4525 us over
// four channels.
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"

namespace {

void identity(NrfIdentity *id) {
    uint32_t s = NRFFAM_FourAndNext(id->address);
    for (unsigned k = 0; k < 4; k++) id->hops[k] = (uint8_t)((uint8_t)(s >> (8 * k)) % 50 + 16);
    id->hop_count = 4;
}

const NrfMember e012 = {
    NRF_HS6200, NRF24L01_BR_1M, 5,        15,      18,      18,      4525,   10, 10, true,
    -1,         nullptr,        identity, nullptr, nullptr, nullptr, nullptr};

} // namespace

intptr_t E012_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(e012, cmd);
}
