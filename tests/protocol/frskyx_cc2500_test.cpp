// FrskyX through the radio: bind and data packets as the chip receives
// them, channel scaling, hops, failsafe sequences, and the telemetry link
// with S.Port frames injected through the chip model.
#include "protocol/cc2500_fixture.h"

namespace {

// Runs the FrskyX protocol against a simulated CC2500 chip and checks both directions of the radio
// link. For the transmit side a test starts the protocol, lets a number of packets go out and
// reads them back from the bus record by index. For the receive side it learns the transmitter id
// with start_bound(), queues receiver frames through reply() or sport(), lets deliver() run the
// protocol over them and then reads the global Telemetry. The order matters, because queued frames
// must carry the id taken from the first data packet. Model and Channels are the globals through
// which the tests set options and stick positions.
enum { OPT_FAILSAFE, OPT_AD2GAIN, OPT_FREQ_FINE, OPT_FORMAT, OPT_RSSICHAN };
// The first 47 entries are the channels that data packets hop through. The last three (0, 29, 3)
// are never reached by an index modulo 47 and are seen only in the bind packets, which send all 50
// entries.
constexpr uint8_t HOP_DATA[50] = {2,   212, 187, 162, 137, 112, 87,  62,  37,  12,  222, 197, 172,
                                  147, 122, 97,  72,  47,  22,  232, 207, 182, 157, 132, 107, 82,
                                  57,  32,  7,   217, 192, 167, 142, 117, 92,  67,  42,  17,  227,
                                  202, 177, 152, 127, 102, 77,  52,  27,  0,   29,  3};

// CRC-16 with the reflected CCITT polynomial's table, most significant byte
// first, bit by bit here.
uint16_t crc16(const uint8_t *p, size_t n) {
    // Starting from 0 makes each loop pass equal to one table lookup: the index is the next byte
    // xor the top byte of crc, and eight shifts build its table entry. A single byte 0x01 gives
    // 0x1189.
    uint16_t crc = 0;
    for (size_t i = 0; i < n; i++) {
        uint16_t e = (uint8_t)(p[i] ^ (crc >> 8));
        for (int b = 0; b < 8; b++)
            e = (e & 1) ? (uint16_t)((e >> 1) ^ 0x8408) : (uint16_t)(e >> 1);
        crc = (uint16_t)((crc << 8) ^ e);
    }
    return crc;
}

// Holds the receiver's side of the link. GoogleTest builds a new fixture for each test, so tx_id
// and link_seq start at 0 every time.
class FrskyX : public Cc2500Test {
protected:
    // The eight 12-bit channel slots of a data packet.
    std::vector<unsigned> slots(size_t i) const {
        Bytes b = bytes(i);
        std::vector<unsigned> v;
        for (unsigned pair = 0; pair < 4; pair++) {
            // Three bytes from offset 9 on hold two slots, low bits first, and the middle byte is
            // shared: its low nibble tops the first slot, its high nibble is the bottom of the
            // second. Two centred slots of 1024 (0x400) are the bytes 00 04 40.
            const uint8_t *p = &b[9 + pair * 3];
            v.push_back(p[0] | (p[1] & 0x0F) << 8);
            v.push_back(p[1] >> 4 | p[2] << 4);
        }
        return v;
    }
    // Reads the oldest packet on the bus, low byte first. It holds only while that is a data
    // packet, since bind packets carry the id in bytes 3 and 4. at(0) throws if nothing was sent.
    uint16_t id() const {
        return (uint16_t)(bus.packets.at(0).bytes[1] | bus.packets[0].bytes[2] << 8);
    }
    // A receiver's frame: the link sequence, up to six S.Port bytes.
    void reply(uint8_t seq, const Bytes &sport = {}, uint8_t b4 = 0x80 | 40, uint16_t to = 0,
               unsigned len = 17) {
        // The buffer is 64 zeroed bytes so that a test may queue a wrong length without reading
        // past it. The payload must stay within six bytes, as the CRC occupies 13 and 14.
        uint8_t f[64] = {0x0E, (uint8_t)to, (uint8_t)(to >> 8),   0x02,
                         b4,   seq,         (uint8_t)sport.size()};
        std::copy(sport.begin(), sport.end(), f + 7);
        // Covers bytes 3 to 12, including unused payload bytes, which are zero. The id in front of
        // them is outside the CRC.
        uint16_t c = crc16(f + 3, 10);
        f[13] = (uint8_t)(c >> 8);
        f[14] = (uint8_t)c;
        f[15] = 0xB0; // -80 / 2 - 70
        f[16] = 0x80 | 99;
        ASSERT_TRUE(RADIOSIM_Queue(SIM_CC2500, f, len));
    }
    // Starts bound, learns the id from the first packet and forgets it.
    void start_bound() {
        start(P_FRSKYX);
        packets(1);
        // id() looks at packet 0, so a test that calls this a second time has to clear the bus
        // first or it reads the id of the earlier run.
        tx_id = id();
    }
    // An S.Port sensor frame split over two link frames.
    void sport(uint16_t app, uint32_t data) {
        // The value is little-endian and nothing is escaped, so ids and values should have no 0x7E
        // byte, which opens a frame. For id 0x0500 and 3000 the bytes are 7E 98 10 00 05, then B8
        // 0B 00 00 00.
        Bytes f = {0x7E,
                   0x98,
                   0x10,
                   (uint8_t)app,
                   (uint8_t)(app >> 8),
                   (uint8_t)data,
                   (uint8_t)(data >> 8),
                   (uint8_t)(data >> 16),
                   (uint8_t)(data >> 24),
                   0x00};
        reply(link_seq, Bytes(f.begin(), f.begin() + 5), 0x80 | 40, tx_id);
        // Link sequences run 0 to 3 and carry on over successive calls. A gap or repeat here would
        // no longer be a plain in-order stream.
        link_seq = (uint8_t)((link_seq + 1) % 4);
        reply(link_seq, Bytes(f.begin() + 5, f.end()), 0x80 | 40, tx_id);
        link_seq = (uint8_t)((link_seq + 1) % 4);
    }
    // The queue length is read once, before running. The two packets beyond it leave room for the
    // last frame to be handled and for a later packet to show the answer.
    void deliver() { packets(RADIOSIM_Queued(SIM_CC2500) + 2); }

