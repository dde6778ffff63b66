// DSM2 and DSMX through the radio: bind packet, channel words and slot
// maps, hop lists, link codes, binding with failsafe values, and telemetry
// packets of every kind read back through the telemetry module.
#include <cstring>
#include <set>
#include <string>

#include "platform/emulator.h"
#include "protocol/packet_fixture.h"

namespace {

constexpr unsigned P_DSM2 = 5;
// Four different bytes, so a swapped or dropped one shows in every expected value built from them.
constexpr uint32_t FIXED_ID = 0x12345678;
// The hop lists of the chip model's manufacturer bytes 4E 1B 9C 37 and of
// the fixed id above.
const std::vector<uint8_t> CHIP_HOPS = {69, 65, 9,  11, 17, 61, 33, 63, 39, 29, 37, 67,
                                        57, 21, 13, 7,  15, 35, 25, 71, 49, 55, 51};
// Both lists hold 23 different channels. They have none in common: this one is all even, the
// chip's all odd, so a hop test cannot pass with the wrong id.
const std::vector<uint8_t> FIXED_HOPS = {66, 16, 40, 54, 52, 8,  4,  48, 44, 46, 68, 38,
                                         20, 42, 70, 6,  62, 56, 24, 28, 26, 22, 72};

// Tests fill in Model first and call start() afterwards, then let packets() or run_ms() drive the
// radio. Sent frames are read from bus.packets, telemetry from the Telemetry values that queued
// replies leave behind.
class Dsm : public PacketTest {
protected:
    // Seven channels fit one packet, so a frame is that packet sent twice. Tests of the two-half
    // layout raise the count before start().
    void SetUp() override {
        PacketTest::SetUp();
        Model.num_channels = 7;
    }
    // Bytes 0 and 1 hold the id, then seven slots follow, high byte first: slot 4 is bytes 10 and
    // 11. Packet i must already be in the log, and slot must be 0 to 6.
    uint16_t word(size_t i, unsigned slot) const {
        const SimPacket &p = bus.packets[i];
        return (uint16_t)(p.bytes[2 + 2 * slot] << 8 | p.bytes[3 + 2 * slot]);
    }
    // A telemetry packet for the next receive windows.
    void reply(Bytes p, unsigned len = 16) {
        // The buffer is zero-filled to at least 16 bytes while the queued length stays len, so a
        // test can announce a short or empty packet. Words a test leaves out read as 0.
        p.resize(len < 16 ? 16 : len);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(RADIOSIM_Queue(SIM_CYRF6936, p.data(), len));
    }
    // Returns a std::string so that the text outlives the local buffer.
    std::string text(unsigned n) {
        char buf[40];
        return TELEMETRY_GetValueStr(buf, sizeof(buf), n);
    }
    // Calls start() itself, so other options, such as the flight log filter, have to be set before
    // it. Called in mid-test, it starts the protocol anew.
    void telemetry_on() {
        Model.fixed_id = FIXED_ID;
        Model.proto_opts[0] = 1;
        start(P_DSMX);
    }
};

TEST_F(Dsm, TheBindPacketCarriesTheInvertedIdCountAndSums) {
    struct Case {
        uint32_t fixed_id;
        unsigned protocol;
        uint8_t channels;
        // Bytes 8-9 are 0x170 plus the sum of bytes 0-7; bytes 14-15 carry that sum on over bytes
        // 8-13. For the fixed id, ED + CB + A9 + 87 is 744, twice that plus 368 is 1856 = 0x0740.
        // With seven DSMX channels, 07 + 40 + 01 + 07 + A2 + 00 adds 241 and gives 2097 = 0x0831.
        // A change to any byte therefore needs new sums as well.
        Bytes expected;
    } cases[] = {
        // The chip's manufacturer bytes 4E 1B 9C 37: crc 0xB1E4.
        {0,
         P_DSMX,
         7,
         {0xB1, 0xE4, 0x63, 0xC8, 0xB1, 0xE4, 0x63, 0xC8, 0x06, 0xF0, 0x01, 7, 0xA2, 0, 0x08,
          0x90}},
        {FIXED_ID,
         P_DSMX,
         7,
         {0xED, 0xCB, 0xA9, 0x87, 0xED, 0xCB, 0xA9, 0x87, 0x07, 0x40, 0x01, 7, 0xA2, 0, 0x08,
          0x31}},
        {FIXED_ID,
         P_DSMX,
         9,
         {0xED, 0xCB, 0xA9, 0x87, 0xED, 0xCB, 0xA9, 0x87, 0x07, 0x40, 0x01, 9, 0xB2, 0, 0x08,
          0x43}},
        {FIXED_ID,
         P_DSM2,
         7,
         {0xED, 0xCB, 0xA9, 0x87, 0xED, 0xCB, 0xA9, 0x87, 0x07, 0x40, 0x01, 7, 0x01, 0, 0x07,
          0x90}},
        {FIXED_ID,
         P_DSM2,
         12,
         {0xED, 0xCB, 0xA9, 0x87, 0xED, 0xCB, 0xA9, 0x87, 0x07, 0x40, 0x01, 12, 0x02, 0, 0x07,
          0x96}},
    };
    for (const Case &c : cases) {
        Model.fixed_id = c.fixed_id;
        Model.num_channels = c.channels;
        start(c.protocol);
        // Cleared after start(), so that index 0 is the first packet sent after the bind request.
        bus.clear();
        PROTOCOL_Bind();
        packets(1);
        EXPECT_EQ(bytes(0), c.expected) << c.fixed_id << " " << c.protocol << " " << +c.channels;
        // The same channel for both protocols and both ids. It is not in FIXED_HOPS, so with the
        // fixed id the bind packet is clearly off the hop list.
        EXPECT_EQ(bus.packets[0].channel, 13);
    }
}

TEST_F(Dsm, DsmxHopsOverTheIdsListTwoChannelsAFrame) {
    for (uint32_t fixed_id : {0u, FIXED_ID}) {
        const std::vector<uint8_t> &hops = fixed_id ? FIXED_HOPS : CHIP_HOPS;
        Model.fixed_id = fixed_id;
        bus.clear();
        start(P_DSMX);
        packets(30);
        // The list length is odd and a frame takes two entries, so the wrap falls inside a frame:
        // packet 22 uses hops[22] and its repeat, packet 23, uses hops[0]. Thirty packets are
        // enough to pass that point.
        for (size_t i = 0; i < 30; i++) EXPECT_EQ(bus.packets[i].channel, hops[i % 23]) << i;
        // Each frame's packet goes out twice, on two channels.
        EXPECT_EQ(bytes(0), bytes(1));
    }
}

TEST_F(Dsm, Dsm2PicksTwoDifferentQuietChannels) {
    bus.attach(false); // the echo bus: every channel equally quiet
    start(P_DSM2);
    packets(6);
    // The channels the choice may come from. Which two are picked is left open; the test asks only
    // that they differ and belong to this set.
    const std::set<uint8_t> quiet = {4, 9, 14, 19, 24, 29, 34, 39, 44, 49};
    uint8_t a = bus.packets[0].channel, b = bus.packets[1].channel;
    EXPECT_NE(a, b);
    EXPECT_TRUE(quiet.count(a) && quiet.count(b)) << +a << " " << +b;
    // The pair stays fixed: even packets go out on the first channel, odd ones on the second.
    for (size_t i = 2; i < 6; i++) EXPECT_EQ(bus.packets[i].channel, i % 2 ? b : a);
}

TEST_F(Dsm, LinkCodesFollowTheChannelsPnRow) {
    // The sop column comes from the first three id bytes: 18 + 52 + 86 + 2 = 158, and 158 & 7 = 6.
    // The data column is 7 minus that.
    Model.fixed_id = FIXED_ID; // sop column (0x12 + 0x34 + 0x56 + 2) & 7 = 6, data column 1
    start(P_DSMX);
    run_ms(15); // set up for the first channel, 66: row (66 - 2) mod 5 = 4
    EXPECT_EQ(writes(0x00), (Bytes{66}));
    EXPECT_EQ(writes(0x22), (Bytes{0x58, 0xB5, 0xB3, 0xDD, 0x0E, 0x28, 0xF1, 0xB0}));
    EXPECT_EQ(writes(0x23), (Bytes{0xDC, 0x68, 0x08, 0x99, 0x97, 0xAE, 0xAF, 0x8C, 0xC3, 0x0E, 0x01,
                                   0x16, 0x0E, 0x32, 0x06, 0xBA}));
    EXPECT_EQ(writes(0x15), (Bytes{0xCB})); // the seed 0xEDCB, low byte first
    EXPECT_EQ(writes(0x16), (Bytes{0xED}));
    // The two sends of a frame use complementary seeds: 0xEDCB inverted is 0x1234, which is the
    // first half of the fixed id itself.
    run_ms(10); // the second channel, 16, with the inverted seed
    EXPECT_EQ(writes(0x00), (Bytes{16}));
    EXPECT_EQ(writes(0x15), (Bytes{0x34}));
    EXPECT_EQ(writes(0x16), (Bytes{0x12}));
}

TEST_F(Dsm, OrangeRxTakesItsOwnCodeAfterTheLastColumnOfRowThree) {
    // Id 00 00 06 00: sop column (0 + 0 + 6 + 2) & 7 = 0, data column 7; its
    // second hop channel, 30, is of row 3.
    Model.fixed_id = 0x600;
    // Both settings run with the same id, so any difference in the codes comes from proto_opts[1]
    // alone.
    for (int16_t orange : {int16_t(0), int16_t(1)}) {
        Model.proto_opts[1] = orange;
        bus.clear();
        start(P_DSMX);
        // Long enough to reach the setup of the second channel; after 15 ms the radio would still
        // be on the first.
        run_ms(25);
        EXPECT_EQ(writes(0x00), (Bytes{30}));
        Bytes code = writes(0x23);
        ASSERT_EQ(code.size(), 16u);
        // The first eight bytes are the same with either setting; only the second half depends on
        // the option.
        EXPECT_EQ(Bytes(code.begin(), code.begin() + 8),
                  (Bytes{0x35, 0xD1, 0xFC, 0x97, 0x23, 0xD4, 0xC9, 0x88}));
        // The OrangeRx half is the same run of bytes shifted by one: it starts with 0x88, which
        // also ends the first half, and so stops before 0x93.
        EXPECT_EQ(Bytes(code.begin() + 8, code.end()),
                  orange ? (Bytes{0x88, 0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40})
                         : (Bytes{0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40, 0x93}));
    }
}

TEST_F(Dsm, ChannelWordsScaleToTheResolutionAndClamp) {
    struct Case {
        int32_t value;
        // The values fit centre + value * centre / 15000, cut toward zero: 10000 gives 1024 + 682
        // = 1706 and -10000 gives 1024 - 682 = 342, or 512 + 341 = 853 and 512 - 341 = 171 for
        // DSM2. The ends are clamped to 1 and to 2047 or 1023, so -15000 does not become 0 and
        // 15000 does not overflow into the index bits.
        uint16_t dsmx, dsm2;
    } cases[] = {
        {-15000, 1, 1},     {-10000, 342, 171},  {0, 1024, 512},
        {10000, 1706, 853}, {15000, 2047, 1023}, {20000, 2047, 1023},
    };
    Model.fixed_id = FIXED_ID;
    for (unsigned protocol : {P_DSMX, P_DSM2}) {
        for (const Case &c : cases) {
            Channels[0] = c.value; // slot 4 of the seven-channel map
            bus.clear();
            start(protocol);
            packets(1);
            uint16_t w = word(0, 4);
            // A word is the channel index above an 11-bit DSMX or 10-bit DSM2 value. Slot 4
            // carries index 0, so everything above the value must be 0.
            unsigned shift = protocol == P_DSMX ? 11 : 10;
            EXPECT_EQ(w >> shift, 0u) << c.value;
            EXPECT_EQ(w & ((1u << shift) - 1), protocol == P_DSMX ? c.dsmx : c.dsm2) << c.value;
        }
    }
}

TEST_F(Dsm, IdBytesOfDsm2AreTheInverseOfDsmx) {
    Model.fixed_id = FIXED_ID;
    start(P_DSMX);
    packets(1);
    // The header is the low half of the id, 56 78; DSM2 sends it inverted, as A9 87.
    EXPECT_EQ(bus.packets[0].bytes[0], 0x56);
    EXPECT_EQ(bus.packets[0].bytes[1], 0x78);
    bus.clear();
    start(P_DSM2);
    packets(1);
    EXPECT_EQ(bus.packets[0].bytes[0], 0xA9);
    EXPECT_EQ(bus.packets[0].bytes[1], 0x87);
}

TEST_F(Dsm, SlotMapsByChannelCountAndSpeed) {
    struct Case {
        uint8_t channels;
        // With nine channels, high speed puts indexes 1, 5, 2 and 3 into both halves, so they are
        // refreshed twice a frame. With twelve, indexes 0 to 11 fill the slots once each and
        // nothing repeats.
        int16_t high_speed;
        std::vector<uint8_t> slots; // index per slot of both halves, 0xFF empty
    } cases[] = {
        // Six channels: one packet a frame, slot 6 still carries channel 7.
        {6, 0, {1, 5, 2, 3, 0, 4, 6}},
        {7, 0, {1, 5, 2, 3, 0, 4, 6}},
        // Nine channels: the slots of channels 10 and 12 are empty.
        {9, 0, {1, 5, 2, 4, 6, 0xFF, 0xFF, 0, 7, 3, 8, 0xFF, 0xFF, 0xFF}},
        {9, 1, {1, 5, 2, 3, 4, 6, 8, 1, 5, 2, 3, 0, 7, 0xFF}},
        {12, 1, {1, 5, 2, 4, 6, 10, 0xFF, 0, 7, 3, 8, 9, 11, 0xFF}},
    };
    Model.fixed_id = FIXED_ID;
    for (const Case &c : cases) {
        Model.num_channels = c.channels;
        Model.proto_opts[2] = c.high_speed;
        bus.clear();
        start(P_DSMX);
        // Each half goes out twice, so a 14-slot map needs four packets, and the second half is
        // first seen in packet 2.
        packets(c.slots.size() > 7 ? 4 : 2);
        std::vector<uint8_t> slots;
        for (size_t half = 0; half * 7 < c.slots.size(); half++)
            for (unsigned s = 0; s < 7; s++) {
                uint16_t w = word(half * 2, s);
                // The index sits in bits 11 to 14. An empty slot is all ones and has to be tested
                // first, or it would read as index 15.
                slots.push_back(w == 0xFFFF ? 0xFF : (w >> 11) & 0x0F);
                if (half == 1 && s == 0 && w != 0xFFFF) {
                    // Bit 15 of the first slot marks the second half; the index mask above leaves
                    // it out.
                    EXPECT_TRUE(w & 0x8000);
                }
            }
        EXPECT_EQ(slots, c.slots) << +c.channels << " " << c.high_speed;
    }
}

TEST_F(Dsm, FramesLast22MsOrTwo11MsHalves) {
    struct Case {
        uint8_t channels;
        int16_t telemetry;
        unsigned frame_ms;
    } cases[] = {{7, 0, 22}, {7, 1, 22}, {10, 0, 11}, {10, 1, 11}};
    Model.fixed_id = FIXED_ID;
    for (const Case &c : cases) {
        Model.num_channels = c.channels;
        Model.proto_opts[0] = c.telemetry;
        bus.clear();
        start(P_DSMX);
        // The start-up delay passes before the baseline is taken, so only the steady rate is
        // counted.
        packets(2);
        size_t first = bus.packets.size();
        // Ten periods at two packets each: 220 ms for seven channels, 110 ms for ten.
        run_ms(c.frame_ms * 10);
        // Two packets a frame (or half frame), give or take the one in flight.
        EXPECT_NEAR((double)(bus.packets.size() - first), 20.0, 1.0) << +c.channels;
    }
}

TEST_F(Dsm, BindingSendsFailsafeValuesUntilASticksMoves) {
    Model.fixed_id = FIXED_ID;
    Model.limits[0].flags = CH_FAILSAFE_EN;
    Model.limits[0].failsafe = -50;
    // Live value and failsafe differ, 1706 against 683 as channel words, so the slot shows which
    // one is being sent.
    Channels[0] = 10000;
    start(P_DSMX);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    PROTOCOL_Bind();
    EXPECT_NE(PROTOCOL_Binding(), 0);
    // Packet 0 after the request is the bind packet, which has no channel words; packet 1 is the
    // first with data.
    packets(3);
    // Channel 1 (index 0) sits in slot 4: -50 % is 1024 - 341.
    EXPECT_EQ(word(1, 4), 683);
    run_ms(3000); // the bind time is over, the dialog stays
    EXPECT_EQ(PROTOCOL_Binding(), 1);
    EMU_HostKey(true, "e", 'e', false); // 20 % and 20 %: past the threshold
    EMU_HostKey(false, "e", 'e', false);
    EMU_HostKey(true, "r", 'r', false);
    EMU_HostKey(false, "r", 'r', false);
    // The stick change is noticed only while the protocol runs, so some packets must pass before
    // the binding state is checked.
    packets(2);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    bus.clear();
    packets(1);
    EXPECT_EQ(word(0, 4), 1706); // the live value once bound
}

// ---- Telemetry ----

TEST_F(Dsm, TelemetryAnswersFollowTheOption) {
    Model.fixed_id = FIXED_ID;
    start(P_DSMX);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 0);
    EXPECT_EQ(PROTOCOL_GetTelemetryType(), TELEM_DSM);
    // Queued while telemetry is off and left in the queue; the same reply is picked up after
    // telemetry_on() below.
    reply({0x7E, 0, 0x0B, 0xB8});
    packets(6);
    EXPECT_EQ(RADIOSIM_Queued(SIM_CYRF6936), 1u); // no window without telemetry
    telemetry_on();
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 1);
    packets(3);
    EXPECT_EQ(RADIOSIM_Queued(SIM_CYRF6936), 0u);
    // 0x0BB8 is 3000 µs a turn, and 60000000 / 3000 = 20000 rpm.
    EXPECT_EQ(Telemetry.value[9], 20000);
}

