// The WK protocols read back: bind packets with their hops, then the
// channels of the data packets, beacons and other ids skipped.
#include "air_fixture.h"

namespace {

class WkAir : public AirDecodeTest {};

TEST_F(WkAir, BindThenFramesFollowTheSticks) {
    struct Case {
        const char *protocol;
        unsigned channels, decoded;
        int32_t resolution;
    } cases[] = {
        {"WK2801", 8, 8, 10000 / 400 + 1},
        {"WK2601", 6, 4, 10000 / 400 + 1}, // channels 1...4 are read back
        // Past 99.8 % the coarse part stops and the fine one counts in fours.
        {"WK2401", 4, 4, 4 * 10000 / 2048 + 1},
    };
    for (const Case &c : cases) {
        model(std::string("protocol=") + c.protocol +
                  "\nnum_channels=" + std::to_string(c.channels),
              c.channels);
        DecodeResult r = decode(c.protocol, fly(MOVE_STICKS));
        EXPECT_TRUE(r.errors.empty());
        ASSERT_FALSE(r.lines.empty()) << c.protocol;
        EXPECT_EQ(r.lines.front().rfind("bind", 0), 0u) << r.lines.front();
        EXPECT_NE(r.lines.front().find(" hops=4,8,12"), std::string::npos) << r.lines.front();
        expect_last_frame(r, c.decoded, c.resolution);
    }
}

TEST_F(WkAir, BeaconsAndOtherIdsAreSkipped) {
    model("protocol=WK2801\nnum_channels=8\nfixed_id=74565", 8); // 0x12345: id 0x48c45 on air
    std::string log = fly("wait 300\n");
    DecodeResult all = decode("WK2801", log, {0, true, 0x48C45});
    EXPECT_FALSE(lines_of(all, "frame").empty());
    bool beacon = false;
    for (const std::string &line : lines_of(all, "skip"))
        beacon |= line.find("beacon") != std::string::npos;
    EXPECT_TRUE(beacon);
    DecodeResult other = decode("WK2801", log, {0, true, 0x58C45});
    EXPECT_TRUE(lines_of(other, "frame").empty());
}

} // namespace
