/*
 * Feeds the serial number and then the fixed id, byte by byte, through one rand32_r state passed
 * from step to step, so changing the order or count of bytes changes the id.
 */
#include "protocol/txid.h"

#include "config/hardware.h"
#include "mixer/model.h"
#include "platform/crc.h"

uint32_t TXID_Serial(uint32_t seed) {
    uint8_t serial[12];
    MCU_SerialNumber(serial, sizeof(serial));
    for (uint8_t b : serial) rand32_r(&seed, b);
    return seed;
}

void TXID_FeedFixedId(uint32_t *state, bool only_when_set) {
    if (only_when_set && !Model.fixed_id) return;
    for (unsigned i = 0; i < 4; i++) rand32_r(state, (uint8_t)(Model.fixed_id >> (8 * i)));
}

uint32_t TXID_Hash(uint32_t seed) {
    uint32_t state = TXID_Serial(seed);
    TXID_FeedFixedId(&state, false);
    return rand32_r(&state, 0);
}