TEST_F(Dsm, EachSimpleKindStoresItsWords) {
    struct Case {
        uint8_t kind;
        // The words of a packet go to consecutive values: kind 0x12 with first 21 and count 2
        // fills 21 and 22. Kinds 0x7F and 0xFF share the same targets.
        unsigned first, count;
        bool little_endian;
    } cases[] = {
        {0x03, 11, 1, false}, {0x11, 20, 1, false}, {0x12, 21, 2, false},
        {0x14, 23, 7, false}, {0x18, 37, 3, true},  {0x34, 40, 3, true},
        {0x40, 43, 7, false}, {0x7F, 1, 7, false},  {0xFF, 1, 7, false},
    };
    telemetry_on();
    for (const Case &c : cases) {
        Telemetry = {};
        // Set after the wipe, so that the wipe cannot undo it. The wipe itself keeps values and
        // update marks of one row out of the next.
        TELEMETRY_SetType(TELEM_DSM);
        Bytes p = {c.kind, 0};
        for (unsigned k = 0; k < 7; k++) {
            uint16_t w = k == 1 ? 0xFFFF : (uint16_t)(k + 1); // the second word: no value
            p.push_back(c.little_endian ? (uint8_t)w : (uint8_t)(w >> 8));
            p.push_back(c.little_endian ? (uint8_t)(w >> 8) : (uint8_t)w);
        }
        reply(p);
        packets(3);
        for (unsigned k = 0; k < c.count; k++) {
            // A word of 0xFFFF is still stored as it came; only the missing update mark tells that
            // it is no reading.
            EXPECT_EQ(Telemetry.value[c.first + k], k == 1 ? 0xFFFF : (int32_t)k + 1)
                << std::hex << +c.kind << " word " << k;
            EXPECT_EQ(updated(c.first + k), k != 1) << std::hex << +c.kind << " word " << k;
        }
    }
}

