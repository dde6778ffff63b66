// CG023 on the nRF24L01 in the XN297 format: twenty bind packets, then one
// channel every 8200 us ("YD-829": 4100 us).
#include <cstring>

#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/options.h"

namespace {

void identity(NrfIdentity *id) {
    uint32_t crc = NRFFAM_IdCrc();
    uint8_t id0 = (uint8_t)((crc & 0x3F) | 0x80);
    if (id0 == 0xAA) id0 = 0xAB;
    const uint8_t a[5] = {id0, (uint8_t)(crc >> 8), 0x26, 0xA8, 0x67};
    memcpy(id->address, a, sizeof(a));
    id->hops[0] = (uint8_t)(id0 - 125);
    id->hop_count = 1;
}

uint16_t period() {
    return Model.proto_opts[0] == 1 ? 4100 : 8200;
}

const NrfMember cg023 = {
    NRF_XN297, NRF24L01_BR_1M, 5,        15,     20,      -1,      8200,   9, 9, true,
    -1,        cg023_opts,     identity, period, nullptr, nullptr, nullptr};

} // namespace

intptr_t CG023_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(cg023, cmd);
}
