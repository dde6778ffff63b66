// GW008 on the nRF24L01 in the XN297's enhanced packets at 1 Mbit/s: bind
// packets every 5000 us until the receiver answers, then a 15-byte packet
// every 2400 us over four channels.
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"

namespace {

void identity(NrfIdentity *id) {
    uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
    const uint8_t a[5] = {(uint8_t)s, (uint8_t)(s >> 8), 0xD3, 0x45, 0x00};
    for (unsigned k = 0; k < 5; k++) id->address[k] = a[k];
    for (unsigned k = 0; k < 4; k++) id->hops[k] = (uint8_t)((uint8_t)(s >> (8 * k)) % 55 + 16);
    id->hop_count = 4;
}

uint16_t period() {
    return PROTOCOL_Binding() ? 5000 : 2400;
}

const NrfMember gw008 = {NRF_XN297_ENHANCED,
                         NRF24L01_BR_1M,
                         5,
                         15,
                         0,
                         -1,
                         2400,
                         6,
                         6,
                         true,
                         -1,
                         nullptr,
                         identity,
                         period,
                         nullptr,
                         NRFFAM_Answered,
                         nullptr};

} // namespace

intptr_t GW008_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(gw008, cmd);
}
