// Q303 on the nRF24L01 in the XN297 format: four bind packets, then a packet
// every 1500 us ("Q303": 9 bytes at 250 kbit/s without whitening) or 3000
// us (the CX formats: 10 bytes at 1 Mbit/s).
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/options.h"

namespace {

enum Format { Q303, CX35, CX10D, CX10WD };

Format format() {
    return (Format)Model.proto_opts[0];
}

void identity(NrfIdentity *id) {
    uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
    for (unsigned k = 0; k < 4; k++) id->address[k] = (uint8_t)(s >> (8 * k));
    id->address[4] = 0xCC;
    uint8_t id0 = id->address[0];
    if (format() == Q303 || format() == CX10WD) {
        for (unsigned k = 0; k < 4; k++) id->hops[k] = (uint8_t)(70 + (id0 & 3) + 2 * k);
        id->hop_count = 4;
        return;
    }
    // Sixteen channels from 20 on, folded back into 20...65.
    unsigned step = (id0 & 7) * 3u + 6, c = 20, every = format() == CX35 ? 3 : 1;
    for (unsigned k = 0; k < 16; k++) {
        id->hops[k] = (uint8_t)c;
        for (unsigned i = 0; i < every; i++) c = c + step > 65 ? c + step - 46 : c + step;
    }
    id->hop_count = 16;
}

uint16_t period() {
    return format() == Q303 ? 1500 : 3000;
}

const NrfMember q303 = {
    NRF_XN297, NRF24L01_BR_250K, 5,        9,      4,       -1,      1500,    11,  11, true,
    -1,        q303_opts,        identity, period, nullptr, nullptr, nullptr, true};
const NrfMember cx = {NRF_XN297, NRF24L01_BR_1M, 5,  10,        4,        -1,     3000,    11,
                      11,        true,           -1, q303_opts, identity, period, nullptr, nullptr,
                      nullptr};

} // namespace

intptr_t Q303_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(format() == Q303 ? q303 : cx, cmd);
}
