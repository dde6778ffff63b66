// CFlie on the nRF24L01: address E7 E7 E7 E7 E7 on the one channel and at
// the rate the fixed id gives (channel = id mod 100, rate = id / 100: 0 250
// kbit/s, 1 1 Mbit/s, 2 2 Mbit/s, larger ones the last of them); packets
// every 500 us while binding, until the receiver acknowledges, then every
// 10000 us. With "Telemetry" on, every packet asks for an acknowledge
// payload: "ACKPKT" reads each as telemetry (DSM layout); "CRTPLOG" first
// sets up a log block on the receiver, a configuration packet (the mark,
// the block, its variable count) in place of every fourth data packet until
// an acknowledge payload of the answer mark, the configuration mark and
// the block confirms it, then reads the block's entries: the answer mark,
// the block, the DSM layout's fields.
#include <algorithm>
#include <iterator>

#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/nrf24l01_telemetry.h"
#include "protocol/options.h"
#include "services/telemetry.h"

namespace {

constexpr unsigned OPT_TELEMETRY = 0, OPT_CRTP_MODE = 1;
enum { TELEMETRY_OFF, TELEMETRY_ACKPKT, TELEMETRY_CRTPLOG };
constexpr uint8_t LOG_BLOCK = 1, LOG_VARIABLES = 3, SETUP_EVERY = 4;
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

bool log_running;
uint8_t setup_count;

bool telemetry_on() {
    return Model.proto_opts[OPT_TELEMETRY] == TELEMETRY_ACKPKT ||
           Model.proto_opts[OPT_TELEMETRY] == TELEMETRY_CRTPLOG;
}

bool crtp_log() {
    return Model.proto_opts[OPT_TELEMETRY] == TELEMETRY_CRTPLOG;
}

void answer(const uint8_t *data, uint8_t len) {
    if (!crtp_log()) return NRFTELEM_Dsm(data, len);
    if (len < 3 || data[0] != NRFFAM_ANSWER_MARK) return;
    if (data[1] == NRFFAM_CONFIG_MARK && data[2] == LOG_BLOCK) log_running = true;
    if (log_running && data[1] == LOG_BLOCK && len >= 2 + NRFTELEM_DSM_FIELDS)
        NRFTELEM_DsmFields(data + 2);
}

bool log_setup_packet(uint8_t *packet, uint8_t len) {
    if (!crtp_log() || log_running || len < 4) return false;
    if (setup_count++ % SETUP_EVERY) return false;
    packet[0] = NRFFAM_CONFIG_MARK, packet[1] = LOG_BLOCK, packet[2] = LOG_VARIABLES;
    return true;
}

uint16_t period() {
    return PROTOCOL_Binding() ? 500 : 10000;
}

const NrfReceiver receiver = {answer, telemetry_on, 0, true, log_setup_packet};
const NrfMember cflie = {NRF_PLAIN, NRF24L01_BR_250K,
                         5,         15,
                         0,         -1,
                         10000,     5,
                         5,         false,
                         -1,        cflie_opts,
                         identity,  period,
                         rate,      NRFFAM_Answered,
                         nullptr,   false,
                         nullptr,   {},
                         &receiver};
const NrfMember cflie_cppm = {NRF_PLAIN, NRF24L01_BR_250K,
                              5,         15,
                              0,         -1,
                              10000,     12,
                              5,         false,
                              -1,        cflie_opts,
                              identity,  period,
                              rate,      NRFFAM_Answered,
                              nullptr,   false,
                              nullptr,   {},
                              &receiver};

} // namespace

intptr_t CFLIE_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PCMD_DEINIT:
        NRFFAM_Cmds(cflie, cmd);
        NRF24L01_WriteReg(0x00, 0); // powered down
        return 0;
    case PCMD_PROBE: return 0;
    case PCMD_TELEM_STATE: return telemetry_on() ? PROTO_TELEM_ON : PROTO_TELEM_OFF;
    case PCMD_TELEM_TYPE: return TELEM_DSM;
    case PCMD_INIT:
    case PCMD_BIND: log_running = false, setup_count = 0; [[fallthrough]];
    default: return NRFFAM_Cmds(Model.proto_opts[OPT_CRTP_MODE] == 1 ? cflie_cppm : cflie, cmd);
    }
}
