// E016H on the nRF24L01 in the XN297 format: sixteen bind packets, then a
// 10-byte packet every 4080 us over four channels.
#include "platform/crc.h"
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"

namespace {

void identity(NrfIdentity *id) {
    uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
    const uint8_t a[5] = {0xA5, 0x00, (uint8_t)(s >> 24), (uint8_t)(s >> 16), (uint8_t)(s >> 8)};
    for (unsigned k = 0; k < 5; k++) id->address[k] = a[k];
    rand32_r(&s, 0);
    for (unsigned k = 0; k < 4; k++) id->hops[k] = (uint8_t)((uint8_t)(s >> (8 * k)) % 80);
    id->hop_count = 4;
}

const NrfMember e016h = {
    NRF_XN297, NRF24L01_BR_1M, 5,        10,      16,      16,      4080,   8, 8, true,
    -1,        nullptr,        identity, nullptr, nullptr, nullptr, nullptr};

} // namespace

intptr_t E016H_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(e016h, cmd);
}
