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

// One bit a step, least significant first: the state shifts right, takes
// the feedback word when it was odd, and is XORed with NOT(bit << 31).
static constexpr uint32_t lfsr_bits(uint32_t state, uint8_t byte) {
    for (int i = 0; i < 8; i++) {
        uint32_t b = (byte >> i) & 1;
        uint32_t feedback = (state & 1) ? LFSR_FEEDBACK : 0;
        state = (state >> 1) ^ feedback ^ ~(b << LFSR_INTAP);
    }
    return state;
}

// Eight steps are an affine map of the state and the byte: the bits above
// the low byte only shift down by 8, and what the low byte and the byte
// add comes from two tables (the constant folded into the byte's), so that
// a byte costs three lookups instead of eight steps.
struct LfsrTables {
    std::array<uint32_t, 256> low, byte;
};
static constexpr LfsrTables lfsr_tables = [] {
    LfsrTables t{};
    uint32_t constant = lfsr_bits(0, 0);
    for (uint32_t v = 0; v < 256; v++) {
        t.low[v] = lfsr_bits(v, 0) ^ constant;
        t.byte[v] = lfsr_bits(0, (uint8_t)v);
    }
    return t;
}();
static_assert(lfsr_bits(0x12345678u, 0xA5) ==
              ((0x12345678u >> 8) ^ lfsr_tables.low[0x78] ^ lfsr_tables.byte[0xA5]));

void update_lfsr(uint32_t *state, uint8_t byte) {
    *state = (*state >> 8) ^ lfsr_tables.low[*state & 0xFF] ^ lfsr_tables.byte[byte];
}

uint32_t rand32_r(uint32_t *state, uint8_t byte) {
    uint32_t *s = state ? state : &rand_seed;
    update_lfsr(s, byte);
    return *s;
}

uint32_t rand32() {
    return rand32_r(nullptr, 0);
}
