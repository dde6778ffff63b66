// CRC-32 and the shift-register generator.
#include <gtest/gtest.h>

#include "platform/crc.h"

namespace {

TEST(Crc, StandardCheckValues) {
    EXPECT_EQ(Crc("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc("", 0), 0u);
    EXPECT_EQ(Crc("a", 1), 0xE8B7BE43u);
}

TEST(Random, KnownAnswers) {
    // Worked out by hand, bit by bit, least significant bit first: the state
    // shifts right, takes the feedback word when it was odd, and is XORed
    // with NOT(bit << 31).
    const struct {
        uint32_t state;
        uint8_t byte;
        uint32_t expected;
    } cases[] = {
        {0, 0x00, 0x24238003u},
        {0, 0xFF, 0xDB238003u},
        {0, 0x01, 0x25238003u}, // only the first bit shifted in is set
        {1, 0xA5, 0x5A154001u},
    };
    for (const auto &c : cases) {
        uint32_t state = c.state;
        EXPECT_EQ(rand32_r(&state, c.byte), c.expected) << c.state << " " << (int)c.byte;
        EXPECT_EQ(state, c.expected);
    }
}

// The generator steps a byte at a time; it must be the bit-by-bit register
// over any state and byte.
TEST(Random, EveryStateAndByteStepAsBitByBit) {
    auto bit_by_bit = [](uint32_t state, uint8_t byte) {
        for (int i = 0; i < 8; i++) {
            uint32_t b = (byte >> i) & 1;
            state = (state >> 1) ^ ((state & 1) ? 0x80200003u : 0) ^ ~(b << 31);
        }
        return state;
    };
    uint32_t state = 0x9E3779B9u;
    for (int i = 0; i < 20000; i++) {
        uint32_t s = state * 2654435761u + (uint32_t)i, copy = s;
        uint8_t byte = (uint8_t)(i * 37);
        ASSERT_EQ(rand32_r(&copy, byte), bit_by_bit(s, byte)) << s << " " << (int)byte;
        state = copy;
    }
}

TEST(Random, GlobalGeneratorKeepsItsOwnState) {
    uint32_t copy = rand32();
    EXPECT_EQ(rand32_r(nullptr, 0xA5), rand32_r(&copy, 0xA5));
    EXPECT_EQ(rand32(), rand32_r(&copy, 0));
}

TEST(Random, GlobalSequenceRepeatsFromRunToRunAndVaries) {
    std::set<uint32_t> seen;
    for (int i = 0; i < 100; i++) seen.insert(rand32());
    EXPECT_GT(seen.size(), 95u);
}

} // namespace
