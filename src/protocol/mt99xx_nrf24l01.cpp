// MT99XX on the nRF24L01 in the XN297 format without whitening: twenty bind
// packets, then a 9-byte packet every 2625 us ("YZ i6S" 3125 at 250 kbit/s,
// "FY805" 2460) over sixteen channels of a fixed list, shifted by the id.
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/options.h"

namespace {

enum Format { MT9916, H7, YZ_I6S, LS114, FY805 };

constexpr uint8_t channel_list[16] = {0x02, 0x48, 0x0C, 0x3E, 0x16, 0x34, 0x20, 0x2A,
                                      0x2A, 0x20, 0x34, 0x16, 0x3E, 0x0C, 0x48, 0x02};

Format format() {
    return (Format)Model.proto_opts[0];
}

void identity(NrfIdentity *id) {
    uint32_t crc = NRFFAM_IdCrc();
    uint8_t id0 = (uint8_t)crc, id1 = (uint8_t)(crc >> 8);
    if (format() == YZ_I6S) id0 = 0x53, id1 = 0x00;
    if (format() == FY805) id0 = 0x81, id1 = 0x0F;
    const uint8_t a[5] = {id0, id1, 0xCC, 0xCC, 0xCC};
    for (unsigned k = 0; k < 5; k++) id->address[k] = a[k];
    auto offset = (uint8_t)(id0 + id1 + (format() == LS114 ? 0xCC : 0));
    auto second = (uint8_t)(((offset >> 4) + offset) & 7);
    for (unsigned k = 0; k < 16; k++)
        id->hops[k] = (uint8_t)(channel_list[(k + offset) % 16] + second);
    id->hop_count = 16;
}

uint16_t period() {
    switch (format()) {
    case YZ_I6S: return 3125;
    case FY805: return 2460;
    default: return 2625;
    }
}

uint8_t rate() {
    return format() == YZ_I6S ? NRF24L01_BR_250K : NRF24L01_BR_1M;
}

const NrfMember mt99xx = {
    NRF_XN297, NRF24L01_BR_1M, 5,        9,      20,   -1,      2625,    9,   9, true,
    -1,        mt99xx_opts,    identity, period, rate, nullptr, nullptr, true};

} // namespace

intptr_t MT99XX_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(mt99xx, cmd);
}
