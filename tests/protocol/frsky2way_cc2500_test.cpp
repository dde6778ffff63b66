// Frsky (two-way D8) through the radio: bind and data packets, the hop
// channel formula, the cycle, and telemetry packets with their hub stream.
#include "protocol/cc2500_fixture.h"

namespace {

constexpr unsigned P_FRSKY = 14;
// Indexes into Model.proto_opts, so the order matters. OPT_TELEMETRY works the other way round
// from its name: 0 leaves telemetry on and 1 turns it off.
enum { OPT_TELEMETRY, OPT_FREQ_FINE, OPT_FREQ_COARSE, OPT_AD2GAIN, OPT_RSSICHAN };

// Hop channel n: n x 30 mod 235, one more at 3, 23 and 47, 0 past 47.
uint8_t chan(unsigned n) {
    // Hop counters stay below 47, but the last bind packet lists entries 45 to 49, so 48 and 49 do
    // get asked for.
    if (n >= 48) return 0;
    // 23 x 30 = 690, which leaves 220 and becomes 221. Entry 47 would be 0, the bind channel,
    // without its extra one.
    return (uint8_t)(n * 30 % 235 + (n == 3 || n == 23 || n == 47));
}

class Frsky : public Cc2500Test {
protected:
    // Channels are packed in groups of four that take six bytes: four low bytes, then two bytes of
    // upper nibbles, the even channel in the low half. Channel 5 has its low byte in byte 13 and
    // its upper bits in the high nibble of byte 16.
    unsigned value(size_t i, unsigned ch) const {
        unsigned group = ch / 4, k = ch % 4;
        uint8_t nibbles = byte(i, 10 + group * 6 + k / 2);
        return (unsigned)(byte(i, 6 + group * 6 + k) | (k % 2 ? nibbles >> 4 : nibbles & 0x0F)
                                                           << 8);
    }
    // Learns the id from the first data packet. Call it before reply(), which puts tx_id into its
    // packets; until then tx_id is 0.
    void start_bound() {
        start(P_FRSKY);
        packets(1);
        tx_id = (uint16_t)(byte(0, 1) | byte(0, 2) << 8);
    }
    // A telemetry packet: A1, A2, RSSI, then user bytes with a sequence.
    void reply(const Bytes &head, const Bytes &user = {}, uint8_t seq = 0, size_t len = 0) {
        Bytes p = {0, (uint8_t)tx_id, (uint8_t)(tx_id >> 8)};
        p.insert(p.end(), head.begin(), head.end());
        // A short or empty head is filled up with zeros, so the user byte count always lands in
        // byte 6.
        p.resize(6);
        p.push_back((uint8_t)user.size());
        p.push_back(seq);
        p.insert(p.end(), user.begin(), user.end());
        p.push_back(0xB0); // -80 / 2 - 70
        p.push_back(0x80 | 77);
        // The length leaves out itself and the two status bytes at the end, which hold the signal
        // strength, then the CRC-good bit with the link quality. Without user bytes the packet is
        // 10 bytes and the length 7. A nonzero len cuts the packet short but leaves this byte as
        // it is.
        p[0] = (uint8_t)(p.size() - 3);
        ASSERT_TRUE(RADIOSIM_Queue(SIM_CC2500, p.data(), (unsigned)(len ? len : p.size())));
    }
    // A cycle of three packets has one receive slot, so this gives a slot per queued packet and
    // two cycles to spare.
    void deliver() { packets(3 * RADIOSIM_Queued(SIM_CC2500) + 6); }

