// FrskyX's air read back: data packets' channels, the CRC and the hop
// channels checked as a receiver checks them.
#include "air_fixture.h"

namespace {

constexpr int32_t FRSKYX_RESOLUTION = 10000 / 751 + 1; // one step of 751 to 100 %

class FrskyXAir : public AirDecodeTest {
protected:
    void SetUp() override {
        dir.write("filesystem/zuve12/hardware.ini", "[modules]\nenable-cc2500 = A14\n");
    }
};

TEST_F(FrskyXAir, FramesFollowTheSticks) {
    model("protocol=FrskyX\nnum_channels=8\n[protocol_opts]\nFormat=EU", 8);
    std::string log = fly("radio model\nwait 300\nhostkey r\nhostkey r\nhostkey e\nhostkey "
                          "w\nwait 100\nprint channels\n");
    DecodeResult r = decode("FrskyX", log);
    EXPECT_TRUE(r.errors.empty());
    std::vector<std::string> frames = lines_of(r, "frame");
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(lines_of(r, "skip").empty()) << lines_of(r, "skip")[0];
    std::vector<int32_t> decoded = frame_values(frames.back()), channels = printed_channels();
    ASSERT_EQ(decoded.size(), 8u);
    EXPECT_CHANNELS_NEAR(decoded, channels, FRSKYX_RESOLUTION);
    EXPECT_NE(channels[0], 0);
    EXPECT_NE(channels[3], 0);
}

TEST_F(FrskyXAir, TwelveChannelsReadBackInTwoGroups) {
    model("protocol=FrskyX\nnum_channels=12", 8);
    std::string log = fly("wait 300\nhostkey r\nhostkey e\nwait 100\nprint channels\n");
    DecodeResult r = decode("FrskyX", log);
    std::vector<std::string> frames = lines_of(r, "frame");
    ASSERT_FALSE(frames.empty());
    std::vector<int32_t> decoded = frame_values(frames.back()), channels = printed_channels();
    ASSERT_EQ(decoded.size(), 16u);
    decoded.resize(12);
    EXPECT_CHANNELS_NEAR(decoded, channels, FRSKYX_RESOLUTION);
}

TEST_F(FrskyXAir, ABadCrcAnotherIdOrAWrongLengthIsSkipped) {
    model("protocol=FrskyX\nnum_channels=8", 8);
    std::string log = fly("wait 300\n");
    std::string first = log.substr(0, log.find('\n') + 1);
    DecodeResult r = decode("FrskyX", first);
    std::vector<std::string> frames = lines_of(r, "frame");
    ASSERT_EQ(frames.size(), 1u);
    // Corrupt the last CRC byte.
    std::string bad = first;
    bad[bad.size() - 2] = bad[bad.size() - 2] == '0' ? '1' : '0';
    EXPECT_NE(decode("FrskyX", bad).lines[0].find("bad CRC"), std::string::npos);
    // The id of the packet, and another one.
    AirPacket p;
    std::string error;
    ASSERT_TRUE(AIR_ParseLine(first.substr(0, first.size() - 1), &p, &error)) << error;
    uint32_t id = p.bytes[1] | p.bytes[2] << 8;
    EXPECT_EQ(lines_of(decode("FrskyX", first, {0, true, id}), "frame").size(), 1u);
    EXPECT_NE(decode("FrskyX", first, {0, true, id ^ 1}).lines[0].find("another transmitter"),
              std::string::npos);
    std::string shorter = first.substr(0, first.size() - 4) + "\n";
    EXPECT_EQ(decode("FrskyX", shorter).lines[0].rfind("skip", 0), 0u);
}

} // namespace
