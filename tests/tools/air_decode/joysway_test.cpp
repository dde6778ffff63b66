// Joysway's air read back: the bind-id packets, then the four channels.
#include "a7105_air.h"

namespace {

class JoyswayAir : public A7105Air {};

// 98 from the integer division plus 1 to round up: 0.99 %.
constexpr int32_t JOYSWAY_RESOLUTION = 10000 / 102 + 1; // one step of 102 to 100 %

TEST_F(JoyswayAir, BindPacketsThenFramesThatFollowTheSticks) {
    model("protocol=Joysway\nnum_channels=4", 4);
    DecodeResult r =
        decode("Joysway", fly("wait 1000\nhostkey r\nhostkey e\nwait 500\nprint channels\n"));
    EXPECT_TRUE(r.errors.empty());
    std::vector<std::string> binds = lines_of(r, "bind"), frames = lines_of(r, "frame");
    ASSERT_FALSE(binds.empty());
    // rfind with position 0 matches only at the start of the line, so the very first packet has to
    // be a bind packet.
    EXPECT_EQ(r.lines.front().rfind("bind", 0), 0u);
    EXPECT_NE(binds[0].find(" channel=10"), std::string::npos) << binds[0];
    ASSERT_FALSE(frames.empty());
    std::vector<int32_t> decoded = frame_values(frames.back()), channels = printed_channels();
    ASSERT_EQ(decoded.size(), 4u);
    EXPECT_CHANNELS_NEAR(decoded, channels, JOYSWAY_RESOLUTION);
    // Without this, a stick that never moved would pass the comparison with zero on both sides.
    EXPECT_NE(channels[0], 0);
}

} // namespace
