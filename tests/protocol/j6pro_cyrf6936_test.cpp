// J6Pro through the radio: the data packet's channels, the four hop slots,
// link codes from the manufacturer bytes, and the bind handshake.
#include "protocol/packet_fixture.h"

namespace {

constexpr unsigned P_J6PRO = 7;
const Bytes MFG = {0x4E, 0x1B, 0x9C, 0x37, 0x62, 0xD5}; // the chip model's

class J6Pro : public PacketTest {
protected:
    void SetUp() override {
        PacketTest::SetUp();
        Model.num_channels = 6;
    }
    // The channel a receiver reads from the packet, 0...1023.
    static unsigned channel(const SimPacket &p, unsigned i) {
        uint32_t top = (uint32_t)(p.bytes[13] | p.bytes[14] << 8) | (uint32_t)p.bytes[15] << 16;
        return p.bytes[1 + i] | ((top >> (2 * i)) & 3) << 8;
    }
};

TEST_F(J6Pro, ChannelsScaleToTenBitsAndTheLastFourAreFixed) {
    struct Case {
        int32_t value;
        unsigned sent;
    } cases[] = {{-15000, 0}, {-10000, 0}, {0, 512}, {10000, 1023}, {15000, 1023}, {5000, 768}};
    for (const Case &c : cases) {
        for (unsigned i = 0; i < 12; i++) Channels[i] = c.value;
        bus.clear();
        start(P_J6PRO);
        packets(1);
        const SimPacket &p = bus.packets[0];
        ASSERT_EQ(p.len, 16);
        EXPECT_EQ(p.bytes[0], 0xAA);
        for (unsigned i = 0; i < 8; i++) EXPECT_EQ(channel(p, i), c.sent) << c.value << " " << i;
        for (unsigned i = 8; i < 12; i++) EXPECT_EQ(channel(p, i), 0xFFu) << c.value << " " << i;
    }
}

TEST_F(J6Pro, OnePacketAFrameOnFourHopSlots) {
    start(P_J6PRO);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // At 2.4 ms, then 3.55 ms after each of the first three slots and
    // 13.9 ms after the fourth: packets by the millisecond they fall in.
    const struct {
        uint32_t ms;
        size_t sent;
    } counts[] = {{2, 0},  {3, 1},  {5, 1},  {6, 2},  {9, 2},
                  {10, 3}, {13, 3}, {14, 4}, {26, 4}, {27, 5}};
    uint32_t now = 0;
    for (const auto &c : counts) {
        run_ms(c.ms - now);
        now = c.ms;
        EXPECT_EQ(bus.packets.size(), c.sent) << c.ms;
    }
    packets(8);
    const uint8_t slots[] = {8, 13, 18, 8, 8, 13, 18, 8};
    for (size_t i = 0; i < 8; i++) EXPECT_EQ(bus.packets[i].channel, slots[i]) << i;
}

TEST_F(J6Pro, LinkCodesComeFromTheManufacturerBytes) {
    start(P_J6PRO);
    packets(1);
    // SOP code (4E + 1B + 9C + 37 - D5) mod 256 = 103, 103 mod 19 = 8.
    EXPECT_EQ(writes(0x22), (Bytes{0xDF, 0xB1, 0xC0, 0x49, 0x62, 0xDF, 0xC1, 0x49}));
    // Seed bytes 9C + 37 + D5 - 62 and 1B + D5 - 62, each within its byte.
    EXPECT_EQ(writes(0x16), (Bytes{0x46}));
    EXPECT_EQ(writes(0x15), (Bytes{0x8E}));
    EXPECT_EQ(writes(0x23), (Bytes{0x02, 0xF9, 0x93, 0x97, 0x02, 0xFA, 0x5C, 0xE3, 0x01, 0x2B, 0xF1,
                                   0xDB, 0x01, 0x32, 0xBE, 0x6F}));
    // A fixed id changes the first four bytes: 4E 1B 9C 37 becomes 00 00 00 00,
    // SOP code (0 - D5) mod 256 = 43, mod 19 = 5; the eleventh and a swapped
    // one are reached too.
    struct Case {
        uint32_t fixed_id;
        Bytes sop;
    } cases[] = {
        {0x379C1B4E, {0x5A, 0xCC, 0xAE, 0x46, 0xB6, 0x31, 0xAE, 0x46}},
        {0x379C1B4E ^ 0x05, {0x82, 0xC7, 0x90, 0x36, 0x21, 0x03, 0xFF, 0x17}}, // 48 mod 19 = 10
        {0x379C1B4E ^ 0x06, {0xE2, 0xF8, 0xCC, 0x91, 0x3C, 0x37, 0xCC, 0x91}}, // 49 mod 19 = 11
    };
    for (const Case &c : cases) {
        Model.fixed_id = c.fixed_id;
        bus.clear();
        start(P_J6PRO);
        packets(1);
        EXPECT_EQ(writes(0x22), c.sop) << std::hex << c.fixed_id;
    }
    EXPECT_EQ(PROTOCOL_CurrentID(), 0u);
}

TEST_F(J6Pro, BindingIsAHandshakeOnChannels82To84) {
    start(P_J6PRO);
    packets(1);
    bus.clear();
    PROTOCOL_Bind();
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    // No answer: the bind packet again after 3 + 30 + 0.5 ms.
    packets(2);
    Bytes bind = {0x01, 0x01, 0x56};
    bind.insert(bind.end(), MFG.begin(), MFG.end());
    EXPECT_EQ(bytes(0), bind);
    EXPECT_EQ(bus.packets[0].channel, 82);
    EXPECT_EQ(bytes(1), bind);
    EXPECT_EQ(writes(0x22), (Bytes{0x62, 0xDF, 0xC1, 0x49, 0xDF, 0xB1, 0xC0, 0x49}));
    // An answer of another transmitter, one too long, then the right one.
    const Bytes answer = {3, 7, 9, 0x4E, 0x1B, 0x9C, 0x37, 0x62, 0xD5, 1, 2, 3, 4, 5, 6};
    const Bytes other = {3, 7, 9, 0x4F, 0x1B, 0x9C, 0x37, 0x62, 0xD5, 1, 2, 3, 4, 5, 6};
    const Bytes longer = {3, 7, 9, 0x4E, 0x1B, 0x9C, 0x37, 0x62, 0xD5, 1, 2, 3, 4, 5, 6, 7};
    for (const Bytes *a : {&other, &longer, &answer})
        ASSERT_TRUE(RADIOSIM_Queue(SIM_CYRF6936, a->data(), (unsigned)a->size()));
    bus.clear();
    packets(2 + 6 + 1); // the windows after the second bind packet and two more
    for (size_t i = 0; i < 2; i++) EXPECT_EQ(bytes(i), bind) << i;
    const Bytes confirm = {5, 7, 9, 0x4E, 0x1B, 0x9C, 0x37, 0x62, 0xD5, 1, 2, 3, 4, 5, 6};
    for (size_t i = 2; i < 8; i++) {
        EXPECT_EQ(bytes(i), confirm) << i;
        EXPECT_EQ(bus.packets[i].channel, 84) << i;
    }
    EXPECT_EQ(bus.packets[8].bytes[0], 0xAA);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
}

} // namespace