    uint16_t tx_id = 0;
    // Sequence that the next sport() call uses. Tests that call reply() directly pick their own
    // and leave this alone.
    uint8_t link_seq = 0;
};

TEST_F(FrskyX, DataPacketsCarryTheIdHopAndCrc) {
    start(P_FRSKYX);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    packets(3);
    for (size_t i = 0; i < 3; i++) {
        Bytes b = bytes(i);
        ASSERT_EQ(b.size(), 30u);
        EXPECT_EQ(b[0], 29);
        EXPECT_EQ(b[1] | b[2] << 8, id());
        EXPECT_EQ(b[3], 0x02);
        EXPECT_EQ(b[6], 0x10);
        EXPECT_EQ(b[7], 0x00);
        EXPECT_EQ(b[21], 0x08); // link reset, nothing expected yet
        // The CRC covers bytes 3 to 27 and is stored high byte first, unlike the id in bytes 1 and
        // 2. The length byte, 29, does not count itself.
        EXPECT_EQ(crc16(&b[3], 25), b[28] << 8 | b[29]) << i;
    }
    EXPECT_EQ(PROTOCOL_CurrentID(), 0u); // the model has no fixed id
}

TEST_F(FrskyX, HopsWalkTheTableWithTheIdsStep) {
    start(P_FRSKYX);
    packets(60);
    // The step is split over two bytes: its low two bits sit above the six-bit hop index in byte
    // 4, the rest in byte 5.
    unsigned skip = (unsigned)((byte(0, 4) >> 6) | byte(0, 5) << 2);
    ASSERT_GT(skip, 0u);
    ASSERT_LT(skip, 47u);
    for (size_t i = 0; i < 60; i++) {
        // As 47 is prime, any step from 1 to 46 visits all 47 channels before repeating, and 60
        // packets show the wrap. With a step of 5, packet 10 uses index 50 % 47 = 3.
        unsigned channr = (unsigned)(i * skip % 47);
        EXPECT_EQ(byte(i, 4) & 0x3F, channr) << i;
        EXPECT_EQ(bus.packets[i].channel, HOP_DATA[channr]) << i;
    }
}

TEST_F(FrskyX, TheIdFollowsTheModelsFixedId) {
    Model.fixed_id = 1;
    start_bound();
    uint16_t first = tx_id;
    bus.clear();
    start_bound();
    EXPECT_EQ(tx_id, first);
    bus.clear();
    Model.fixed_id = 2;
    start_bound();
    EXPECT_NE(tx_id, first);
}

TEST_F(FrskyX, ChannelsScaleToTwelveBits) {
    // Full travel of 10000 moves a slot by 751 from the centre: 1024 + 751 = 1775 and 1024 - 751 =
    // 273. On that slope 15000 would reach 2150 and is held at 2046, while -15000 would reach -102
    // and is held at 1.
    struct Case {
        unsigned channels;
        int32_t value; // channel 1's
        std::vector<unsigned> slots;
    } cases[] = {
        {8, 0, {1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024}},
        {8, -10000, {273, 1024, 1024, 1024, 1024, 1024, 1024, 1024}},
        {8, 10000, {1775, 1024, 1024, 1024, 1024, 1024, 1024, 1024}},
        {8, 15000, {2046, 1024, 1024, 1024, 1024, 1024, 1024, 1024}}, // clamped high
        {8, -15000, {1, 1024, 1024, 1024, 1024, 1024, 1024, 1024}},   // clamped low
        {4, -10000, {273, 1024, 1024, 1024, 1024, 1024, 1024, 1024}}, // absent: centre
    };
    for (const Case &c : cases) {
        Model.num_channels = (uint8_t)c.channels;
        Channels[0] = c.value;
        bus.clear();
        start(P_FRSKYX);
        // Two packets are needed because consecutive packets alternate between the lower and the
        // upper eight channels.
        packets(2);
        EXPECT_EQ(slots(0), c.slots) << c.value;
        EXPECT_EQ(slots(1), c.slots) << "channels 9-16 repeat 1-8 of an 8-channel model";
    }
}

TEST_F(FrskyX, ChannelsNineToSixteenSetBitEleven) {
    Model.num_channels = 12;
    // Index 8 is channel 9, the first slot of the second packet, and index 11 is channel 12, its
    // fourth slot. Bit 11 adds 2048, so a centred upper channel reads 1024 + 2048 = 3072.
    Channels[8] = -10000;
    Channels[11] = 10000;
    start(P_FRSKYX);
    packets(2);
    // Channels 13-16 are absent: they repeat channels 5-8.
    EXPECT_EQ(slots(1),
              (std::vector<unsigned>{273 + 2048, 3072, 3072, 1775 + 2048, 1024, 1024, 1024, 1024}));
}

TEST_F(FrskyX, TheLastChannelCarriesRssiWhenAsked) {
    Model.proto_opts[OPT_RSSICHAN] = 1;
    Model.num_channels = 6;
    start(P_FRSKYX);
    Telemetry.value[1] = 50;
    packets(1);
    // Slot 5 is channel 6, the last of this model. The RSSI of 50 is sent as 50 x 21 = 1050 in
    // place of the stick value.
    EXPECT_EQ(slots(0)[5], 50u * 21);
}

TEST_F(FrskyX, EuFormatPacketsAreLonger) {
    Model.proto_opts[OPT_FORMAT] = 1;
    start(P_FRSKYX);
    packets(1);
    Bytes b = bytes(0);
    ASSERT_EQ(b.size(), 33u);
    EXPECT_EQ(b[0], 32);
    // Three more bytes than the other format, all under the CRC, which therefore moves from bytes
    // 28 and 29 to 31 and 32.
    EXPECT_EQ(crc16(&b[3], 28), b[31] << 8 | b[32]);
    // The EU set-up values differ from the FCC ones, e.g. register 0x17.
    EXPECT_EQ(frames({0x17, 0x0E}), 1u);
}

TEST_F(FrskyX, BindingSendsFiftyBindPacketsOnChannelZero) {
    start(P_FRSKYX);
    PROTOCOL_Bind();
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    // Dropping earlier traffic makes packet 0 the first bind packet, which the group arithmetic
    // below relies on.
    bus.clear();
    packets(52);
    for (size_t i = 0; i < 50; i++) {
        Bytes b = bytes(i);
        EXPECT_EQ(bus.packets[i].channel, 0) << i;
        // Each bind packet carries five table entries and their start index, so ten packets send
        // the whole table and fifty send it five times. Packet 13 has k = 15 and carries 97, 72,
        // 47, 22, 232.
        unsigned k = (unsigned)(i % 10) * 5;
        // The id bytes are copied from the packet itself, so this comparison says nothing about
        // them. The last check of the test ties them to the data packets.
        Bytes head = {29, 0x03, 0x01, b[3], b[4], (uint8_t)k};
        for (unsigned j = 0; j < 5; j++) head.push_back(HOP_DATA[k + j]);
        head.push_back(0x02);
        head.push_back(0x10);
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 13), head) << i;
        EXPECT_EQ(crc16(&b[3], 25), b[28] << 8 | b[29]) << i;
    }
    EXPECT_EQ(byte(50, 3), 0x02); // data
    EXPECT_EQ(bus.packets[50].channel, HOP_DATA[0]);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // The bind packets name the id the data packets carry.
    EXPECT_EQ(byte(0, 3) | byte(0, 4) << 8, byte(50, 1) | byte(50, 2) << 8);
}

