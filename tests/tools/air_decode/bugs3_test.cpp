// Bugs3's air read back: the four controls. Its delays are returned in
// thousands, so at the real rate a packet goes out every 4 µs: the runs
// are kept short.
#include "a7105_air.h"

namespace {

constexpr int32_t BUGS3_RESOLUTION = 10000 / 400 + 1; // one step of 400 to 100 %

class Bugs3Air : public A7105Air {};

TEST_F(Bugs3Air, FramesFollowTheSticks) {
    model("protocol=Bugs3\nnum_channels=4\nfixed_id=305419896", 4);
    DecodeResult r = decode("Bugs3", fly("wait 150\nhostkey r\nhostkey r\nprint channels\n"));
    EXPECT_TRUE(r.errors.empty());
    std::vector<std::string> frames = lines_of(r, "frame");
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(lines_of(r, "bind").empty());
    std::vector<int32_t> decoded = frame_values(frames.back()), channels = printed_channels();
    ASSERT_EQ(decoded.size(), 4u);
    EXPECT_CHANNELS_NEAR(decoded, channels, BUGS3_RESOLUTION);
    EXPECT_NE(channels[0], 0);
}

} // namespace
