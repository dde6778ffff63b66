// Flysky through the chip model: the id and its hop channels, bind then
// data packets, the slot quirk, and each WLToys extension's bytes.
#include "protocol/a7105_fixture.h"

namespace {

// 0xA5 has 0xA in bits 4-7, so 0x70 comes off: 0x35, row 2 of the channel
// table, shift 3, odd (stored back to front).
constexpr uint32_t FIXED_ID = 0xA5, USED_ID = 0x35;
// The shift is subtracted, so the row's entries 10 and 160 appear here as 7 and 157.
constexpr uint8_t HOPS[16] = {147, 67, 127, 47, 137, 57, 107, 27, 97, 17, 157, 77, 87, 7, 117, 37};

class Flysky : public A7105Protocol {
protected:
    // Fills in the model before start(), so packet 0 already uses the id and the extension. With a
    // fixed id no bind packets come first and packet 0 is data. Extension 0 is the plain format.
    void start_with(int extension) {
        Model.fixed_id = FIXED_ID;
        Model.proto_opts[0] = (int16_t)extension;
        start(P_FLYSKY);
    }
    // The eight channel slots of a packet.
    static std::vector<uint16_t> slots(const Bytes &b) {
        std::vector<uint16_t> v;
        // Slots are two bytes each, low byte first, after the type byte and the four id bytes:
        // slot 0 is bytes 5 and 6, slot 7 is bytes 19 and 20, the end of the packet.
        for (size_t i = 0; i < 8; i++) v.push_back(le16(b, 5 + 2 * i));
        return v;
    }
};

TEST_F(Flysky, AFixedIdHopsOverItsSixteenChannels) {
    start_with(0);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    EXPECT_EQ(PROTOCOL_CurrentID(), USED_ID);
    // One packet more than the list is long, so that packet 16 shows the wrap back to HOPS[0].
    packets(17);
    for (size_t i = 0; i < 17; i++) {
        EXPECT_EQ(bus.packets[i].channel, HOPS[i % 16]) << i;
        EXPECT_EQ(bus.packets[i].len, 21u);
        EXPECT_EQ(bytes(i).at(0), 0x55);
    }
    Bytes first = bytes(0);
    EXPECT_EQ(Bytes(first.begin() + 1, first.begin() + 5), (Bytes{0x35, 0, 0, 0}));
}

TEST_F(Flysky, WithoutFixedIdThreeBindPacketsComeFirstOnChannelOne) {
    start(P_FLYSKY);
    EXPECT_NE(PROTOCOL_Binding(), 0);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
    packets(4);
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(bytes(i).at(0), 0xAA) << i;
        EXPECT_EQ(bus.packets[i].channel, 1) << i;
    }
    EXPECT_EQ(bytes(3).at(0), 0x55);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    uint32_t id = PROTOCOL_CurrentID();
    EXPECT_NE(id, 0u);
    EXPECT_LT(id, 999999u);
    // An upper nibble of 0xA or more has 0x70 taken off, as 0xA5 becomes 0x35, so a generated id
    // must come out below 0xA0 there too.
    EXPECT_LT(id & 0xF0, 0xA0u);
    EXPECT_EQ(bytes(0).at(1), (uint8_t)id);
    EXPECT_EQ(bytes(0).at(2), (uint8_t)(id >> 8));
}

TEST_F(Flysky, ABindRequestSendsBindPacketsWithTheFixedId) {
    start_with(0);
    packets(2);
    PROTOCOL_Bind();
    packets(3);
    EXPECT_EQ(bytes(2).at(0), 0xAA);
    EXPECT_EQ(bytes(2).at(1), USED_ID);
}

TEST_F(Flysky, ChannelsScaleAndTheSlotPastTheModelsChannelsIsStillSent) {
    Model.num_channels = 6;
    Channels[0] = -10000;
    Channels[1] = 10000;
    Channels[3] = -40000; // below the scale's zero
    Channels[6] = 5000;
    Channels[7] = 10000;
    start_with(0);
    packets(1);
    // The scale is 497 steps per 10000 around 1497: 5000 gives 1745 (1745.5 cut), and -40000 would
    // give -491, held at 0. With six channels, slot 6 still carries Channels[6], while slot 7 is 0
    // although Channels[7] is at full.
    EXPECT_EQ(slots(last()), (std::vector<uint16_t>{1000, 1994, 1497, 0, 1497, 1497, 1745, 0}));
}

