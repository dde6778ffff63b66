// SymaX read back: five bind packets with the address, then the sticks, for
// the standard and the X5C receivers.
#include "nrf24l01_air.h"

namespace {

constexpr int32_t SYMAX_RESOLUTION = 10000 / 127 + 1; // one step of 127 to 100 %

class SymaxAir : public Nrf24l01Air {};

TEST_F(SymaxAir, BindPacketsThenFramesThatFollowTheSticks) {
    struct Case {
        const char *options;
        const char *first_bind;
    } cases[] = {
        {"", " channel=75"},                                 // standard: 0x4B first
        {"[protocol_opts]\nSymaX5C=On\n", "x5c channel=39"}, // X5C: 0x27 first
    };
    for (const Case &c : cases) {
        model(std::string("protocol=SymaX\nnum_channels=6\nfixed_id=4660\n") + c.options, 6);
        DecodeResult r = decode("SymaX", fly(MOVE_STICKS));
        EXPECT_TRUE(r.errors.empty());
        std::vector<std::string> binds = lines_of(r, "bind");
        ASSERT_EQ(binds.size(), 5u) << c.options;
        EXPECT_NE(binds[0].find(c.first_bind), std::string::npos) << binds[0];
        // The set-up packet of 15 bytes comes before the binds.
        EXPECT_NE(r.lines.front().find("not 10 or 16 bytes"), std::string::npos);
        expect_last_frame(r, 4, SYMAX_RESOLUTION);
    }
}

TEST_F(SymaxAir, SwitchesAndChecks) {
    // Channel 5 and 8 on, sticks at centre, then the same with a bad check.
    DecodeOptions eight;
    eight.channels = 8;
    DecodeResult r = decode("SymaX",
                            "air 1 nrf24l01 10 80 00 00 00 00 c0 40 80 00 d5\n"
                            "air 2 nrf24l01 10 80 00 00 00 00 c0 40 80 00 d6\n"
                            "air 3 nrf24l01 75 a2 56 34 12 00 aa aa aa 00 cd\n",
                            eight);
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0], "frame 1 0 0 0 0 10000 -10000 -10000 10000");
    EXPECT_EQ(r.lines[1], "skip 2 bad check");
    EXPECT_EQ(r.lines[2], "bind 3 address=00123456a2 channel=75");
}

} // namespace
