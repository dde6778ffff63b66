#pragma once
// CRC-32 and the shift-register generator behind the random numbers.
#include <cstddef>
#include <cstdint>

uint32_t Crc(const void *buffer, size_t size);
void update_lfsr(uint32_t *state, uint8_t byte);
uint32_t rand32_r(uint32_t *state, uint8_t byte);
uint32_t rand32();
