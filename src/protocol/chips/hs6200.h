#pragma once
// The HS6200 layer over the nRF24L01: the HS6200's address, packet control
// field, bit shift and CRC.
#include <cstdint>

// No address, no CRC, packet id 0; the nRF24L01's start.
void HS6200_Init();
void HS6200_SetTXAddr(const uint8_t *addr, uint8_t len);
void HS6200_Configure(uint8_t flags);
uint8_t HS6200_WritePayload(const uint8_t *data, uint8_t len);

constexpr unsigned HS6200_SCRAMBLE_LEN = 15, HS6200_MAX_PAYLOAD = 15;
extern const uint8_t hs6200_scramble[HS6200_SCRAMBLE_LEN];
