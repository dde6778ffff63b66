// Corona through the radio: the three formats' rhythms, V2's and FDV3's id
// packets, binding counts and the data packet's pulse widths.
#include "protocol/cc2500_fixture.h"

namespace {

constexpr unsigned P_CORONA = 19;
// The values are stored directly in Model.proto_opts[0], so their order is part of the test.
enum { FORMAT_V1, FORMAT_V2, FORMAT_FDV3 };

class Corona : public Cc2500Test {
protected:
    // The format is set before the protocol starts, and the recorder is cleared first so that
    // packet 0 is the first one sent in that format.
    void start_format(int format) {
        Model.proto_opts[0] = (int16_t)format;
        bus.clear();
        start(P_CORONA);
    }
    std::vector<unsigned> lengths(size_t from, size_t n) const {
        std::vector<unsigned> v;
        // at() throws when too few packets were recorded, instead of reading past the end.
        for (size_t i = from; i < from + n; i++) v.push_back(bus.packets.at(i).len);
        return v;
    }
};

TEST_F(Corona, EachFormatKeepsItsCycle) {
    struct Case {
        int format;
        unsigned cycle_us, packets_per_cycle;
    } cases[] = {{FORMAT_V1, 4991 + 4991 + 12520, 3},
                 {FORMAT_V2, 4248 + 4345 + 13468, 3},
                 {FORMAT_FDV3, 4000 + 4000 + 6000 + 8000, 4}};
    for (const Case &c : cases) {
        start_format(c.format);
        // V2's 400 id packets do not follow the three-packet cycle and would spoil the count.
        if (c.format == FORMAT_V2) packets(400); // the id packets first
        packets(1);
        size_t n = bus.packets.size();
        // Ten cycles are cut to whole milliseconds: V1 takes 22502 us, so 225 ms run and 30
        // packets are due. The tolerance of one covers the cut and the cycle's uneven gaps.
        run_ms(c.cycle_us * 10 / 1000);
        EXPECT_NEAR((double)(bus.packets.size() - n), 10.0 * c.packets_per_cycle, 1) << c.format;
    }
}

// Length tells the kinds apart: id packets have 5 bytes and data packets 14. V1 sends no id packet
// at all.
TEST_F(Corona, V2AnnouncesItsIdFirstAndFdv3AfterEachCycle) {
    start_format(FORMAT_V2);
    packets(402);
    EXPECT_EQ(lengths(0, 402), [] {
        std::vector<unsigned> v(400, 5u);
        v.push_back(14);
        v.push_back(14);
        return v;
    }());
    start_format(FORMAT_FDV3);
    packets(8);
    EXPECT_EQ(lengths(0, 8), (std::vector<unsigned>{14, 14, 14, 5, 14, 14, 14, 5}));
    start_format(FORMAT_V1);
    packets(6);
    EXPECT_EQ(lengths(0, 6), (std::vector<unsigned>{14, 14, 14, 14, 14, 14}));
}

TEST_F(Corona, DataPacketsCarryPulseWidths) {
    Channels[0] = 10000;
    Channels[1] = -10000;
    Channels[2] = 5000;
    start_format(FORMAT_V1);
    packets(3);
    // The width is 1500 plus a twentieth of the channel value, so 5000 gives 1750.
    const unsigned expected[8] = {2000, 1000, 1750, 1500, 1500, 1500, 1500, 1500};
    for (unsigned ch = 0; ch < 8; ch++) {
        // Two channels share one byte for their upper bits, the even one in the low nibble. 2000
        // is 0x7D0 and 1000 is 0x3E8, so bytes 1 and 2 hold 0xD0 and 0xE8, and byte 9 holds 0x37.
        unsigned high = ch % 2 ? byte(0, 9 + ch / 2) >> 4 : byte(0, 9 + ch / 2) & 0x0F;
        EXPECT_EQ(byte(0, 1 + ch) | high << 8, expected[ch]) << ch;
    }
    // The last byte numbers the packet within its cycle.
    for (size_t i = 0; i < 3; i++) EXPECT_EQ(byte(i, 13), i);
    // Three distinct hop channels.
    EXPECT_NE(bus.packets[0].channel, bus.packets[1].channel);
    EXPECT_NE(bus.packets[1].channel, bus.packets[2].channel);
    EXPECT_NE(bus.packets[0].channel, bus.packets[2].channel);
}

TEST_F(Corona, BindingSendsItsCountThenData) {
    struct Case {
        int format;
        size_t count;
    } cases[] = {{FORMAT_V1, 1400}, {FORMAT_V2, 187}, {FORMAT_FDV3, 2000}};
    for (const Case &c : cases) {
        start_format(c.format);
        PROTOCOL_Bind();
        EXPECT_NE(PROTOCOL_Binding(), 0);
        // Packets sent before binding are dropped, so index 0 is the first bind packet.
        bus.clear();
        // The extra packet shows that binding ends exactly at the count, as bind packets alone are
        // 9 bytes long.
        packets(c.count + 1);
        for (size_t i = 0; i < c.count; i++) ASSERT_EQ(bus.packets[i].len, 9u) << i;
        EXPECT_NE(bus.packets[c.count].len, 9u);
        EXPECT_EQ(PROTOCOL_Binding(), 0);
    }
}

} // namespace
