// FrskyX's air read back: data packets' channels, the CRC and the hop
// channels checked as a receiver checks them.
#include "cc2500_air.h"

namespace {

// Integer division gives 13 and the added 1 rounds up, so the tolerance is 14 units, or 0.14 %.
constexpr int32_t FRSKYX_RESOLUTION = 10000 / 751 + 1; // one step of 751 to 100 %

class FrskyXAir : public Cc2500Air {};

TEST_F(FrskyXAir, FramesFollowTheSticks) {
    model("protocol=FrskyX\nnum_channels=8\n[protocol_opts]\nFormat=EU", 8);
    round_trip("FrskyX", 8, FRSKYX_RESOLUTION);
}

TEST_F(FrskyXAir, TwelveChannelsReadBackInTwoGroups) {
    model("protocol=FrskyX\nnum_channels=12", 8);
    std::string log = fly("wait 300\nhostkey r\nhostkey e\nwait 100\nprint channels\n");
    DecodeResult r = decode("FrskyX", log);
    std::vector<std::string> frames = lines_of(r, "frame");
    // The printed channels are the state at the end of the script, so only the last frame is
    // compared with them.
    ASSERT_FALSE(frames.empty());
    std::vector<int32_t> decoded = frame_values(frames.back()), channels = printed_channels();
    ASSERT_EQ(decoded.size(), 16u);
    // A frame has 16 values here though the model sets 12 channels; the last four have no printed
    // counterpart.
    decoded.resize(12);
    EXPECT_CHANNELS_NEAR(decoded, channels, FRSKYX_RESOLUTION);
}

TEST_F(FrskyXAir, ABadCrcAnotherIdOrAWrongLengthIsSkipped) {
    model("protocol=FrskyX\nnum_channels=8", 8);
    std::string log = fly("wait 300\n");
    std::string first = log.substr(0, log.find('\n') + 1);
    ASSERT_EQ(lines_of(decode("FrskyX", first), "frame").size(), 1u);
    std::string bad = first; // the last CRC byte changed
    // The line ends in a newline, so size() - 2 is the last hex digit. Swapping between '0' and
    // '1' always changes it and keeps it valid hex, so the packet still parses and fails on its
    // CRC.
    bad[bad.size() - 2] = bad[bad.size() - 2] == '0' ? '1' : '0';
    EXPECT_NE(decode("FrskyX", bad).lines[0].find("bad CRC"), std::string::npos);
    AirPacket p;
    std::string error;
    // The newline is cut off because the parser splits at spaces only and would take it as part of
    // the last byte.
    ASSERT_TRUE(AIR_ParseLine(first.substr(0, first.size() - 1), &p, &error)) << error;
    uint32_t id = (uint32_t)(p.bytes[1] | p.bytes[2] << 8);
    EXPECT_EQ(lines_of(decode("FrskyX", first, {0, true, id}), "frame").size(), 1u);
    EXPECT_NE(decode("FrskyX", first, {0, true, id ^ 1}).lines[0].find("another transmitter"),
              std::string::npos);
    // Four characters are the newline, two digits and a space: exactly one byte less, in a line
    // that still parses.
    std::string shorter = first.substr(0, first.size() - 4) + "\n";
    EXPECT_EQ(decode("FrskyX", shorter).lines[0].rfind("skip", 0), 0u);
}

TEST_F(FrskyXAir, APacketOffItsHopChannelIsSkippedOnceTheHopsAreKnown) {
    // A bind packet giving hops 0-4, then a data packet at hop 0 on the
    // wrong channel and one on the right channel.
    auto packet = [](uint64_t us, unsigned channel, std::vector<uint8_t> b) {
        b.resize(30);
        uint16_t crc = 0;
        for (size_t i = 3; i < 28; i++) {
            // Works out for each byte what a 256-entry table would hold, indexed by the data byte
            // xored with the CRC's high byte.
            uint16_t e = (uint8_t)(b[i] ^ (crc >> 8));
            for (int k = 0; k < 8; k++)
                e = e & 1 ? (uint16_t)((e >> 1) ^ 0x8408) : (uint16_t)(e >> 1);
            crc = (uint16_t)((crc << 8) ^ e);
        }
        b[28] = (uint8_t)(crc >> 8);
        b[29] = (uint8_t)crc;
        std::string line = "air " + std::to_string(us) + " cc2500 " + std::to_string(channel);
        char hex[4];
        for (uint8_t v : b) snprintf(hex, sizeof(hex), " %02x", v), line += hex;
        return line + "\n";
    };
    // The id 0x1234 (4660) is sent low byte first, and the bind packet names channel 2 for hop 0.
    // That makes channel 7 wrong and channel 2 right for the data packets. In the last one, bytes
    // 00 04 40 hold two 12-bit values of 0x400, which read back as 0.
    std::string log =
        packet(1, 0, {29, 0x03, 0x01, 0x34, 0x12, 0, 2, 212, 187, 162, 137, 0x02, 0x10}) +
        packet(2, 7, {29, 0x34, 0x12, 0x02, 0x00, 0x00, 0x10}) +
        packet(3, 2, {29, 0x34, 0x12, 0x02, 0x00, 0x00, 0x10, 0, 0, 0x00, 0x04, 0x40});
    DecodeResult r = decode("FrskyX", log);
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0], "bind 1 id=4660 index=0 hops=2,212,187,162,137 len=30");
    EXPECT_EQ(r.lines[1], "skip 2 off its hop channel");
    EXPECT_EQ(r.lines[2].rfind("frame 3 0 0 ", 0), 0u) << r.lines[2];
}

} // namespace
