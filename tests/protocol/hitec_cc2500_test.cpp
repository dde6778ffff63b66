// Hitec through the radio: hop channels, the frame of four data packets,
// channel scaling, binding through the receiver's phases, and every
// telemetry packet kind injected through the chip model.
#include <set>

#include "protocol/cc2500_fixture.h"

namespace {

// Runs the Hitec protocol against the simulated CC2500 chip and checks its packets, its binding
// and its telemetry decoding. Data goes out in frames of four packets on one hop channel, so most
// packet counts here are multiples of four. start_data() has to come before reply(), because it
// records the address bytes that telemetry packets must repeat. deliver() then runs the protocol
// over the queued packets, and the tests read the results from the global Telemetry.
constexpr unsigned P_HITEC = 20;
constexpr unsigned CALIBRATION_MS = 21 * 2 + 11; // 21 channels, the first delay

class Hitec : public Cc2500Test {
protected:
    void start_data() {
        // The address is taken from packet 0, so packets of an earlier run have to go first.
        bus.clear();
        start(P_HITEC);
        packets(1);
        for (unsigned i = 0; i < 4; i++) address[i] = byte(0, 1 + i);
    }
    // A telemetry packet of this transmitter: kind, bytes 6...11.
    void reply(uint8_t kind, const Bytes &data, unsigned len = 15, uint8_t status = 0x80 | 42) {
        // Only the last three of the four address bytes come back in a reply. The array is longer
        // than a packet so that wrong lengths can be queued.
        uint8_t p[64] = {0x0E, address[1], address[2], address[3], 0, kind};
        for (size_t i = 0; i < data.size(); i++) p[6 + i] = data[i];
        p[13] = 0xB0; // -80 / 2 - 70
        p[14] = status;
        ASSERT_TRUE(RADIOSIM_Queue(SIM_CC2500, p, len));
    }
    // Allows one frame of four packets for each queued reply and two frames more.
    void deliver() { packets(4 * RADIOSIM_Queued(SIM_CC2500) + 8); }
    uint16_t value(size_t i, unsigned ch) const {
        return (uint16_t)(byte(i, 6 + 2 * ch) << 8 | byte(i, 7 + 2 * ch));
    }
    uint8_t address[4] = {};
};

TEST_F(Hitec, TwentyOneHopChannelsInThreeBands) {
    start_data();
    // start_data() has already sent one packet, so this completes 21 frames.
    packets(4 * 21 - 1);
    std::set<unsigned> channels;
    unsigned bands[3] = {};
    for (size_t frame = 0; frame < 21; frame++) {
        unsigned c = bus.packets[frame * 4].channel;
        for (size_t k = 1; k < 4; k++) EXPECT_EQ(bus.packets[frame * 4 + k].channel, c);
        EXPECT_EQ(c % 2, 0u);
        EXPECT_LE(c, 140u);
        channels.insert(c);
        // The bands are 0 to 46, 47 to 92 and 93 to 140. An even spread would be 7 channels in
        // each, and 8 is the most accepted.
        bands[c <= 46 ? 0 : c <= 92 ? 1 : 2]++;
    }
    EXPECT_EQ(channels.size(), 21u);
    for (unsigned n : bands) EXPECT_LE(n, 8u);
}

TEST_F(Hitec, FourPacketsEvery22500Microseconds) {
    start(P_HITEC);
    run_ms(CALIBRATION_MS + 1);
    size_t n = bus.packets.size();
    run_ms(225);
    // 225 ms hold ten frames of 22.5 ms, four packets each.
    EXPECT_EQ(bus.packets.size() - n, 40u);
}

TEST_F(Hitec, ChannelsScaleUnlimited) {
    Channels[0] = 0;
    Channels[1] = 10000;
    Channels[2] = -10000;
    Channels[3] = 15000;
    start_data();
    EXPECT_EQ(bus.packets[0].len, 24u);
    EXPECT_EQ(value(0, 0), 10822);
    // The values lie on one line: 7047 + (820 + v) x 7550 / 1640, where v is 1024 at 10000. The
    // centre is 7047 + 3775 = 10822, and 15000 gives v = 1536, thus 2356, without clamping.
    EXPECT_EQ(value(0, 1), 7047 + 1844 * 7550 / 1640);
    EXPECT_EQ(value(0, 2), 7047 - 204 * 7550 / 1640);
    EXPECT_EQ(value(0, 3), 7047 + 2356 * 7550 / 1640);
    EXPECT_EQ(value(0, 8), 10822); // the ninth, beyond the model's eight
}

TEST_F(Hitec, BindingFollowsTheReceiversPhases) {
    for (int minima : {0, 1}) {
        Model.proto_opts[0] = (int16_t)minima;
        start_data();
        PROTOCOL_Bind();
        EXPECT_EQ(PROTOCOL_Binding(), -1);
        bus.clear();
        packets(1);
        EXPECT_EQ(bus.packets[0].len, 22u);
        // Byte 4 is the bind phase. The option raises the transmitter's phases by 16: 0x72 becomes
        // 0x82, and 0x7B becomes 0x8B after the answer.
        EXPECT_EQ(byte(0, 4), 0x72 + 16 * minima);
        EXPECT_EQ(bus.packets[0].channel, 0u); // the bind channels 0, 10, ... 130
        // The receiver's answer: addressed, 5 6 7 8 9 0, its phase.
        uint8_t answer[13] = {0x0C, address[1], address[2], address[3], 0x7A, 5, 6, 7, 8, 9, 0};
        ASSERT_TRUE(RADIOSIM_Queue(SIM_CC2500, answer, 13));
        packets(8);
        EXPECT_EQ(byte(bus.packets.size() - 1, 4), 0x7B + 16 * minima);
        // 164 frames after the last phase binding ends.
        packets(4 * 160);
        EXPECT_EQ(PROTOCOL_Binding(), -1);
        packets(4 * 10);
        EXPECT_EQ(PROTOCOL_Binding(), 0);
    }
}

TEST_F(Hitec, BindingEndsAfter444FramesWithoutAnswer) {
    start_data();
    PROTOCOL_Bind();
    bus.clear();
    packets(4 * 443);
    // Frame 443 is still binding; the next two frames bring the end and the first data packets.
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    packets(8);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(bus.packets.back().len, 24u); // data again
}

TEST_F(Hitec, TelemetryKindsFillTheFrskyLayout) {
    start_data();
    EXPECT_EQ(PROTOCOL_GetTelemetryType(), TELEM_FRSKY);
    reply(0x00, {0, 0, 0, 0, 0x01, 0x18});     // 280 / 28 x 100
    // Temperatures are sent with an offset of 40, so 65 is 25 C.
    reply(0x13, {0x00, 0x05, 0x00, 0x07, 65}); // longitude, 25 C
    reply(0x14, {0x01, 0x02, 0x03, 0x04, 70}); // altitude, speed, 30 C
    // The rpm is low byte first, 0x0BB8 = 3000, while the voltages and the heading are high byte
    // first.
    reply(0x15, {80, 0xB8, 0x0B});             // fuel, rpm
    reply(0x17, {0x0E, 0x10, 9});              // heading 360.0, 9 satellites
    reply(0x18, {0x02, 0x30, 0x4C, 0x01});     // 560 / 28, (332 - 180) / 14
    deliver();
    EXPECT_EQ(Telemetry.value[2], 1000);
    EXPECT_EQ(Telemetry.longitude, 7 * 1000 + 5);
    EXPECT_EQ(Telemetry.value[9], 25);
    // The two bytes are one number, 0x0304 = 772, times ten.
    EXPECT_EQ(Telemetry.altitude, 0x04 * 10 + 0x03 * 2560);
    EXPECT_EQ(Telemetry.velocity, 0x02 + 0x01 * 256);
    EXPECT_EQ(Telemetry.value[8], 30);
    EXPECT_EQ(Telemetry.value[19], 80);
    EXPECT_EQ(Telemetry.value[10], 3000);
    EXPECT_EQ(Telemetry.heading, 3600);
    EXPECT_EQ(Telemetry.satellites, 9);
    EXPECT_EQ(Telemetry.value[3], 2000);
    EXPECT_EQ(Telemetry.value[20], (332 - 180) / 14 * 10);
    EXPECT_EQ(Telemetry.value[6], -110);
    EXPECT_EQ(Telemetry.value[5], 42);
    for (unsigned n : {2u, 3u, 5u, 6u, 8u, 9u, 10u, 19u, 20u, TELEM_GPS_LONG, TELEM_GPS_ALT,
                       TELEM_GPS_SPEED, TELEM_GPS_HEADING})
        EXPECT_TRUE(updated(n)) << n;
}

TEST_F(Hitec, TelemetryGpsLatitudeAndTime) {
    start_data();
    reply(0x12, {0xFF, 0xFE, 0x00, 0x2F, 0x3F}); // -2 + 47 x 1000, seconds 63
    reply(0x16, {26, 8, 7, 12, 34});
    deliver();
    EXPECT_EQ(Telemetry.latitude, 47 * 1000 - 2);
    // Kind 0x16 came last and rewrote the whole time with seconds 0, so the 63 from the first
    // packet is gone.
    EXPECT_EQ(Telemetry.time, 26u << 26 | 8u << 22 | 7u << 17 | 12u << 12 | 34u << 6);
    // Sent again to show that this kind replaces just the low six bits, the seconds, and keeps the
    // date, hours and minutes.
    reply(0x12, {0, 0, 0, 0, 0x3F});
    deliver();
    EXPECT_EQ(Telemetry.time & 0x3F, 0x3Fu);
    EXPECT_EQ(Telemetry.time >> 6, 26u << 20 | 8u << 16 | 7u << 11 | 12u << 6 | 34u);
}

TEST_F(Hitec, BadTelemetryPacketsAreIgnored) {
    start_data();
    reply(0x00, {0, 0, 0, 0, 0x01, 0x18}, 14);       // short
    reply(0x00, {0, 0, 0, 0, 0x01, 0x18}, 15, 0x2A); // CRC status bad
    reply(0x00, {0, 0, 0, 0, 0x01, 0x18}, 64);       // more than a packet
    uint8_t other[15] = {0x0E, (uint8_t)(address[1] + 1), address[2], address[3], 0, 0x00};
    // The top bit marks a good CRC, which leaves the address as the reason to ignore this packet.
    other[14] = 0x80;
    ASSERT_TRUE(RADIOSIM_Queue(SIM_CC2500, other, 15));
    deliver();
    EXPECT_FALSE(updated(2));
    EXPECT_FALSE(updated(5));
}

TEST_F(Hitec, FreqFineCalibratesAgain) {
    start_data();
    bus.clear();
    Model.proto_opts[1] = 7;
    run_ms(100);
    EXPECT_EQ(frames({0x0C, 7}), 1u);
    // 0x33 is the chip's calibration strobe. A new frequency offset makes the stored calibration
    // of each hop channel stale.
    EXPECT_EQ(frames({0x33}), 21u); // every channel again
}

} // namespace