TEST_F(Dsm, RpmVoltsAndTemperature) {
    telemetry_on();
    // 0x0258 is 600 hundredths of a volt, and 212 F is (212 - 32) * 5 / 9 = 100 C.
    reply({0x7E, 0, 0x0B, 0xB8, 0x02, 0x58, 0x00, 0xD4}); // 3000 -> 20000 rpm, 6.00 V, 212 F
    packets(3);
    EXPECT_EQ(text(9), "20000");
    EXPECT_EQ(text(8), "6.00V");
    EXPECT_EQ(Telemetry.value[10], 100);
    reply({0xFE, 0, 0x00, 0xC7, 0, 0, 0x7F, 0xFF}); // below 200: no rpm; no temperature
    packets(3);
    EXPECT_EQ(Telemetry.value[9], 0);
    EXPECT_EQ(Telemetry.value[10], 0);
    // Here the replaced readings do count as updated, unlike the 0xFFFF words of the simple kinds.
    EXPECT_TRUE(updated(9) && updated(8) && updated(10));
}

TEST_F(Dsm, PowerBoxJetCatAndEsc) {
    telemetry_on();
    reply({0x0A, 0, 0x02, 0x0D, 0x01, 0xF4, 0, 100, 0, 200, 0, 0, 0, 0, 0, 0x05});
    reply({0x15, 0, 7, 0x42, 0x40, 0x12, 0x34, 0x12, 0x56, 0x34, 0, 0, 0x50, 0x06, 0, 9});
    reply({0x20, 0, 0x01, 0x00, 0x04, 0xB0, 0x00, 0x64, 0x03, 0xE8, 0x00, 0x32, 25, 10, 20, 30});
    // Three packets for each queued reply, the allowance the other telemetry tests use too.
    packets(9);
    EXPECT_EQ(Telemetry.value[12], 525);
    EXPECT_EQ(Telemetry.value[13], 500);
    EXPECT_EQ(Telemetry.value[14], 100);
    EXPECT_EQ(Telemetry.value[16], 1);
    EXPECT_EQ(Telemetry.value[17], 0);
    // The byte 0x42 read as decimal digits, not as 66.
    EXPECT_EQ(Telemetry.value[18], 4);
    EXPECT_EQ(text(16), "On");
    EXPECT_EQ(text(17), "Off");
    EXPECT_EQ(Telemetry.value[30], 7);
    EXPECT_EQ(Telemetry.value[31], 42);
    EXPECT_EQ(Telemetry.value[32], 1240); // little-endian 0x1240 as decimal digits
    EXPECT_EQ(Telemetry.value[33], 1234); // 0x1234
    EXPECT_EQ(Telemetry.value[34], 456);  // 0x3456 within 0xFFF
    EXPECT_EQ(Telemetry.value[35], 650);  // 0x0650
    EXPECT_EQ(Telemetry.value[36], 9);
    EXPECT_EQ(Telemetry.value[56], 2560);
    EXPECT_EQ(Telemetry.value[52], 1200);
    EXPECT_EQ(Telemetry.value[54], 100);
    EXPECT_EQ(Telemetry.value[50], 1000);
    EXPECT_EQ(Telemetry.value[55], 50);
    EXPECT_EQ(Telemetry.value[51], 25);
    EXPECT_EQ(Telemetry.value[53], 50);
    EXPECT_EQ(Telemetry.value[57], 100);
    EXPECT_EQ(Telemetry.value[58], 150);
    for (unsigned n : {12u, 19u, 30u, 36u, 50u, 58u}) EXPECT_TRUE(updated(n)) << n;
}

