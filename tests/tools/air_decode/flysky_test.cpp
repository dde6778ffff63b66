// Flysky's and AFHDS-2A's air read back: bind packets, then the channels.
#include "a7105_air.h"

namespace {

constexpr int32_t FLYSKY_RESOLUTION = 10000 / 497 + 1;  // one step of 497 to 100 %
constexpr int32_t AFHDS2A_RESOLUTION = 10000 / 500 + 1; // one step of 500 to 100 %

const char *const MOVE_STICKS = "wait 1000\nhostkey r\nhostkey r\nhostkey e\nhostkey w\nwait 500\n"
                                "print channels\n";

class FlyskyAir : public A7105Air {};

TEST_F(FlyskyAir, BindPacketsThenFramesThatFollowTheSticks) {
    model("protocol=Flysky\nnum_channels=8", 8);
    DecodeResult r = decode("Flysky", fly(MOVE_STICKS));
    EXPECT_TRUE(r.errors.empty());
    std::vector<std::string> binds = lines_of(r, "bind"), frames = lines_of(r, "frame");
    ASSERT_EQ(binds.size(), 3u);
    EXPECT_EQ(r.lines.front().rfind("bind", 0), 0u);
    EXPECT_NE(binds[0].find(" channel=1"), std::string::npos) << binds[0];
    ASSERT_FALSE(frames.empty());
    std::vector<int32_t> decoded = frame_values(frames.back()), channels = printed_channels();
    ASSERT_EQ(decoded.size(), 8u);
    EXPECT_CHANNELS_NEAR(decoded, channels, FLYSKY_RESOLUTION);
    EXPECT_NE(channels[0], 0);
    EXPECT_NE(channels[3], 0);
}

TEST_F(FlyskyAir, TheIdOptionKeepsOneTransmitter) {
    model("protocol=Flysky\nnum_channels=4\nfixed_id=4660", 4);
    std::string log = fly("wait 300\n");
    EXPECT_FALSE(lines_of(decode("Flysky", log, {4, true, 4660}), "frame").empty());
    EXPECT_TRUE(lines_of(decode("Flysky", log, {4, true, 4661}), "frame").empty());
}

TEST_F(FlyskyAir, Afhds2aFramesFollowTheSticks) {
    model("protocol=AFHDS-2A\nnum_channels=8", 8);
    DecodeResult r = decode("AFHDS-2A", fly(MOVE_STICKS));
    EXPECT_TRUE(r.errors.empty());
    std::vector<std::string> frames = lines_of(r, "frame"), skips = lines_of(r, "skip");
    ASSERT_FALSE(frames.empty());
    ASSERT_FALSE(skips.empty());
    EXPECT_NE(skips[0].find("settings servo_hz=50"), std::string::npos) << skips[0];
    std::vector<int32_t> decoded = frame_values(frames.back()), channels = printed_channels();
    ASSERT_EQ(decoded.size(), 14u);
    decoded.resize(8);
    EXPECT_CHANNELS_NEAR(decoded, channels, AFHDS2A_RESOLUTION);
    EXPECT_NE(channels[0], 0);
}

// The shipped configuration (its hardware file fits the A7105), for the
// model setup page.
class ShippedAir : public AirDecodeTest {
protected:
    void SetUp() override { TEST_CopyShippedConfig(dir.path()); }
};

// The model setup page's Bind button starts the handshake; an injected
// receiver reply moves it on to the data phase.
TEST_F(ShippedAir, Afhds2aBindsFromTheModelPageOnAReceiversReply) {
    model("protocol=AFHDS-2A\nnum_channels=8", 8);
    std::string reply = "bc 01 02 03 04 11 22 33 44 01";
    for (int i = 0; i < 41; i++) reply += " ff";
    std::string log = fly("radio model\nwait 4000\n"
                          "touch 240 100\nwait 100\nuntouch\nwait 300\n"     // the model menu
                          "press Right\nwait 100\nrelease Right\nwait 300\n" // model setup
                          "touch 384 236\nwait 100\nuntouch\nwait 100\n"     // Bind
                          "receive a7105 " +
                          reply + "\nwait 500\n");
    DecodeResult r = decode("AFHDS-2A", log);
    EXPECT_TRUE(r.errors.empty());
    // Data, then the search for the receiver, its learned id, data again.
    size_t search = 0, reply_phase = 0, data_after = 0;
    for (const std::string &line : r.lines) {
        bool bind = line.rfind("bind", 0) == 0;
        if (bind && line.find(" hops=") != std::string::npos) search++;
        if (bind && line.find(" rxid=" + std::to_string(0x44332211u)) != std::string::npos)
            reply_phase++;
        if (reply_phase && line.rfind("frame", 0) == 0) data_after++;
    }
    EXPECT_GT(search, 0u);
    EXPECT_EQ(reply_phase, 4u);
    EXPECT_GT(data_after, 0u);
}

} // namespace
