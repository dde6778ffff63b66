// KN on the nRF24L01: 5-byte addresses at 2 Mbit/s (1 Mbit/s with "1Mbps"
// "Yes"); bind packets on Bind or with "Re-bind" "Yes", then a 16-byte
// packet every 2000 us ("Feilun": 1200) over four channels.
#include "config/hardware.h"
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/options.h"

namespace {

constexpr unsigned OPT_REBIND = 0, OPT_1MBPS = 1, OPT_FORMAT = 2;
constexpr int FEILUN = 1;

uint32_t lcg(uint32_t x) {
    return x * 1664525u + 1013904223u;
}

bool feilun() {
    return Model.proto_opts[OPT_FORMAT] == FEILUN;
}

void identity(NrfIdentity *id) {
    uint8_t serial[12] = {};
    MCU_SerialNumber(serial, (int)sizeof(serial));
    uint32_t x = (uint32_t)serial[0] | (uint32_t)serial[1] << 8 | (uint32_t)serial[2] << 16 |
                 (uint32_t)serial[3] << 24;
    if (Model.fixed_id) x *= Model.fixed_id;
    for (unsigned i = 0; i < 8; i++) x = lcg(x);
    for (unsigned k = 0; k < 4; k++) id->address[k] = (uint8_t)(x >> (8 * k));
    if (feilun())
        for (unsigned k = 1; k < 4; k++) id->address[k] = (uint8_t)(x % (40 * k) + k);
    id->address[4] = 0x4B;
    id->hop_count = 4;
    if (feilun()) {
        auto c = (uint8_t)((id->address[0] + id->address[1] + id->address[2] + id->address[3] +
                            id->address[4]) %
                           32);
        for (unsigned k = 0; k < 4; k++) id->hops[k] = (uint8_t)(c + (k & 1) * 32);
        return;
    }
    // Four channels at least two apart from those before.
    for (unsigned k = 0; k < 4;) {
        x = lcg(x);
        auto c = (uint8_t)((x >> 8) % 73 + 1);
        bool apart = true;
        for (unsigned j = 0; j < k; j++)
            if (c + 2 > id->hops[j] && c < id->hops[j] + 2) apart = false;
        if (apart) id->hops[k++] = c;
    }
}

uint16_t period() {
    return feilun() ? 1200 : 2000;
}

uint8_t rate() {
    return Model.proto_opts[OPT_1MBPS] == 1 ? NRF24L01_BR_1M : NRF24L01_BR_2M;
}

const NrfMember kn = {
    NRF_PLAIN,  NRF24L01_BR_2M,      5,        16,     20,   -1,      2000,   11, 11, false,
    OPT_REBIND, KN_PROTOCOL_OPTIONS, identity, period, rate, nullptr, nullptr};

} // namespace

intptr_t KN_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(kn, cmd);
}
