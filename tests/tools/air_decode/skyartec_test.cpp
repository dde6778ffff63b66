// Skyartec's air read back: the frames follow the sticks.
#include "cc2500_air.h"

namespace {

constexpr int32_t RESOLUTION = 10000 / 640 + 1; // one step of 640 to 100 %

class SkyartecAir : public Cc2500Air {};

TEST_F(SkyartecAir, FramesFollowTheSticks) {
    model("protocol=Skyartec\nnum_channels=7", 7);
    round_trip("Skyartec", 7, RESOLUTION);
}

TEST_F(SkyartecAir, BindPacketsGiveTheIdAndChecksAreKept) {
    model("protocol=Skyartec\nnum_channels=7", 7);
    DecodeResult r = decode("Skyartec", fly("wait 300\n"));
    std::vector<std::string> binds = lines_of(r, "bind");
    ASSERT_FALSE(binds.empty());
    EXPECT_EQ(r.lines[0], binds[0]);
    EXPECT_TRUE(lines_of(r, "skip").empty());
}

} // namespace