TEST_F(FrskyX, FailsafeValuesGoOutInTurnAfterSixtyFourPackets) {
    Model.num_channels = 3;
    Model.limits[1].flags = CH_FAILSAFE_EN;
    // In percent, so -100 gives the same slot value, 273, as a channel at -10000.
    Model.limits[1].failsafe = -100;
    start(P_FRSKYX);
    packets(80);
    std::vector<size_t> flagged;
    for (size_t i = 0; i < 80; i++)
        if (byte(i, 7)) flagged.push_back(i);
    // The first group after more than 64 packets starts it; channel count 3.
    ASSERT_EQ(flagged, (std::vector<size_t>{66, 67, 68}));
    // Byte 7 is 0 in ordinary packets. In a failsafe packet it is 0x10 plus twice the channel
    // index, so channel 3 gives 0x10 + 2 x 2 = 0x14, and only that channel's slot holds a failsafe
    // value.
    EXPECT_EQ(byte(66, 7), 0x10);
    EXPECT_EQ(byte(67, 7), 0x12);
    EXPECT_EQ(byte(68, 7), 0x14);
    EXPECT_EQ(slots(66)[0], 2047u);     // not enabled, "Hold"
    EXPECT_EQ(slots(67)[1], 273u);      // enabled at -100 %
    EXPECT_EQ(slots(67)[1 ^ 1], 1024u); // the others stay live
    EXPECT_EQ(slots(68)[2], 2047u);     // channel 3, not enabled
}

