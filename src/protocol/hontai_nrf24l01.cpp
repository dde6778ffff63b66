// HonTai on the nRF24L01: the XN297 format ("JJRCX1": the nRF24L01's own) at
// 1 Mbit/s, twenty bind packets, then a packet every 150 us over the three
// channels of its format.
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/options.h"

namespace {

enum Format { HONTAI, JJRCX1, FQ777_951 };

constexpr uint8_t format_channels[3][3] = {
    {0x05, 0x19, 0x28}, {0x0B, 0x1F, 0x2D}, {0x07, 0x1B, 0x3A}};

Format format() {
    return (Format)Model.proto_opts[0];
}

void identity(NrfIdentity *id) {
    uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
    bool x1 = format() == JJRCX1;
    const uint8_t a[5] = {(uint8_t)(x1 ? 0x4B : 0x4C), (uint8_t)(x1 ? 0x59 : 0x4B), 0x3A,
                          (uint8_t)(s >> 8), (uint8_t)s};
    for (unsigned k = 0; k < 5; k++) id->address[k] = a[k];
    for (unsigned k = 0; k < 3; k++) id->hops[k] = format_channels[format() % 3][k];
    id->hop_count = 3;
}

const NrfMember hontai = {
    NRF_XN297, NRF24L01_BR_1M, 5,        12,      20,      -1,      150,    11, 11, true,
    -1,        hontai_opts,    identity, nullptr, nullptr, nullptr, nullptr};
const NrfMember jjrcx1 = {
    NRF_PLAIN, NRF24L01_BR_1M, 5,        12,      20,      -1,      150,    11, 11, true,
    -1,        hontai_opts,    identity, nullptr, nullptr, nullptr, nullptr};

} // namespace

intptr_t HONTAI_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(format() == JJRCX1 ? jjrcx1 : hontai, cmd);
}
