// DM002 on the nRF24L01 in the XN297 format: a fixed count of bind packets,
// then a 12-byte packet every 6100 us on the channels of one of three fixed
// sets, chosen by the fixed id.
#include <cstring>

#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"

namespace {

struct Set {
    uint8_t address[5];
    uint8_t hops[4];
};
constexpr Set sets[3] = {{{0x47, 0x93, 0x00, 0x00, 0x20}, {0x10, 0x25, 0x3B, 0x4F}},
                         {{0xAC, 0xA1, 0x00, 0x00, 0x20}, {0x0E, 0x22, 0x37, 0x4C}},
                         {{0x26, 0x5E, 0x00, 0x00, 0x20}, {0x13, 0x28, 0x3D, 0x47}}};

void identity(NrfIdentity *id) {
    const Set &set = sets[Model.fixed_id % 3];
    memcpy(id->address, set.address, sizeof(set.address));
    memcpy(id->hops, set.hops, sizeof(set.hops));
    id->hop_count = 4;
}

const NrfMember dm002 = {
    NRF_XN297, NRF24L01_BR_1M, 5,        12,      20,      -1,      6100,   10, 10, true,
    -1,        nullptr,        identity, nullptr, nullptr, nullptr, nullptr};

} // namespace

intptr_t DM002_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(dm002, cmd);
}