TEST_F(FrskyX, FailsafeModesWithoutEnabledValues) {
    // With no channel enabled the option alone decides: mode 0 sends 2047 (hold), mode 1 sends 0,
    // and mode 2 sends no sequence. Seventy packets are enough, as the sequence begins at packet
    // 66.
    struct Case {
        int mode;
        bool sent;
        unsigned value;
    } cases[] = {{0, true, 2047}, {1, true, 0}, {2, false, 0}};
    Model.num_channels = 1;
    for (const Case &c : cases) {
        Model.proto_opts[OPT_FAILSAFE] = (int16_t)c.mode;
        bus.clear();
        start(P_FRSKYX);
        packets(70);
        bool any = false;
        for (size_t i = 0; i < 70; i++) {
            if (!byte(i, 7)) continue;
            any = true;
            EXPECT_EQ(slots(i)[0], c.value) << c.mode;
        }
        EXPECT_EQ(any, c.sent) << c.mode;
    }
}

TEST_F(FrskyX, AFailsafeSequenceEndsWhateverTheChannelCount) {
    // The edge case is a count of zero: a sequence that ended only when its channel index equalled
    // the count would step past it and flag packets without end.
    Model.num_channels = 0;
    start(P_FRSKYX);
    packets(200);
    size_t flagged = 0;
    for (size_t i = 0; i < 200; i++) flagged += byte(i, 7) != 0;
    EXPECT_EQ(flagged, 3u); // one packet per sequence
}