    uint16_t tx_id = 0;
};

TEST_F(Frsky, HopChannelsFollowTheFormula) {
    start(P_FRSKY);
    packets(30);
    for (size_t i = 0; i < 30; i++) {
        EXPECT_EQ(bus.packets[i].channel, chan(byte(i, 3) % 47)) << i;
    }
    // These check the helper itself: counter 3 falls on a receive slot, and a remainder of 47
    // can't give 47.
    EXPECT_EQ(chan(3), 91);
    EXPECT_EQ(chan(23), 221);
    EXPECT_EQ(chan(47), 1);
    // Three packets a cycle, the counter also counting the receive slot.
    EXPECT_EQ(byte(0, 3), 1);
    EXPECT_EQ(byte(1, 3), 2);
    EXPECT_EQ(byte(2, 3), 4);
    EXPECT_EQ(bus.packets[2].channel, 120u);
}

TEST_F(Frsky, ACycleOfThreePacketsTakes360Microseconds) {
    start(P_FRSKY);
    run_ms(10);
    size_t n = bus.packets.size();
    // 36 ms is a hundred cycles of 360 microseconds, three packets in each.
    run_ms(36);
    EXPECT_EQ(bus.packets.size() - n, 300u);
}

TEST_F(Frsky, BindingSendsTenBindPacketsOnChannelZero) {
    start(P_FRSKY);
    PROTOCOL_Bind();
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    bus.clear();
    packets(11);
    for (size_t i = 0; i < 10; i++) {
        unsigned k = (unsigned)i * 5;
        // Bytes 3 and 4 are copied from the packet, so this comparison doesn't check them. They
        // carry the id, which is compared below with bytes 1 and 2 of the data packet that
        // follows.
        Bytes expected = {0x11, 0x03, 0x01, byte(i, 3), byte(i, 4), (uint8_t)k};
        for (unsigned j = 0; j < 5; j++) expected.push_back(chan(k + j));
        expected.resize(17);
        expected.push_back(0x01);
        EXPECT_EQ(bytes(i), expected) << i;
        EXPECT_EQ(bus.packets[i].channel, 0u) << i;
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(byte(10, 5), 0x01); // data
    EXPECT_EQ(byte(10, 1) | byte(10, 2) << 8, byte(0, 3) | byte(0, 4) << 8);
}

TEST_F(Frsky, DataPacketsPackTwelveBitChannels) {
    Model.num_channels = 6;
    Channels[0] = -10000;
    Channels[1] = 10000;
    Channels[2] = 5000;
    Channels[3] = -2500;
    Channels[4] = 15000;
    Channels[5] = 100;
    start(P_FRSKY);
    packets(1);
    EXPECT_EQ(byte(0, 0), 0x11);
    EXPECT_EQ(byte(0, 5), 0x01);
    // 600 steps per 10000 around 2250: 100 gives 2256, and 15000 gives 3150, past full travel but
    // still within twelve bits. Channels 7 and 8, beyond the model's six, stay at 2250.
    const unsigned expected[8] = {1650, 2850, 2550, 2100, 3150, 2256, 2250, 2250};
    for (unsigned ch = 0; ch < 8; ch++) EXPECT_EQ(value(0, ch), expected[ch]) << ch;
    // The nibbles' places: channel 1 low in byte 10, channel 2 high.
    EXPECT_EQ(byte(0, 10), (2850 >> 8) << 4 | 1650 >> 8);
}

TEST_F(Frsky, TheLastChannelCarriesRssiWhenAsked) {
    Model.num_channels = 6;
    Model.proto_opts[OPT_RSSICHAN] = 1;
    start(P_FRSKY);
    Telemetry.value[1] = 40;
    packets(1);
    // The last channel is the model's sixth, not the packet's eighth: 40 x 11 + 1650 = 2090.
    EXPECT_EQ(value(0, 5), 40u * 11 + 1650);
    EXPECT_EQ(value(0, 6), 2250u);
}

TEST_F(Frsky, FrequencyOptionsAreRewrittenWhenTheyChange) {
    start(P_FRSKY);
    packets(1);
    bus.clear();
    Model.proto_opts[OPT_FREQ_FINE] = 3;
    Model.proto_opts[OPT_FREQ_COARSE] = -2;
    packets(2);
    // Two packets went out but one write is expected: an option is written when it changes, not
    // with each packet.
    EXPECT_EQ(frames({0x0C, 0x03}), 1u);
    EXPECT_EQ(frames({0x0F, 0x25}), 1u);
}

TEST_F(Frsky, AnswersAndTelemetryOption) {
    use(P_FRSKY);
    EXPECT_EQ(PROTOCOL_NumChannels(), 8u);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 1);
    Model.proto_opts[OPT_TELEMETRY] = 1;
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 0);
    EXPECT_EQ(PROTOCOL_GetTelemetryType(), TELEM_FRSKY);
}

// ---- Telemetry ----

TEST_F(Frsky, TelemetryPacketsGiveVoltagesAndSignal) {
    Model.proto_opts[OPT_AD2GAIN] = 255;
    start_bound();
    reply({100, 255, 60});
    deliver();
    EXPECT_EQ(Telemetry.value[2], 520);
    // 255 x 255 x 132 is 8583300, and the result 8583.
    EXPECT_EQ(Telemetry.value[3], 255 * 255 * 132 / 1000); // past 16 bits
    EXPECT_EQ(Telemetry.value[1], 60);
    EXPECT_EQ(Telemetry.value[5], 77);
    EXPECT_EQ(Telemetry.value[6], -110);
    for (unsigned n : {1u, 2u, 3u, 5u, 6u}) EXPECT_TRUE(updated(n)) << n;
}

