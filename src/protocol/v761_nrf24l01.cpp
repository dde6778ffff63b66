// V761 on the nRF24L01 in the XN297 format with 4-byte addresses: 8-byte
// packets every 7060 us on the channels of one of three fixed sets, chosen
// by the fixed id.
#include <cstring>

#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"

namespace {

struct Set {
    uint8_t address[4];
    uint8_t hops[3];
};
constexpr Set sets[3] = {{{0x6F, 0x2C, 0xB9, 0x14}, {0x0A, 0x32, 0x46}},
                         {{0x3A, 0x81, 0x4E, 0x97}, {0x0D, 0x2F, 0x4B}},
                         {{0xC5, 0x13, 0x68, 0x2D}, {0x11, 0x36, 0x42}}};

void identity(NrfIdentity *id) {
    const Set &set = sets[Model.fixed_id % 3];
    memcpy(id->address, set.address, sizeof(set.address));
    memcpy(id->hops, set.hops, sizeof(set.hops));
    id->hop_count = 3;
}

// Binding sends a packet every 15730 us.
const NrfMember v761 = {NRF_XN297, NRF24L01_BR_1M, 4,  8,       20,       28,      7060,    5,
                        5,         true,           -1, nullptr, identity, nullptr, nullptr, nullptr,
                        nullptr};

} // namespace

intptr_t V761_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(v761, cmd);
}
