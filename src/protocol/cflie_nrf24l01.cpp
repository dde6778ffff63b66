// CFlie on the nRF24L01: address E7 E7 E7 E7 E7 on the one channel and at
// the rate the fixed id gives (channel = id mod 100, rate = id / 100: 0 250
// kbit/s, 1 1 Mbit/s, 2 2 Mbit/s, larger ones the last of them); packets
// every 500 us while binding, until the receiver acknowledges, then every
// 10000 us.
#include <algorithm>
#include <iterator>

#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/options.h"
#include "services/telemetry.h"

namespace {

constexpr unsigned OPT_TELEMETRY = 0, OPT_CRTP_MODE = 1;
constexpr uint8_t ADDRESS_BYTE = 0xE7;
constexpr uint8_t rates[] = {NRF24L01_BR_250K, NRF24L01_BR_1M, NRF24L01_BR_2M};

void identity(NrfIdentity *id) {
    for (uint8_t &b : id->address) b = ADDRESS_BYTE;
    id->hops[0] = (uint8_t)(Model.fixed_id % 100);
    id->hop_count = 1;
}

// A fixed id of 300 or more would index past the table.
uint8_t rate() {
    return rates[std::min<uint32_t>(Model.fixed_id / 100, std::size(rates) - 1)];
}

uint16_t period() {
    return PROTOCOL_Binding() ? 500 : 10000;
}

const NrfMember cflie = {NRF_PLAIN, NRF24L01_BR_250K,
                         5,         15,
                         0,         -1,
                         10000,     5,
                         5,         false,
                         -1,        cflie_opts,
                         identity,  period,
                         rate,      NRFFAM_Answered,
                         nullptr};
const NrfMember cflie_cppm = {NRF_PLAIN, NRF24L01_BR_250K,
                              5,         15,
                              0,         -1,
                              10000,     12,
                              5,         false,
                              -1,        cflie_opts,
                              identity,  period,
                              rate,      NRFFAM_Answered,
                              nullptr};

} // namespace

intptr_t CFLIE_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PCMD_DEINIT:
        NRFFAM_Cmds(cflie, cmd);
        NRF24L01_WriteReg(0x00, 0); // powered down
        return 0;
    case PCMD_PROBE: return 0;
    case PCMD_TELEM_STATE:
        return Model.proto_opts[OPT_TELEMETRY] ? PROTO_TELEM_ON : PROTO_TELEM_OFF;
    case PCMD_TELEM_TYPE: return TELEM_DSM;
    default: return NRFFAM_Cmds(Model.proto_opts[OPT_CRTP_MODE] == 1 ? cflie_cppm : cflie, cmd);
    }
}
