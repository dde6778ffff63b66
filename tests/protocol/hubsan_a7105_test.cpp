// Hubsan4 through the chip model: the handshake driven by injected replies
// to the data phase, the formats' data packets, the schedule and battery
// telemetry.
#include <numeric>

#include "protocol/a7105_fixture.h"

namespace {

// Drives the protocol in two ways: format 0 has to be carried through a bind handshake by replies
// queued on the simulated chip, while formats 1 and 2 send data from the first packet. A test
// fills the shared Model and Channels, starts a format, queues replies where it needs them and
// lets packets go out, then reads what the bus recorded. Settings go in before the start, and
// handshake replies are queued once the first bind packet is out, in the order they are to be
// consumed.
class Hubsan : public A7105Protocol {
protected:
    void SetUp() override {
        A7105Protocol::SetUp();
        Model.num_channels = 13;
    }
    void start_format(int format) {
        Model.proto_opts[0] = (int16_t)format;
        start(P_HUBSAN);
    }
    // A 16-byte reply with its check byte.
    static Bytes sealed(Bytes b) {
        // Pads short replies with zeros, so a test spells out only the bytes it cares about.
        b.resize(16);
        uint8_t sum = (uint8_t)std::accumulate(b.begin(), b.end() - 1, 0);
        // The negated sum brings all 16 bytes to 0 mod 256, which is what intact() tests: {0x0A,
        // 9} sums to 19, the check byte is 237, and 19 + 237 = 256.
        b[15] = (uint8_t)-sum;
        return b;
    }
    static bool intact(const Bytes &b) {
        return (uint8_t)std::accumulate(b.begin(), b.end(), 0) == 0;
    }
    // The kinds of the first n packets.
    std::vector<uint8_t> kinds(size_t n) const {
        std::vector<uint8_t> k;
        // Stops at the recorded packets, so too few give a shorter list and a failed comparison,
        // not a read past the end.
        for (size_t i = 0; i < n && i < bus.packets.size(); i++)
            k.push_back(bus.packets[i].bytes[0]);
        return k;
    }
};

TEST_F(Hubsan, WithoutAnswerTheFirstBindPacketIsSentAgain) {
    start_format(0);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
    packets(3);
    EXPECT_EQ(kinds(3), (std::vector<uint8_t>{1, 1, 1}));
    Bytes b = bytes(0);
    uint8_t channel = bus.packets[0].channel;
    EXPECT_EQ(channel % 10, 0);
    EXPECT_GE(channel, 20);
    EXPECT_LE(channel, 130);
    EXPECT_EQ(b[1], channel);
    EXPECT_EQ(Bytes(b.begin() + 6, b.begin() + 11), (Bytes{0x08, 0xE4, 0xEA, 0x9E, 0x50}));
    EXPECT_TRUE(intact(b));
}

TEST_F(Hubsan, TheHandshakeRunsToTheDataPhase) {
    start_format(0);
    packets(1);
    Bytes bind = bytes(0);
    Bytes session(bind.begin() + 2, bind.begin() + 6);
    // This reply's DE AD BE EF is a decoy: only the second reply's four bytes may end up as the
    // id.
    queue(sealed({2, bind[1], 0xDE, 0xAD, 0xBE, 0xEF}));
    queue(sealed({4, bind[1], 0x12, 0x34, 0x56, 0x78}));
    queue(sealed({2, bind[1]}));
    queue(sealed({0x0A, 9}));
    // Marks the frames written so far, so that only id writes made after the replies are examined.
    size_t frames_from = bus.frames[SIM_A7105].size();
    packets(5);
    EXPECT_EQ(kinds(5), (std::vector<uint8_t>{1, 3, 1, 9, 0x40}));
    for (size_t i = 1; i < 4; i++) {
        Bytes b = bytes(i);
        EXPECT_EQ(Bytes(b.begin() + 2, b.begin() + 6), session) << i;
    }
    // The second reply's bytes 2-5 become the chip's id.
    std::vector<Bytes> ids = ids_written(frames_from);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids[0], (Bytes{0x06, 0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // vTX 0 became 5885 at the start: the first data packet sets it.
    EXPECT_EQ(Model.proto_opts[1], 5885);
    Bytes vtx = bytes(4);
    // Bytes 1 and 2 are the frequency, high byte first: 0x16FD = 5885.
    EXPECT_EQ(Bytes(vtx.begin(), vtx.begin() + 4), (Bytes{0x40, 0x16, 0xFD, 0x82}));
}

TEST_F(Hubsan, AReplyFailingItsCheckRestartsTheHandshake) {
    start_format(0);
    packets(1);
    queue(sealed({2}));
    Bytes bad = sealed({4, 0, 0x12, 0x34, 0x56, 0x78});
    // One flipped bit makes the sum 1 instead of 0.
    bad[15] ^= 1;
    queue(bad);
    size_t frames_from = bus.frames[SIM_A7105].size();
    packets(3);
    EXPECT_EQ(kinds(3), (std::vector<uint8_t>{1, 3, 1}));
    // A good handshake also begins 1, 3, 1, so the absent id write is what shows that the reply
    // was refused.
    EXPECT_TRUE(ids_written(frames_from).empty());
}

TEST_F(Hubsan, AMissingConfirmationRepeatsTheLastBindPacket) {
    start_format(0);
    packets(1);
    for (int i = 0; i < 3; i++) queue(sealed({2}));
    queue(sealed({0x0A, 8})); // not the confirmation
    packets(5);
    // The second 9 stands where a confirmed handshake would send 0x40.
    EXPECT_EQ(kinds(5), (std::vector<uint8_t>{1, 3, 1, 9, 9}));
    EXPECT_NE(PROTOCOL_Binding(), 0);
}

TEST_F(Hubsan, OnTheEchoBusTheHandshakeNeverConfirms) {
    bus.attach(false);
    start_format(0);
    packets(8);
    EXPECT_EQ(kinds(8), (std::vector<uint8_t>{1, 3, 1, 9, 9, 9, 9, 9}));
    EXPECT_EQ(PROTOCOL_Binding(), -1);
}

TEST_F(Hubsan, OtherFormatsStartInTheDataPhaseAtOnePacketEvery10Ms) {
    start_format(1);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    // 209 ms, just short of the 21st packet: with the first at about 10 ms, the 20th falls at 200
    // and the next at 210.
    run_ms(10 + 10 * 20 - 1);
    EXPECT_EQ(bus.packets.size(), 20u);
    for (const SimPacket &p : bus.packets) EXPECT_EQ(p.channel, bus.packets[0].channel);
}

TEST_F(Hubsan, SticksScaleToBytesRudderAndElevatorInverted) {
    Model.proto_opts[1] = 5885;
    Channels[0] = 10000;  // aileron: 256, kept at 255
    Channels[1] = -10000; // elevator: 0, sent inverted
    Channels[2] = 5000;   // throttle: 192
    Channels[3] = -5000;  // rudder: 64, inverted
    start_format(1);
    packets(2);
    // Packet 0 carries the frequency, so the sticks are read from packet 1.
    Bytes b = bytes(1);
    EXPECT_EQ(b[0], 0x20);
    EXPECT_EQ(b[2], 192);
    EXPECT_EQ(b[4], 255 - 64);
    EXPECT_EQ(b[6], 255);
    EXPECT_EQ(b[8], 255);
    EXPECT_EQ(b[9], 2); // still among the first hundred
    EXPECT_EQ(b[10], 0x18);
    EXPECT_EQ(b[14], 0xF6);
    EXPECT_TRUE(intact(b));
}

TEST_F(Hubsan, AfterAHundredPacketsTheSwitchesAndTheFrequencyAgain) {
    Model.proto_opts[1] = 5700;
    Channels[4] = Channels[9] = 10000;
    start_format(1);
    packets(102);
    EXPECT_EQ(bytes(0).at(0), 0x40);
    EXPECT_EQ(bytes(99).at(9), 2);
    EXPECT_EQ(bytes(100).at(0), 0x40); // at 100 the frequency goes out once more
    // The 2 of the first hundred is gone, and the two channels driven high show as two bits.
    EXPECT_EQ(bytes(101).at(9), 0x10 | 0x40);
}

TEST_F(Hubsan, H501SendsItsSpecialPacketsEveryTwenty) {
    Model.proto_opts[1] = 5885;
    start_format(2);
    packets(41);
    // The frequency packet restarts the count and is its first.
    for (size_t i = 1; i < 41; i++) {
        // Counting the frequency packet as 1, the tenth and twentieth of each round are special:
        // indices 9 and 29 give 0xE8, 19 and 39 give 0xE9.
        uint8_t expected = i % 20 == 9 ? 0xE8 : i % 20 == 19 ? 0xE9 : 0x20;
        EXPECT_EQ(bytes(i).at(0), expected) << i;
    }
    EXPECT_EQ(bytes(1).at(3), 0);
}

TEST_F(Hubsan, H107ShiftsEveryFifthDataPacketsChannel) {
    start_format(0);
    packets(1);
    for (int i = 0; i < 3; i++) queue(sealed({2}));
    queue(sealed({0x0A, 9}));
    packets(4 + 10);
    uint8_t channel = bus.packets[0].channel;
    // Indices 0 to 3 are the handshake (1, 3, 1, 9), so data starts at 4 and the shifted packets
    // are 8 and 13.
    for (size_t i = 4; i < 14; i++)
        EXPECT_EQ(bus.packets[i].channel, (i - 4) % 5 == 4 ? channel + 0x23 : channel) << i;
}

TEST_F(Hubsan, TheBatteryVoltageComesFromAnIntactReply) {
    Model.proto_opts[1] = 5885;
    start_format(1);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 1);
    EXPECT_EQ(TELEMETRY_Type(), TELEM_DAVE);
    packets(1);
    Bytes bad = sealed({0xE1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 99});
    bad[15] ^= 0x10;
    queue(bad);
    // Byte 13 holds the voltage, which reaches the telemetry value unscaled.
    queue(sealed({0xE7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 42}));
    packets(2);
    EXPECT_EQ(Telemetry.value[1], 42);
    EXPECT_TRUE(updated(1));
}

TEST_F(Hubsan, TelemetryOffNeverListens) {
    Model.proto_opts[1] = 5885;
    Model.proto_opts[2] = 1;
    start_format(1);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 0);
    queue(sealed({0xE1}));
    packets(3);
    // The reply is intact, so its still being queued after three packets means it was never read,
    // not that it was rejected.
    EXPECT_EQ(RADIOSIM_Queued(SIM_A7105), 1u);
}

} // namespace
