// BlueFly on the nRF24L01: 5-byte addresses from the second seed at
// 250 kbit/s, bind packets on Bind, then a 12-byte packet every seven
// callbacks of 100 us on one channel.
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"

namespace {

constexpr uint16_t steps[7] = {100, 100, 100, 100, 100, 100, 100};

void identity(NrfIdentity *id) {
    uint32_t s = NRFFAM_SecondSeedAddress(id->address);
    id->hops[0] = (uint8_t)((s >> 8) % 47 + 2);
    id->hop_count = 1;
}

const NrfMember bluefly = {NRF_PLAIN, NRF24L01_BR_250K,
                           5,         12,
                           20,        8000,
                           100,       6,
                           6,         false,
                           -1,        nullptr,
                           identity,  nullptr,
                           nullptr,   nullptr,
                           nullptr,   false,
                           nullptr,   steps};

} // namespace

intptr_t BlueFly_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(bluefly, cmd);
}
