// iNAV on the nRF24L01: 5-byte addresses at 250 kbit/s; binds at every
// start, then a 16-byte packet every 4000 us over four channels twelve
// apart. With "Telemetry" "On" every packet asks for an acknowledge
// payload, read as telemetry (DSM layout).
#include "platform/crc.h"
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/nrf24l01_telemetry.h"
#include "protocol/options.h"
#include "services/telemetry.h"

namespace {

constexpr unsigned OPT_TELEMETRY = 0, HOPS = 4;

void identity(NrfIdentity *id) {
    uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
    for (uint8_t k = 0; k < 4; k++) id->address[k] = NRFFAM_TakeByte(&s, k);
    id->address[1] &= 0x7F, id->address[2] &= 0x7F;
    id->address[4] = 0xD2;
    auto start = (uint8_t)((id->address[0] & 7) | 0x10);
    for (unsigned k = 0; k < HOPS; k++) id->hops[k] = (uint8_t)(start + 12 * k);
    id->hop_count = HOPS;
}

bool telemetry_on() {
    return Model.proto_opts[OPT_TELEMETRY] == 0;
}

const NrfReceiver receiver = {NRFTELEM_Dsm, telemetry_on, 0, true, nullptr};
const NrfMember inav = {
    NRF_PLAIN, NRF24L01_BR_250K, 5,        16,      20,      17,      4000,    16,    16,      true,
    -1,        inav_opts,        identity, nullptr, nullptr, nullptr, nullptr, false, nullptr, {},
    &receiver};

} // namespace

intptr_t INAV_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PCMD_CURRENT_ID: return 0;
    case PCMD_TELEM_STATE: return telemetry_on() ? PROTO_TELEM_ON : PROTO_TELEM_OFF;
    case PCMD_TELEM_TYPE: return TELEM_DSM;
    default: return NRFFAM_Cmds(inav, cmd);
    }
}
