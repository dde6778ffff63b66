#pragma once
// The XN297's air rules as a receiver applies them, written apart from the
// layer (only its constant tables are shared): bit order and the CRC.
#include <cstddef>
#include <cstdint>

inline uint8_t XN297RULE_Reversed(uint8_t b) {
    uint8_t r = 0;
    for (unsigned i = 0; i < 8; i++)
        if (b & (1u << i)) r = (uint8_t)(r | 0x80u >> i);
    return r;
}

// CRC-16, polynomial 0x1021, most significant bit first, from 0xB5D2.
inline uint16_t XN297RULE_Crc(const uint8_t *b, size_t n) {
    uint16_t crc = 0xB5D2;
    for (size_t i = 0; i < n; i++) {
        crc ^= (uint16_t)(b[i] << 8);
        for (unsigned bit = 0; bit < 8; bit++)
            crc = (uint16_t)(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
    }
    return crc;
}
