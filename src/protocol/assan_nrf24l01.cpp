// ASSAN on the nRF24L01: 4-byte addresses; on Bind, bind packets on channel
// 3 at 1 Mbit/s until the receiver's 20-byte answer, then 20-byte packets
// every 10000 us at 250 kbit/s on two channels, to the second address set
// (each byte one higher).
#include "platform/crc.h"
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"

namespace {

constexpr uint8_t BIND_CHANNEL = 3;

bool answered;

void identity(NrfIdentity *id) {
    uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
    uint8_t sum = 0;
    for (unsigned k = 0; k < 4; k++) {
        id->address[k] = (uint8_t)((uint8_t)(s >> (8 * k)) + (answered ? 1 : 0));
        sum = (uint8_t)(sum + (uint8_t)(s >> (8 * k)));
    }
    auto c1 = (uint8_t)((sum % 25 + 2) * 2);
    if (c1 & 2) c1++;
    int c2 = c1 + 1; // when no draw fits
    for (unsigned draw = 0; draw < 64; draw++) {
        rand32_r(&s, 0);
        int c = 2 * c1 + (int)(s % 9) - 5;
        if (c >= c1 + 1 && c <= 118 && c != 2 * c1) {
            c2 = c;
            break;
        }
    }
    id->hops[0] = c1, id->hops[1] = (uint8_t)c2;
    id->hop_count = 2;
    id->bind_channel = BIND_CHANNEL;
}

bool reply(const uint8_t *data, uint8_t len) {
    answered = len == 20 && data[0] == NRFFAM_ANSWER_MARK;
    return answered;
}

uint8_t rate() {
    return answered ? NRF24L01_BR_250K : NRF24L01_BR_1M;
}

uint16_t period() {
    return PROTOCOL_Binding() ? 2000 : 10000;
}

const NrfMember assan = {NRF_PLAIN, NRF24L01_BR_1M, 4,  20,      0,        -1,     10000, 8,
                         8,         false,          -1, nullptr, identity, period, rate,  reply,
                         nullptr};

} // namespace

intptr_t ASSAN_Cmds(enum ProtoCmds cmd) {
    if (cmd == PCMD_INIT || cmd == PCMD_BIND) answered = false;
    return NRFFAM_Cmds(assan, cmd);
}
