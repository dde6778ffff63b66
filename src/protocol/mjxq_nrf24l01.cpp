// MJXq on the nRF24L01: the XN297 format for "H26WH", "E010" and "Phoenix",
// the nRF24L01's own for the others; 250 kbit/s for "H26D" and "H26WH",
// else 1 Mbit/s; a 16-byte packet every 150 us over four channels taken
// from the id.
#include <cstring>

#include "protocol/chips/nrf24l01.h"
#include "protocol/mjxq_identity.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/options.h"

namespace {

enum Format { WLH08, X600, X800, H26D, H26WH, E010, PHOENIX };

constexpr uint8_t three_sets[3][3] = {{0xF8, 0x4F, 0x1C}, {0xC8, 0x6E, 0x02}, {0x48, 0x6A, 0x40}};
constexpr uint8_t h26wh_id[3] = {0xA4, 0x03, 0x00};

Format format() {
    return (Format)Model.proto_opts[0];
}

bool xn297() {
    return format() == H26WH || format() == E010 || format() == PHOENIX;
}

void identity(NrfIdentity *id) {
    uint8_t tx[3];
    switch (format()) {
    case WLH08: {
        uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
        for (unsigned k = 0; k < 3; k++) tx[k] = (uint8_t)(s >> (8 * k));
        break;
    }
    case E010:
    case PHOENIX: MJXQID_E010(id); return;
    case H26WH: memcpy(tx, h26wh_id, 3); break;
    default: memcpy(tx, three_sets[Model.fixed_id % 3], 3); break;
    }
    MJXQID_FromBytes(tx, id);
}

uint8_t rate() {
    return format() == H26D || format() == H26WH ? NRF24L01_BR_250K : NRF24L01_BR_1M;
}

const NrfMember plain = {NRF_PLAIN, NRF24L01_BR_1M, 5,  16,        20,       3,       150,  12,
                         12,        true,           -1, mjxq_opts, identity, nullptr, rate, nullptr,
                         nullptr};
const NrfMember xn = {NRF_XN297, NRF24L01_BR_1M, 5,  16,        20,       3,       150,  12,
                      12,        true,           -1, mjxq_opts, identity, nullptr, rate, nullptr,
                      nullptr};

} // namespace

intptr_t MJXQ_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(xn297() ? xn : plain, cmd);
}