TEST_F(Dsm, GpsPositionSpeedAndTime) {
    telemetry_on();
    // Speed 12.3 knots, 12:34:56, 9 satellites, altitude high byte 0x01.
    reply({0x17, 0, 0x23, 0x01, 0, 0x56, 0x34, 0x12, 0x09, 0x01});
    // Altitude 0x0123 (low word 0x2345), 47 degrees 11.0500 minutes north,
    // 108 degrees 30.0000 minutes west (8 + 100), heading 123.4 degrees.
    reply(
        {0x16, 0, 0x45, 0x23, 0x00, 0x05, 0x11, 0x47, 0x00, 0x00, 0x30, 0x08, 0x34, 0x12, 0, 0x05});
    packets(6);
    EXPECT_EQ(Telemetry.velocity, 123 * 1389 / 27);
    EXPECT_EQ(Telemetry.time, 56u | 34u << 6 | 12u << 12);
    EXPECT_EQ(Telemetry.satellites, 9);
    EXPECT_EQ(Telemetry.altitude, 1234500);
    EXPECT_EQ(Telemetry.latitude, 47 * 3600000 + 110500 * 6);
    EXPECT_EQ(Telemetry.longitude, -(108 * 3600000 + 300000 * 6));
    EXPECT_EQ(Telemetry.heading, 1234);
    for (unsigned n : {TELEM_GPS_LAT, TELEM_GPS_LONG, TELEM_GPS_ALT, TELEM_GPS_SPEED,
                       TELEM_GPS_TIME, TELEM_GPS_HEADING, TELEM_GPS_SATCOUNT})
        EXPECT_TRUE(updated(n)) << n;
}