TEST_F(FrskyX, ADataCycleTakesNinetyMicroseconds) {
    start(P_FRSKYX);
    run_ms(10);
    size_t n = bus.packets.size();
    run_ms(9);
    // 100 packets in 9 ms are 90 microseconds each. The first 10 ms keep the start-up out of the
    // count.
    EXPECT_EQ(bus.packets.size() - n, 100u);
}

TEST_F(FrskyX, FreqFineIsRewrittenWhenItChanges) {
    start(P_FRSKYX);
    packets(1);
    bus.clear();
    Model.proto_opts[OPT_FREQ_FINE] = -5;
    packets(2);
    // -5 goes out as the byte 0xFB. Two packets with a single write show that the register is left
    // alone while the option stays the same.
    EXPECT_EQ(frames({0x0C, 0xFB}), 1u);
}

TEST_F(FrskyX, OptionsAndAnswers) {
    use(P_FRSKYX);
    EXPECT_EQ(PROTOCOL_NumChannels(), 16u);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 8u);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 1);
    EXPECT_EQ(PROTOCOL_GetTelemetryType(), TELEM_FRSKY);
    // The gain is a percentage, so 100 means a factor of one, and a stored 0 is replaced when the
    // options are asked for.
    Model.proto_opts[OPT_AD2GAIN] = 0;
    PROTOCOL_GetOptions();
    EXPECT_EQ(Model.proto_opts[OPT_AD2GAIN], 100);
}

// ---- Telemetry ----

TEST_F(FrskyX, FramesGiveSignalValuesAndTheFirstVoltage) {
    start_bound();
    reply(0x08, {}, 0x80 | 45, tx_id);
    deliver();
    EXPECT_EQ(Telemetry.value[1], 45);
    EXPECT_EQ(Telemetry.value[5], 99);
    EXPECT_EQ(Telemetry.value[6], (int8_t)0xB0 / 2 - 70);
    EXPECT_TRUE(updated(1) && updated(5) && updated(6));
    // Without the top bit, byte 4 is a voltage instead of a signal strength: 120 is stored times
    // ten as 1200.
    reply(0x08, {}, 120, tx_id);
    deliver();
    EXPECT_EQ(Telemetry.value[2], 1200);
}

TEST_F(FrskyX, FramesOfAnotherIdLengthOrCrcAreIgnored) {
    start_bound();
    reply(0x08, {}, 0x80 | 45, (uint16_t)(tx_id + 1));
    reply(0x08, {}, 0x80 | 45, tx_id, 16);
    reply(0x08, {}, 0x80 | 45, tx_id, 64); // more than a frame: the count is capped
    // Bytes 13 and 14 stay zero where reply() would store the CRC; id and length are right.
    uint8_t bad[17] = {0x0E, (uint8_t)tx_id, (uint8_t)(tx_id >> 8), 0x02, 0x80 | 45, 0x08};
    ASSERT_TRUE(RADIOSIM_Queue(SIM_CC2500, bad, 17));
    deliver();
    // Any one of these frames, if accepted, would set this value to 45, so a single check covers
    // all four.
    EXPECT_EQ(Telemetry.value[1], 0);
    EXPECT_FALSE(updated(1));
}

