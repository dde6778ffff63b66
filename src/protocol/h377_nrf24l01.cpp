// H377 on the nRF24L01: a fixed 5-byte address at 1 Mbit/s; bind packets on
// Bind, then a 10-byte packet every 100 us (the first after 1000) over
// twenty channels three apart.
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"

namespace {

constexpr uint8_t address[5] = {0x6B, 0x57, 0x0C, 0x9E, 0xA1};
constexpr uint8_t FIRST_CHANNEL = 0x0A, HOPS = 20;

void identity(NrfIdentity *id) {
    for (unsigned k = 0; k < 5; k++) id->address[k] = address[k];
    static_assert(HOPS <= NRFFAM_MAX_HOPS);
    for (unsigned k = 0; k < HOPS; k++) id->hops[k] = (uint8_t)(FIRST_CHANNEL + 3 * k);
    id->hop_count = HOPS;
}

const NrfMember h377 = {NRF_PLAIN, NRF24L01_BR_1M, 5,  10,      20,       8000,    100,     6,
                        6,         false,          -1, nullptr, identity, nullptr, nullptr, nullptr,
                        nullptr};

} // namespace

intptr_t H377_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(h377, cmd);
}
