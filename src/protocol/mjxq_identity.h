#pragma once
// The MJXq receivers' identity: the address and the four hop channels that
// follow from three id bytes, and the eight id sets of the "E010" and
// "Phoenix" receivers, which both MJXq on the nRF24L01 and E010 on the
// CC2500 bind.
#include <cstdint>

#include "protocol/nrf24l01_family.h"

constexpr unsigned MJXQID_E010_SETS = 8;
extern const uint8_t mjxq_e010_sets[MJXQID_E010_SETS][3];

// Address = the id bytes, 0xC5, 0x6D; hop k = a nibble of the id (the low
// ones of bytes 0-2, then byte 0's high one) + 10 + 16k.
void MJXQID_FromBytes(const uint8_t id_bytes[3], NrfIdentity *id);
// The set chosen by the fixed id's low three bits.
void MJXQID_E010(NrfIdentity *id);
