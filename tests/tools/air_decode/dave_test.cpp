// DAVE's air read back: the bind packets, then the data packets' channels.
#include "air_fixture.h"

namespace {

constexpr int32_t DAVE_RESOLUTION = 10000 / 1600 + 1; // one step of 1600 to 100 %

class DaveAir : public AirDecodeTest {};

TEST_F(DaveAir, BindPacketsComeFirstThenFramesFollowTheSticks) {
    model("protocol=DAVE\nnum_channels=6\n[protocol_opts]\nTelemetry=Off", 6);
    // The chip model's manufacturer bytes are not zero, so the scrambling
    // is seen to be undone.
    std::string log = fly("radio model\nwait 1000\nhostkey r\nhostkey r\nhostkey e\nhostkey "
                          "w\nwait 500\nprint channels\n");
    DecodeResult r = decode("DAVE", log);
    EXPECT_TRUE(r.errors.empty());
    std::vector<std::string> binds = lines_of(r, "bind"), frames = lines_of(r, "frame");
    ASSERT_FALSE(binds.empty());
    ASSERT_FALSE(frames.empty());
    EXPECT_NE(binds[0].find(" channels=8 "), std::string::npos) << binds[0]; // 6 rounded up to 8
    EXPECT_EQ(r.lines.front().rfind("bind", 0), 0u); // the log starts with a bind
    EXPECT_EQ(binds[0].find(" mfg=00000000"), std::string::npos);
    std::vector<int32_t> decoded = frame_values(frames.back()), channels = printed_channels();
    ASSERT_EQ(decoded.size(), 8u);
    decoded.resize(6);
    EXPECT_CHANNELS_NEAR(decoded, channels, DAVE_RESOLUTION);
    EXPECT_NE(channels[0], 0); // the sticks moved, so the comparison means something
    EXPECT_NE(channels[3], 0);
}

TEST_F(DaveAir, FramesBeforeAnyBindPacketCannotBeRead) {
    model("protocol=DAVE\nnum_channels=4\nfixed_id=123456\n[protocol_opts]\nTelemetry=Off", 4);
    DecodeResult r = decode("DAVE", fly("wait 300\n"));
    ASSERT_FALSE(r.lines.empty());
    for (const std::string &line : r.lines)
        EXPECT_NE(line.find("no bind packet seen yet"), std::string::npos);
}

TEST_F(DaveAir, TheIdOptionSkipsAnotherTransmittersPackets) {
    model("protocol=DAVE\nnum_channels=4\n[protocol_opts]\nTelemetry=Off", 4);
    std::string log = fly("wait 300\n");
    DecodeResult all = decode("DAVE", log);
    std::vector<std::string> binds = lines_of(all, "bind");
    ASSERT_FALSE(binds.empty());
    uint32_t id = (uint32_t)std::stoul(binds[0].substr(binds[0].find("id=") + 3));
    EXPECT_FALSE(lines_of(decode("DAVE", log, {0, true, id}), "frame").empty());
    DecodeResult other = decode("DAVE", log, {0, true, id ^ 1});
    EXPECT_TRUE(lines_of(other, "frame").empty());
    EXPECT_FALSE(lines_of(other, "skip").empty());
}

} // namespace