TEST_F(Dsm, NonDecimalDigitsStayInTheirFields) {
    telemetry_on();
    reply({0x17, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0x99});
    reply({0x16, 0, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03});
    packets(6);
    uint32_t t = Telemetry.time;
    EXPECT_EQ(t >> 17, 0u); // nothing spills into the date
    EXPECT_EQ(t & 0x3F, 165u & 0x3F);
    // An altitude high byte with its top bit set: positive all the same.
    EXPECT_EQ(Telemetry.altitude, 99000000);
}

TEST_F(Dsm, ShortOrOverlongPacketsAreNeverReadPastTheBuffer) {
    telemetry_on();
    reply({0x14, 0, 0, 1, 0, 2}, 6);        // needs all seven words: dropped
    reply({0x03, 0, 0x01, 0x2C}, 4);        // one word is enough
    reply({0x40, 0, 0, 5, 0, 6, 0, 7}, 40); // longer than any packet: the first 16 bytes
    reply({0x7E}, 0);
    packets(15);
    EXPECT_EQ(Telemetry.value[23], 0);
    EXPECT_FALSE(updated(23));
    EXPECT_EQ(Telemetry.value[11], 300);
    EXPECT_EQ(Telemetry.value[43], 5);
    EXPECT_EQ(Telemetry.value[45], 7);
    EXPECT_EQ(RADIOSIM_Queued(SIM_CYRF6936), 0u);
}

TEST_F(Dsm, TheFlightLogFilterDropsImplausiblePackets) {
    Model.proto_opts[3] = 1;
    telemetry_on();
    auto flog = [](uint16_t fade, uint16_t loss, uint16_t holds) {
        return Bytes{0x7F,
                     0,
                     0,
                     (uint8_t)fade,
                     0xFF,
                     0xFF,
                     0,
                     0,
                     0,
                     0,
                     (uint8_t)(loss >> 8),
                     (uint8_t)loss,
                     (uint8_t)(holds >> 8),
                     (uint8_t)holds,
                     0,
                     50};
    };
    reply(flog(10, 2, 1));
    reply(flog(200, 2, 16)); // holds above 15
    reply(flog(10, 600, 1)); // loss jumps by more than 510, holds unchanged
    reply(flog(11, 600, 2)); // holds went up: taken
    packets(12);
    EXPECT_EQ(Telemetry.value[1], 11);
    EXPECT_EQ(Telemetry.value[5], 600);
    EXPECT_EQ(Telemetry.value[6], 2);
}

} // namespace
