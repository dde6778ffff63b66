// CX10 on the nRF24L01 in the XN297 format: four bind packets, then a packet
// every 1316 us over four channels. "Blue-A" sends 19 bytes every 6000 us
// and binds until its receiver answers (the answer mark first, the XN297
// CRC holding).
#include <cstring>

#include "platform/crc.h"
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/options.h"

namespace {

enum Format { GREEN, BLUE_A, DM007, Q282, JC3015_1, JC3015_2, MK33041, Q242 };

Format format() {
    return (Format)Model.proto_opts[0];
}

void identity(NrfIdentity *id) {
    uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
    uint8_t id0 = (uint8_t)(s >> 24), id1 = (uint8_t)((uint8_t)(s >> 16) % 48);
    const uint8_t a[5] = {id0, id1, (uint8_t)(s >> 8), (uint8_t)s, 0xCC};
    memcpy(id->address, a, sizeof(a));
    id->hop_count = 4;
    if (format() == Q282 || format() == Q242) {
        for (uint8_t k = 0; k < 4; k++)
            id->hops[k] = (uint8_t)((format() == Q282 ? 70 : 72) + 2 * k);
        return;
    }
    const uint8_t h[4] = {(uint8_t)((id0 & 15) + 3), (uint8_t)((id0 >> 4) + 0x16),
                          (uint8_t)((id1 & 15) + 0x2D), (uint8_t)((id1 >> 4) + 0x40)};
    memcpy(id->hops, h, sizeof(h));
}

uint16_t period() {
    return format() == BLUE_A ? 6000 : 1316;
}

const NrfMember cx10 = {
    NRF_XN297, NRF24L01_BR_1M, 5,        15,     4,       -1,      1316,   12, 5, true,
    -1,        cx10_opts,      identity, period, nullptr, nullptr, nullptr};
const NrfMember cx10_blue = {
    NRF_XN297, NRF24L01_BR_1M, 5,  19,        0,        -1,     6000,    12,
    5,         true,           -1, cx10_opts, identity, period, nullptr, NRFFAM_Answered,
    nullptr};

} // namespace

intptr_t CX10_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(format() == BLUE_A ? cx10_blue : cx10, cmd);
}