TEST_F(FrskyX, SportFramesFillTheFrskyLayout) {
    Model.proto_opts[OPT_AD2GAIN] = 200;
    start_bound();
    sport(0xF102, 100);
    sport(0xF103, 100);
    sport(0xF104, 50);
    sport(0x0110, (uint32_t)-250);
    sport(0x0210, 1234);
    sport(0x0400, 25);
    sport(0x0410, (uint32_t)-5);
    sport(0x0500, 3000);
    sport(0x0600, 80);
    sport(0x0820, 5000);
    sport(0x0830, 10800);
    deliver();
    // A raw 100 becomes 100 x 132 / 100 = 132. Value 3 also takes the gain option, so at 200
    // percent it is 264.
    EXPECT_EQ(Telemetry.value[4], 132);
    EXPECT_EQ(Telemetry.value[3], 100 * 132 * 200 / 10000);
    EXPECT_EQ(Telemetry.value[7], 1234); // the later of 0xF104 and 0x0210
    EXPECT_EQ(Telemetry.value[22], -250);
    EXPECT_EQ(Telemetry.value[8], 25);
    EXPECT_EQ(Telemetry.value[9], -5);
    EXPECT_EQ(Telemetry.value[10], 3000);
    EXPECT_EQ(Telemetry.value[19], 80);
    // Centimetres become millimetres here. The speed arrives in thousandths of a knot: 10.8 knots
    // are 5556 mm/s.
    EXPECT_EQ(Telemetry.altitude, 50000);
    EXPECT_EQ(Telemetry.velocity, 5556);
    for (unsigned n : {3u, 4u, 7u, 8u, 9u, 10u, 19u, 22u, TELEM_GPS_ALT, TELEM_GPS_SPEED})
        EXPECT_TRUE(updated(n)) << n;
}

TEST_F(FrskyX, SportAltitudeIsRelativeToTheFirst) {
    start_bound();
    sport(0x0100, 10000);
    sport(0x0101, 12500);
    deliver();
    // The first altitude becomes the ground level and later ones are stored as the difference,
    // 12500 - 10000 = 2500.
    EXPECT_EQ(Model.ground_level, 10000);
    EXPECT_EQ(Telemetry.value[21], 2500);
    PROTOCOL_ResetTelemetry();
    EXPECT_EQ(Model.ground_level, 0);
    EXPECT_EQ(Telemetry.value[11], 500); // the lowest cell at its maximum
}

TEST_F(FrskyX, SportCellsStoreOneOrTwoCells) {
    start_bound();
    auto cells = [](unsigned index, unsigned count, unsigned a, unsigned b) {
        // Packs two 12-bit voltages in steps of 1/500 V above the count and index nibbles.
        // cells(0, 3, 410, 412) holds 2050 and 2060 and gives 0x80C80230.
        return (uint32_t)(b * 5) << 20 | (uint32_t)(a * 5) << 8 | count << 4 | index;
    };
    sport(0x0300, cells(0, 3, 410, 412));
    sport(0x0300, cells(2, 3, 405, 399));  // index + 1 is not below the count: one cell
    sport(0x0300, cells(6, 15, 300, 300)); // cells past the sixth are not kept
    deliver();
    EXPECT_EQ(Telemetry.value[13], 410);
    EXPECT_EQ(Telemetry.value[14], 412);
    EXPECT_EQ(Telemetry.value[15], 405);
    EXPECT_EQ(Telemetry.value[16], 0);
    // Cells 7 and 8 would land on the fuel and current values.
    EXPECT_EQ(Telemetry.value[19], 0);
    EXPECT_EQ(Telemetry.value[20], 0);
    EXPECT_EQ(Telemetry.value[11], 0); // six cells counted now, three of them unknown
}

