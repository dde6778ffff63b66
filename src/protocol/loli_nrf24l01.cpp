// LOLI on the nRF24L01: 5-byte addresses at 250 kbit/s; on Bind, bind
// packets every 2000 us until the receiver answers, then an 11-byte packet
// every 1000 us over five channels, the receiver heard after every fourth
// (FrSky layout). The identity hash takes the serial number too. A change
// of the options sends the receiver's channel modes (options 0-7) in place
// of the next CONFIG_REPEATS data packets: the configuration mark, then
// one byte per channel, the option's index.
#include <algorithm>

#include "config/hardware.h"
#include "platform/crc.h"
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/nrf24l01_telemetry.h"
#include "protocol/options.h"
#include "services/telemetry.h"

namespace {

constexpr unsigned CHANNEL_MODES = 8;
// The last index of each channel's mode option.
constexpr uint8_t last_mode[CHANNEL_MODES] = {3, 2, 1, 1, 2, 1, 2, 1};
// Repeated so that one lost packet does not leave the receiver unset.
constexpr uint8_t CONFIG_REPEATS = 3;

uint8_t config_left;

void identity(NrfIdentity *id) {
    uint8_t serial[12] = {};
    int n = MCU_SerialNumber(serial, (int)sizeof(serial));
    uint32_t seed = PROTOCOL_ID_SEED;
    for (int i = 0; i < n && i < (int)sizeof(serial); i++) rand32_r(&seed, serial[i]);
    uint32_t s = NRFFAM_Identity(seed);
    const uint8_t a[5] = {(uint8_t)(s >> 24), (uint8_t)((uint8_t)(s >> 16) % 48), (uint8_t)(s >> 8),
                          (uint8_t)s, 0x5A};
    for (unsigned k = 0; k < 5; k++) id->address[k] = a[k];
    rand32_r(&s, 0);
    for (unsigned k = 0; k < 5; k++) {
        auto c = (uint8_t)(17 * k + s % 18);
        id->hops[k] = c == 33 ? 34 : c;
    }
    id->hop_count = 5;
}

uint16_t period() {
    return PROTOCOL_Binding() ? 2000 : 1000;
}

bool config_packet(uint8_t *packet, uint8_t len) {
    if (!config_left || len < 1 + CHANNEL_MODES + 1) return false;
    config_left--;
    packet[0] = NRFFAM_CONFIG_MARK;
    for (unsigned i = 0; i < CHANNEL_MODES; i++)
        packet[1 + i] = (uint8_t)std::clamp<int>(Model.proto_opts[i], 0, last_mode[i]);
    return true;
}

const NrfReceiver receiver = {NRFTELEM_Frsky, nullptr, 4, false, config_packet};
const NrfMember loli = {NRF_PLAIN, NRF24L01_BR_250K,
                        5,         11,
                        0,         -1,
                        1000,      8,
                        8,         false,
                        -1,        loli_opts,
                        identity,  period,
                        nullptr,   NRFFAM_Answered,
                        nullptr,   false,
                        nullptr,   {},
                        &receiver};

} // namespace

intptr_t LOLI_Cmds(enum ProtoCmds cmd) {
    if (cmd == PCMD_INIT || cmd == PCMD_BIND) config_left = 0;
    if (cmd == PCMD_OPTIONS_CHANGED) config_left = CONFIG_REPEATS;
    if (cmd == PCMD_TELEM_STATE) return PROTO_TELEM_ON;
    if (cmd == PCMD_TELEM_TYPE) return TELEM_FRSKY;
    return NRFFAM_Cmds(loli, cmd);
}
