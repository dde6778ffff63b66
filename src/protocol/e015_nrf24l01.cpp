// E015 on the nRF24L01 in the HS6200 format: a packet every 4500 us on
// channel 45.
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"

namespace {

void identity(NrfIdentity *id) {
    NRFFAM_FourAndNext(id->address);
    id->hops[0] = 45;
    id->hop_count = 1;
}

const NrfMember e015 = {
    NRF_HS6200, NRF24L01_BR_1M, 5,        10,      18,      18,      4500,   10, 10, true,
    -1,         nullptr,        identity, nullptr, nullptr, nullptr, nullptr};

} // namespace

intptr_t E015_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(e015, cmd);
}
