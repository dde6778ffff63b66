// The XN297 frame as any chip sends it: the preamble's last byte in front
// when asked (outside whitening and CRC), and lengths bounded by the room
// given and by the CRC's table.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "protocol/chips/xn297.h"
#include "protocol/chips/xn297_rules.h"

namespace {

typedef std::vector<uint8_t> Bytes;

constexpr Xn297Link five = {5, {1, 2, 3, 4, 5}, true, true};

Bytes build(const Xn297Link &link, bool lead, const uint8_t *data, uint8_t len, unsigned room) {
    Bytes out(room + 8, 0xEE); // room for the frame, and a guard after it
    unsigned n = XN297_BuildFrame(link, lead, data, len, out.data(), room);
    EXPECT_TRUE(std::all_of(out.begin() + room, out.end(), [](uint8_t b) { return b == 0xEE; }))
        << "written past the room";
    out.resize(n);
    return out;
}

TEST(Xn297Frame, TheLeadByteGoesInFrontOfWhatTheNrf24l01Sends) {
    const uint8_t data[2] = {0x12, 0x34};
    // As the nRF24L01 sends it with a 5-byte address (its address register
    // holds the 0x55).
    const Bytes nrf = {0xE6, 0xB5, 0x48, 0xE8, 0x84, 0xF4, 0xC9, 0x42, 0x3B};
    EXPECT_EQ(build(five, false, data, 2, 32), nrf);
    Bytes led = build(five, true, data, 2, 32);
    ASSERT_FALSE(led.empty());
    EXPECT_EQ(led[0], XN297_PREAMBLE_END);
    EXPECT_EQ(Bytes(led.begin() + 1, led.end()), nrf);
}

TEST(Xn297Frame, LengthsStayWithinTheRoomAndTheCrcTable) {
    uint8_t data[40];
    for (unsigned i = 0; i < sizeof(data); i++) data[i] = (uint8_t)(i * 7 + 1);
    const Xn297Link three = {3, {0xA1, 0xB2, 0xC3}, true, true};
    const Xn297Link three_plain = {3, {0xA1, 0xB2, 0xC3}, true, false};
    const Xn297Link six = {6, {1, 2, 3, 4, 5}, true, true};
    struct Case {
        const char *name;
        const Xn297Link &link;
        bool lead;
        unsigned room;
        size_t length;
    } cases[] = {
        {"the CRC table ends at 27 payload bytes for 3 address bytes", three, true, 64,
         1 + 3 + 27 + 2},
        {"and at 25 for 5", five, false, 64, 5 + 25 + 2},
        {"without the CRC only the room bounds it", three_plain, true, 64, 1 + 3 + 40},
        {"a small room cuts the payload", five, true, 10, 10},
        {"no room for address and CRC: nothing", five, true, 7, 0},
        {"an address longer than 5: nothing", six, false, 64, 0},
    };
    for (const Case &c : cases) {
        Bytes f = build(c.link, c.lead, data, sizeof(data), c.room);
        EXPECT_EQ(f.size(), c.length) << c.name;
        if (f.size() < 2 || !c.link.crc) continue;
        unsigned start = c.lead ? 1 : 0, payload = (unsigned)f.size() - start - c.link.addr_len - 2;
        uint16_t crc = XN297RULE_Crc(f.data() + start, f.size() - start - 2) ^
                       xn297_crc_xorout_scrambled[c.link.addr_len - 3 + payload];
        EXPECT_EQ(f[f.size() - 2] << 8 | f.back(), crc) << c.name;
    }
    // Past the whitening table's 35 bytes the payload goes out as it is.
    Bytes f = build(three_plain, true, data, sizeof(data), 64);
    ASSERT_EQ(f.size(), 44u);
    EXPECT_EQ(f[1 + 3 + 31], XN297RULE_Reversed(data[31]) ^ xn297_scramble[34]);
    EXPECT_EQ(f[1 + 3 + 32], XN297RULE_Reversed(data[32]));
}

} // namespace