TEST_F(Flysky, ExtensionsChangeTheirBytes) {
    Model.num_channels = 12;
    for (unsigned ch = 4; ch < 12; ch++) Channels[ch] = 10000;
    // Pairs of byte index and expected value, for one extension. Extension 1 adds bits to the high
    // bytes, so 0x05 becomes 0xC5 and 0x35; extensions 2 and 3 replace the upper slots.
    struct Case {
        int extension;
        std::vector<std::pair<size_t, uint8_t>> bytes;
    } cases[] = {
        // Bytes 10 and 12 are the high bytes of slots 2 and 3 (1497: 0x05).
        {1, {{10, 0xC5}, {12, 0x35}}},
        {2,
         {{13, 0x83},
          {14, 0x40 | 0x80 | 0x10 | 0x01 | 0x20 | 0x08 | 0x04 | 0x02},
          {15, 0x10},
          {16, 0x10},
          {17, 0xAA},
          {18, 0xAA},
          {19, 0x60},
          {20, 0x02}}},
        {3, {{13, 0}, {14, 0xC0}, {15, 0x27}, {16, 0x03}, {17, 0x14}, {18, 2}, {19, 0}, {20, 0}}},
    };
    for (const Case &c : cases) {
        bus.clear();
        start_with(c.extension);
        packets(1);
        Bytes b = last();
        for (auto [at, value] : c.bytes) EXPECT_EQ(b[at], value) << c.extension << " byte " << at;
    }
}

TEST_F(Flysky, V912CountsItsSequenceInBytes17And18) {
    start_with(3);
    packets(11);
    // The sequence is ten packets long, so the eleventh must match the first in both bytes.
    const uint8_t seq17[11] = {0x14, 0x31, 0x40, 0x49, 0x49, 0x49, 0x49, 0x49, 0x49, 0x49, 0x14};
    for (size_t i = 0; i < 11; i++) {
        EXPECT_EQ(bytes(i).at(17), seq17[i]) << i;
        EXPECT_EQ(bytes(i).at(18), i % 10 == 0 ? 2 : 0) << i;
        EXPECT_EQ(bytes(i).at(12) & 0x20, 0x20);
    }
}

TEST_F(Flysky, Cx20ReversesThrottleMarksTheHopAndSendsSlower) {
    Channels[2] = 10000;
    start_with(4);
    // 2.4 + 24 x 3.984 = 98.016 ms, so the 25th packet fits into 100 ms and the 26th, at 102 ms,
    // does not.
    run_ms(100); // the first after 2.4 ms, then one every 3.984 ms
    EXPECT_EQ(bus.packets.size(), 25u);
    EXPECT_EQ(le16(bytes(0), 9), 3000 - 1994);
    // The upper nibble is the hop index: 0x0A, 0x1A, 0x2A.
    for (size_t i = 0; i < 3; i++) EXPECT_EQ(bytes(i).at(20), i * 16 + 10) << i;
    // Row 2, shift 3: 10 becomes 65 and 160 becomes 55 before the shift.
    EXPECT_EQ(bus.packets[0].channel, 147);
    EXPECT_EQ(writes_of(0x1F).front(), (Bytes{0x1F, 0x1F}));
}

TEST_F(Flysky, APowerOrTuneChangeIsAppliedAtTheNextDataPacket) {
    start_with(0);
    packets(1);
    // Marks where the log stands, so the register writes made at start don't count below. Two
    // packets follow the change, yet one write per register is expected: the values go out on a
    // change, not with each packet.
    size_t from = bus.frames[SIM_A7105].size();
    Model.tx_power = (TxPower)3;
    Model.proto_opts[1] = 100;
    packets(2);
    EXPECT_EQ(writes_of(0x28, from), (std::vector<Bytes>{{0x28, 0x04}}));
    EXPECT_EQ(writes_of(0x13, from), (std::vector<Bytes>{{0x13, 0xCC}}));
}

} // namespace
