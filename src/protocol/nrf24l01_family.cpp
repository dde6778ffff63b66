#include "protocol/nrf24l01_family.h"

#include <algorithm>

#include "mixer/mixer.h"
#include "platform/crc.h"
#include "protocol/chips/nrf24l01.h"
#include "protocol/protocol.h"

uint32_t NRFFAM_Identity(uint32_t seed) {
    uint32_t s = seed;
    if (Model.fixed_id)
        for (unsigned i = 0; i < 4; i++) rand32_r(&s, (uint8_t)(Model.fixed_id >> (8 * i)));
    for (unsigned i = 0; i < 4; i++) rand32_r(&s, 0);
    return s;
}

uint8_t NRFFAM_TakeByte(uint32_t *state, uint8_t k) {
    uint8_t b = (uint8_t)*state;
    rand32_r(state, k);
    return b;
}

int32_t NRFFAM_Channel(unsigned ch) {
    if (ch >= PROTOCOL_ModelChannels()) return 0;
    return std::clamp<int32_t>(Channels[ch], -10000, 10000);
}

int32_t NRFFAM_Scale(unsigned ch, int32_t lo, int32_t hi) {
    return lo + (NRFFAM_Channel(ch) + 10000) * (hi - lo) / 20000;
}

bool NRFFAM_Switch(unsigned ch) {
    return NRFFAM_Channel(ch) > 0;
}

void NRFFAM_FollowPower(TxPower *last) {
    if (*last == Model.tx_power) return;
    *last = Model.tx_power;
    NRF24L01_SetPower((uint8_t)*last);
}
