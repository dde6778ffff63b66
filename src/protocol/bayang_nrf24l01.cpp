// Bayang on the nRF24L01 in the XN297 format: ten bind packets, then a
// packet every 450 us over four channels. With "Telemetry" "On" the
// receiver is heard after every eighth packet (DSM layout).
#include <cstring>

#include "platform/crc.h"
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/nrf24l01_telemetry.h"
#include "protocol/options.h"
#include "services/telemetry.h"

namespace {

constexpr unsigned OPT_TELEMETRY = 0, OPT_FORMAT = 1;
constexpr int DHD_D4 = 3;

void identity(NrfIdentity *id) {
    uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
    uint8_t id2 = (uint8_t)(s >> 24); // id bytes 0-2 are S bytes 1-3
    rand32_r(&s, 0);                  // the next state gives the address
    for (uint8_t k = 0; k < 5; k++) id->address[k] = NRFFAM_TakeByte(&s, k);
    uint8_t c = (uint8_t)(16 + (s & 0x1F));
    id->hops[0] = Model.proto_opts[OPT_FORMAT] == DHD_D4 ? (uint8_t)((id2 & 6) | 1) : 0;
    id->hops[1] = c, id->hops[2] = (uint8_t)(c + 32), id->hops[3] = (uint8_t)(c + 64);
    id->hop_count = 4;
}

bool telemetry_on() {
    return Model.proto_opts[OPT_TELEMETRY] == 1;
}

const NrfReceiver receiver = {NRFTELEM_Dsm, telemetry_on, 8, false, nullptr};
const NrfMember bayang = {
    NRF_XN297, NRF24L01_BR_1M, 5,       15,      10,      -1,      450,   14,      14, true,     -1,
    bay_opts,  identity,       nullptr, nullptr, nullptr, nullptr, false, nullptr, {}, &receiver};

} // namespace

intptr_t BAYANG_Cmds(enum ProtoCmds cmd) {
    if (cmd == PCMD_TELEM_STATE) return telemetry_on() ? PROTO_TELEM_ON : PROTO_TELEM_OFF;
    if (cmd == PCMD_TELEM_TYPE) return TELEM_DSM;
    return NRFFAM_Cmds(bayang, cmd);
}