// Each packet breaks one rule and carries 100 as its first voltage, so any that got through would
// show in value 2.
TEST_F(Frsky, BadPacketsAreIgnored) {
    start_bound();
    reply({100, 0, 60}, {}, 0, 8); // its length says more than was received
    uint8_t far[4] = {0xFF, (uint8_t)tx_id, (uint8_t)(tx_id >> 8), 100};
    ASSERT_TRUE(RADIOSIM_Queue(SIM_CC2500, far, 4)); // length byte 255
    uint8_t other[10] = {7, (uint8_t)(tx_id + 1), (uint8_t)(tx_id >> 8), 100, 0, 0, 0, 0, 0, 0x80};
    ASSERT_TRUE(RADIOSIM_Queue(SIM_CC2500, other, 10));
    uint8_t no_crc[10] = {7, (uint8_t)tx_id, (uint8_t)(tx_id >> 8), 100, 0, 0, 0, 0, 0, 0x7F};
    ASSERT_TRUE(RADIOSIM_Queue(SIM_CC2500, no_crc, 10));
    uint8_t big[64] = {61, (uint8_t)tx_id, (uint8_t)(tx_id >> 8), 100};
    // The length fits (61 + 3 = 64), and the id and the CRC bit are good, so the size alone must
    // get it refused.
    big[63] = 0x80;
    ASSERT_TRUE(RADIOSIM_Queue(SIM_CC2500, big, 64)); // more than the 40-byte buffer
    deliver();
    EXPECT_FALSE(updated(2));
    EXPECT_EQ(Telemetry.value[2], 0);
}

TEST_F(Frsky, UserBytesFeedTheHub) {
    start_bound();
    reply({}, {0x5E, 0x03, 0xB8}, 1);
    reply({}, {0x0B, 0x5E}, 2); // the frame goes on in the next packet
    deliver();
    // The value's low byte 0xB8 came in the first packet and its high byte 0x0B in the second:
    // 0x0BB8 is 3000.
    EXPECT_EQ(Telemetry.value[10], 3000);
}

TEST_F(Frsky, ASequenceBreakRestartsTheHub) {
    start_bound();
    reply({}, {0x5E, 0x03, 0xB8}, 1);
    reply({}, {0x0B, 0x5E}, 5); // a packet was lost: the half frame is dropped
    deliver();
    EXPECT_EQ(Telemetry.value[10], 0);
    reply({}, {0x03, 0x10, 0x00, 0x5E}, 6); // the closing byte opened the next frame
    deliver();
    EXPECT_EQ(Telemetry.value[10], 16);
}

TEST_F(Frsky, UserCountsBeyondThePacketAreIgnored) {
    start_bound();
    reply({}, {0x5E, 0x03, 0x10, 0x00, 0x5E}, 1);
    deliver();
    EXPECT_EQ(Telemetry.value[10], 16);
    // Length 12 less the seven bytes from the id to the sequence leaves five user bytes, but the
    // count says nine. If the packet were used, the value would turn from 16 to 32.
    Bytes p = {12,
               (uint8_t)tx_id,
               (uint8_t)(tx_id >> 8),
               0,
               0,
               0,
               9,
               2,
               0x5E,
               0x03,
               0x20,
               0x00,
               0x5E,
               0xB0,
               0x80};
    ASSERT_TRUE(RADIOSIM_Queue(SIM_CC2500, p.data(), (unsigned)p.size())); // 9 > 12 - 7
    deliver();
    EXPECT_EQ(Telemetry.value[10], 16);
}

TEST_F(Frsky, WithNoReceiverTheTelemetryIsMadeUp) {
    bus.attach(false);
    start(P_FRSKY);
    // Seventeen cycles, so seventeen receive slots in which the made-up values can arrive.
    packets(17 * 3);
    EXPECT_EQ(Telemetry.value[8], 25);
    EXPECT_EQ(Telemetry.value[10], 3000);
    EXPECT_EQ(Telemetry.value[13], 410);
    EXPECT_EQ(Telemetry.value[14], 400);
    EXPECT_EQ(Telemetry.value[15], 412);
    EXPECT_EQ(Telemetry.value[12], 1222);
    EXPECT_EQ(Telemetry.value[20], 123);
    EXPECT_EQ(Telemetry.value[4], 1000);
    EXPECT_EQ(Telemetry.altitude, 50000);
    EXPECT_NE(Telemetry.value[2], 0);
}

TEST_F(Frsky, TelemetryResetClearsGroundAndDischarge) {
    start_bound();
    // Two frames that share the middle 0x5E: 0x10 carries 100 and 0x21 carries 10. Together they
    // make the ground level, 100 x 100 + 10 = 10010.
    reply({}, {0x5E, 0x10, 0x64, 0x00, 0x5E, 0x21, 0x0A, 0x00, 0x5E}, 1);
    deliver();
    EXPECT_EQ(Model.ground_level, 10010);
    PROTOCOL_ResetTelemetry();
    EXPECT_EQ(Model.ground_level, 0);
    // After a reset this value stands at 500, not at 0.
    EXPECT_EQ(Telemetry.value[11], 500);
}

} // namespace
