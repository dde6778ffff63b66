// Hubsan4's air read back: the handshake run in a script by injected
// replies, then frames that follow the sticks.
#include "a7105_air.h"

namespace {

constexpr int32_t HUBSAN_RESOLUTION = 10000 / 128 + 1; // one step of 128 to 100 %

class HubsanAir : public A7105Air {};

TEST_F(HubsanAir, TheScriptedHandshakeReachesTheDataPhase) {
    model("protocol=Hubsan4\nnum_channels=4", 4);
    // Four intact replies (the last byte makes each sum zero); the last
    // confirms with 9 in byte 1.
    std::string log = fly("radio model\n"
                          "receive a7105 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 fe\n"
                          "receive a7105 04 00 12 34 56 78 00 00 00 00 00 00 00 00 00 e8\n"
                          "receive a7105 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 fe\n"
                          "receive a7105 0a 09 00 00 00 00 00 00 00 00 00 00 00 00 00 ed\n"
                          "wait 1000\nhostkey r\nhostkey r\nhostkey e\nwait 500\nprint channels\n");
    DecodeResult r = decode("Hubsan4", log);
    EXPECT_TRUE(r.errors.empty());
    std::vector<std::string> binds = lines_of(r, "bind"), frames = lines_of(r, "frame");
    ASSERT_EQ(binds.size(), 4u);
    EXPECT_NE(binds[3].find("kind=9"), std::string::npos) << binds[3];
    ASSERT_FALSE(frames.empty());
    std::vector<int32_t> decoded = frame_values(frames.back()), channels = printed_channels();
    ASSERT_EQ(decoded.size(), 4u);
    EXPECT_CHANNELS_NEAR(decoded, channels, HUBSAN_RESOLUTION);
    EXPECT_NE(channels[0], 0);
}

TEST_F(HubsanAir, OnTheEchoBusTheHandshakeStaysInItsLastStep) {
    model("protocol=Hubsan4\nnum_channels=4", 4);
    DecodeResult r = decode("Hubsan4", fly("wait 500\n"));
    EXPECT_TRUE(lines_of(r, "frame").empty());
    std::vector<std::string> binds = lines_of(r, "bind");
    ASSERT_GT(binds.size(), 5u);
    EXPECT_NE(binds.back().find("kind=9"), std::string::npos) << binds.back();
}

} // namespace
