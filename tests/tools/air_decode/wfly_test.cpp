// WFLY read back: the channel packets between the hop announcements.
#include "air_fixture.h"

namespace {

class WflyAir : public AirDecodeTest {};

TEST_F(WflyAir, FramesFollowTheSticks) {
    for (unsigned count : {4u, 9u}) {
        model("protocol=WFLY\nnum_channels=" + std::to_string(count), count);
        DecodeResult r = decode("WFLY", fly(MOVE_STICKS));
        EXPECT_TRUE(r.errors.empty());
        // The tolerance of 1 below allows for a log that ends between two announcements.
        std::vector<std::string> frames = lines_of(r, "frame"), skips = lines_of(r, "skip");
        // One announcement for every three channel packets.
        EXPECT_NEAR((double)skips.size(), (double)frames.size() / 3.0, 1.0);
        for (const std::string &s : skips) EXPECT_NE(s.find("hop announcement"), std::string::npos);
        // 10000 / 348 + 1 is 29, one step of 348 to 100 % rounded up.
        expect_last_frame(r, count, 10000 / 348 + 1);
    }
}

TEST_F(WflyAir, TheBindPacketGivesTheAddress) {
    // The last byte is the low byte of the sum of the fifteen before it: they add up to 1297, or
    // 0x511, so 11 is right and 12 is refused. The address comes from bytes 5 and 6, the channel
    // from byte 7 (0x0f).
    DecodeResult r =
        decode("WFLY", "air 7 cyrf6936 9 1c a7 60 04 04 12 34 0f c5 40 8a 37 e0 e8 03 11\n"
                       "air 8 cyrf6936 9 1c a7 60 04 04 12 34 0f c5 40 8a 37 e0 e8 03 12\n");
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0], "bind 7 address=1234 channel=15");
    EXPECT_EQ(r.lines[1], "skip 8 bad sum");
}

} // namespace
