// ESky150 on the nRF24L01: 4-byte addresses at 2 Mbit/s, ten bind packets
// when "Re-bind" is "Yes" (or on Bind), then a 15-byte packet every 2000 us
// on two channels.
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/options.h"

namespace {

void identity(NrfIdentity *id) {
    uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
    for (unsigned k = 0; k < 4; k++) id->address[k] = (uint8_t)(s >> (24 - 8 * k));
    uint8_t c = (uint8_t)(s % 37);
    id->hops[0] = (uint8_t)(c + 2), id->hops[1] = (uint8_t)(c + 42);
    id->hop_count = 2;
}

const NrfMember esky150 = {
    NRF_PLAIN, NRF24L01_BR_2M,         4,        15,      10,      10,      2000,   7, 4, false,
    0,         ESKY2_PROTOCOL_OPTIONS, identity, nullptr, nullptr, nullptr, nullptr};

} // namespace

intptr_t ESKY150_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(esky150, cmd);
}
