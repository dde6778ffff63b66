// V202 on the nRF24L01: 5-byte addresses at 1 Mbit/s (250 kbit/s with
// "250kbps" "Yes"), bind packets on Bind or with "Re-bind" "Yes", then a
// 16-byte packet every 4000 us over sixteen channels.
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/options.h"

namespace {

constexpr unsigned OPT_REBIND = 1, OPT_250K = 2;

// Four rows of sixteen channels; the id picks a row and an offset.
constexpr uint8_t channel_rows[4][16] = {{0x25, 0x2A, 0x1A, 0x3C, 0x37, 0x2B, 0x2F, 0x3A, 0x25,
                                          0x1A, 0x2A, 0x32, 0x33, 0x32, 0x36, 0x38},
                                         {0x22, 0x2F, 0x3A, 0x14, 0x20, 0x36, 0x1E, 0x1D, 0x2A,
                                          0x31, 0x1A, 0x29, 0x17, 0x2C, 0x30, 0x19},
                                         {0x1E, 0x3A, 0x27, 0x1B, 0x35, 0x2D, 0x15, 0x3C, 0x16,
                                          0x28, 0x33, 0x20, 0x2E, 0x12, 0x39, 0x24},
                                         {0x18, 0x2C, 0x31, 0x3E, 0x21, 0x13, 0x2B, 0x38, 0x1C,
                                          0x34, 0x26, 0x3B, 0x17, 0x2F, 0x1F, 0x36}};

void identity(NrfIdentity *id) {
    uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
    uint8_t tx[3] = {(uint8_t)(s >> 16), (uint8_t)(s >> 8), (uint8_t)s};
    for (unsigned k = 0; k < 3; k++) id->address[k] = tx[k];
    id->address[3] = 0xC2, id->address[4] = 0x66;
    unsigned sum = (unsigned)(tx[0] + tx[1] + tx[2]);
    const uint8_t *row = channel_rows[sum & 3];
    uint8_t offset = (uint8_t)((sum & 0x1E) >> 2);
    for (unsigned k = 0; k < 16; k++) {
        uint8_t c = (uint8_t)(row[k] + offset);
        id->hops[k] = (c & 0x0F) == 0 ? (uint8_t)(c - 3) : c;
    }
    id->hop_count = 16;
}

uint8_t rate() {
    return Model.proto_opts[OPT_250K] == 1 ? NRF24L01_BR_250K : NRF24L01_BR_1M;
}

const NrfMember v202 = {
    NRF_PLAIN, NRF24L01_BR_1M, 5,         16,       40,      20,   4000,    12,     6,
    false,     OPT_REBIND,     v202_opts, identity, nullptr, rate, nullptr, nullptr};

} // namespace

intptr_t V202_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(v202, cmd);
}
