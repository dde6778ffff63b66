// Bugs3Mini on the nRF24L01 in the XN297 format: bind packets until the
// receiver answers with its id (kept in the "RX Id" option, read only from
// an answer whose CRC holds), then a 24-byte packet every 6840 us over the
// fifteen channels of the set the identity picks, the receiver heard after
// every fourth of them (FrSky layout: RSSI and voltage).
#include <cstring>

#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/nrf24l01_telemetry.h"
#include "protocol/options.h"
#include "services/telemetry.h"

namespace {

constexpr unsigned OPT_RX_ID = 1;

struct Set {
    uint8_t address[5];
    uint8_t hops[15];
};
constexpr Set sets[4] = {
    {{0xA8, 0xE6, 0x32, 0x6C, 0x2B},
     {0x1D, 0x3B, 0x4D, 0x29, 0x11, 0x2D, 0x0B, 0x3D, 0x59, 0x48, 0x17, 0x41, 0x23, 0x4E, 0x2A}},
    {{0xDC, 0x5E, 0x13, 0x7A, 0x2B},
     {0x15, 0x33, 0x45, 0x21, 0x09, 0x25, 0x03, 0x35, 0x51, 0x40, 0x0F, 0x39, 0x1B, 0x46, 0x22}},
    {{0x49, 0xC1, 0x8E, 0x27, 0x2B},
     {0x19, 0x37, 0x49, 0x25, 0x0D, 0x29, 0x07, 0x39, 0x55, 0x44, 0x13, 0x3D, 0x1F, 0x4A, 0x26}},
    {{0x73, 0x0A, 0xB5, 0x9D, 0x2B},
     {0x21, 0x3F, 0x51, 0x2D, 0x15, 0x31, 0x0F, 0x41, 0x5D, 0x4C, 0x1B, 0x45, 0x27, 0x52, 0x2E}}};
// The receiver's id selects its address bytes 3 and 4.
constexpr uint8_t rx_lookup[16] = {0x3C, 0x95, 0x1E, 0xA7, 0x58, 0x63, 0xD2, 0x0B,
                                   0xC9, 0x74, 0x2F, 0xE6, 0x81, 0x4A, 0xB3, 0x6D};

void identity(NrfIdentity *id) {
    const Set &set = sets[NRFFAM_Identity(PROTOCOL_ID_SEED) & 3];
    memcpy(id->address, set.address, sizeof(set.address));
    memcpy(id->hops, set.hops, sizeof(set.hops));
    id->hop_count = 15;
    auto rx = (uint16_t)Model.proto_opts[OPT_RX_ID];
    if (rx) id->address[3] = rx_lookup[rx & 15], id->address[4] = rx_lookup[(rx >> 4) & 15];
}

// The answer: the mark, then the receiver's id, low byte first.
bool reply(const uint8_t *data, uint8_t len) {
    if (len < 3 || data[0] != NRFFAM_ANSWER_MARK) return false;
    auto rx = (uint16_t)(data[1] | data[2] << 8);
    if (!rx) return false;
    Model.proto_opts[OPT_RX_ID] = (int16_t)rx;
    return true;
}

uint16_t period() {
    return PROTOCOL_Binding() ? 2000 : 6840;
}

const NrfReceiver receiver = {NRFTELEM_Frsky, nullptr, 4, false, nullptr};
const NrfMember bugs3mini = {
    NRF_XN297, NRF24L01_BR_1M, 5,        24,     0,       -1,    6840,    10,    10,      false,
    -1,        bugs3mini_opts, identity, period, nullptr, reply, nullptr, false, nullptr, {},
    &receiver};

} // namespace

intptr_t BUGS3MINI_Cmds(enum ProtoCmds cmd) {
    if (cmd == PCMD_TELEM_STATE) return PROTO_TELEM_ON;
    if (cmd == PCMD_TELEM_TYPE) return TELEM_FRSKY;
    return NRFFAM_Cmds(bugs3mini, cmd);
}
