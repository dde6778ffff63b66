/*
 * Turns three id bytes into a radio address and four hop channels, for bytes the caller brings or
 * for one of eight fixed sets.
 */
#include "protocol/mjxq_identity.h"

#include <cstring>

#include "mixer/model.h"

const uint8_t mjxq_e010_sets[MJXQID_E010_SETS][3] = {
    {0x4F, 0x1C, 0x00}, {0x90, 0x1C, 0x00}, {0x24, 0x36, 0x00}, {0x7A, 0x40, 0x00},
    {0x61, 0x31, 0x00}, {0x5D, 0x37, 0x00}, {0xFD, 0x4F, 0x00}, {0x86, 0x3C, 0x00}};

void MJXQID_FromBytes(const uint8_t id_bytes[3], NrfIdentity *id) {
    const uint8_t a[5] = {id_bytes[0], id_bytes[1], id_bytes[2], 0xC5, 0x6D};
    memcpy(id->address, a, sizeof(a));
    // Set 0 (0x4F, 0x1C, 0x00) gives channels 25, 38, 42 and 62.
    for (unsigned k = 0; k < 4; k++)
        id->hops[k] = (uint8_t)((unsigned)(id_bytes[k % 3] >> (k < 3 ? 0 : 4)) % 16 + 10 + 16 * k);
    id->hop_count = 4;
}

void MJXQID_E010(NrfIdentity *id) {
    MJXQID_FromBytes(mjxq_e010_sets[Model.fixed_id & (MJXQID_E010_SETS - 1)], id);
}
