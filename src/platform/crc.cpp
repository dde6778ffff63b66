#include "platform/crc.h"

#include <array>

static constexpr std::array<uint32_t, 256> crc_table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}();

uint32_t Crc(const void *buffer, size_t size) {
    const uint8_t *p = static_cast<const uint8_t *>(buffer);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++) crc = crc_table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

constexpr uint32_t LFSR_FEEDBACK = 0x80200003u, LFSR_INTAP = 31;
static uint32_t rand_seed = 0xb2c54a2fu;

void update_lfsr(uint32_t *state, uint8_t byte) {
    for (int i = 0; i < 8; i++) {
        uint32_t b = (byte >> i) & 1;
        uint32_t feedback = (*state & 1) ? LFSR_FEEDBACK : 0;
        *state = (*state >> 1) ^ feedback ^ ~(b << LFSR_INTAP);
    }
}

uint32_t rand32_r(uint32_t *state, uint8_t byte) {
    uint32_t *s = state ? state : &rand_seed;
    update_lfsr(s, byte);
    return *s;
}

uint32_t rand32() {
    return rand32_r(nullptr, 0);
}