TEST_F(FrskyX, SportCoordinatesAndDate) {
    start_bound();
    // 47 degrees 11.0500 minutes north; 123 degrees 45.6789 minutes west.
    sport(0x0800, (47 * 60 + 11) * 10000 + 500);
    // The low 30 bits are ten-thousandths of a minute and the top two bits tell the kind: 00 is
    // north, 11 is west. One ten-thousandth of a minute is 6 milliseconds of arc, hence the factor
    // 6 below.
    sport(0x0800, 0xC0000000u | ((123 * 60 + 45) * 10000 + 6789));
    // The lowest byte tells the two uses of this id apart: 0xFF marks a date, 0 a time.
    sport(0x0850, 26u << 24 | 8u << 16 | 7u << 8 | 0xFF); // year 26, month 8, day 7
    sport(0x0850, 12u << 24 | 34u << 16 | 56u << 8);      // 12:34:56
    deliver();
    EXPECT_EQ(Telemetry.latitude, 47 * 3600000 + 11 * 60000 + 500 * 6);
    EXPECT_EQ(Telemetry.longitude, -(123 * 3600000 + 45 * 60000 + 6789 * 6));
    EXPECT_EQ(Telemetry.time, 56u | 34u << 6 | 12u << 12 | 7u << 17 | 8u << 22 | 26u << 26);
    EXPECT_TRUE(updated(TELEM_GPS_LAT) && updated(TELEM_GPS_LONG) && updated(TELEM_GPS_TIME));
}

TEST_F(FrskyX, SportCurrentIntegratesFromTheFirstReport) {
    start_bound();
    sport(0x0200, 100); // 10 A
    deliver();
    EXPECT_EQ(Telemetry.value[20], 100);
    EXPECT_EQ(Telemetry.value[23], 0); // no time before the first report
    run_ms(3600);
    sport(0x0200, 100);
    deliver();
    // 10 A over 3.6 s (and the packets between) is 10 mAh.
    EXPECT_NEAR(Telemetry.value[23], 10, 1);
}

TEST_F(FrskyX, HubValuesComeThroughSportIdsBelow256) {
    start_bound();
    // The cast leaves the upper 16 bits zero (0x0000FFF4), so -12 results only if the low half is
    // taken as a signed 16-bit number.
    sport(0x0002, (uint16_t)-12);
    sport(0x0028, 55);
    deliver();
    EXPECT_EQ(Telemetry.value[8], -12);
    EXPECT_EQ(Telemetry.value[20], 55);
}

TEST_F(FrskyX, AnOutOfOrderFrameIsHeldBackAndReplayed) {
    start_bound();
    Bytes f = {0x7E, 0x98, 0x10, 0x00, 0x05, 0xB8, 0x0B, 0x00, 0x00, 0x00}; // 3000 rpm
    reply(1, Bytes(f.begin() + 5, f.end()), 0x80 | 40, tx_id);              // the second half first
    deliver();
    EXPECT_EQ(byte(bus.packets.size() - 1, 21) >> 4, 4); // expects 0, asks again
    // Supplies the missing first half. The held frame 1 has to be decoded straight after it, since
    // its bytes make sense only as the continuation.
    reply(0, Bytes(f.begin(), f.begin() + 5), 0x80 | 40, tx_id);
    deliver();
    EXPECT_EQ(Telemetry.value[10], 3000);
    EXPECT_EQ(byte(bus.packets.size() - 1, 21) >> 4, 2); // both taken
}

TEST_F(FrskyX, ALinkResetRestartsTheSequences) {
    start_bound();
    // The 8 in the high nibble is the receiver's reset request. The transmitter acknowledges with
    // an 8 in its own high nibble.
    reply(0x80, {}, 0x80 | 40, tx_id);
    deliver();
    uint8_t last = byte(bus.packets.size() - 1, 21);
    EXPECT_EQ(last >> 4, 8);
    EXPECT_LT(last & 0x0F, 4); // sending again, counting
}

TEST_F(FrskyX, WithNoReceiverTheTelemetryIsMadeUp) {
    // No frame is queued in this test, so the values below can come only from the protocol itself.
    bus.attach(false);
    start(P_FRSKYX);
    packets(19 * 2);
    EXPECT_EQ(Telemetry.value[13], 410);
    EXPECT_EQ(Telemetry.value[14], 412);
    EXPECT_EQ(Telemetry.value[15], 411);
    EXPECT_EQ(Telemetry.value[20], 123);
    EXPECT_EQ(Telemetry.value[10], 3000);
    EXPECT_EQ(Telemetry.altitude, 50000);
}

} // namespace
