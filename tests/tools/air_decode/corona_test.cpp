// Corona's air read back: the frames follow the sticks.
#include "cc2500_air.h"

namespace {

// 10000 / 500 is 20, and one more allows for rounding, so a decoded value may be off by 21.
constexpr int32_t RESOLUTION = 10000 / 500 + 1; // one microsecond of 500 to 100 %

class CoronaAir : public Cc2500Air {};

TEST_F(CoronaAir, FramesFollowTheSticks) {
    model("protocol=Corona\nnum_channels=8", 8);
    round_trip("Corona", 8, RESOLUTION);
}

TEST_F(CoronaAir, IdPacketsComeBeforeV2sAndAfterEachFdv3Cycle) {
    for (const char *format : {"V2", "FDV3"}) {
        // Each pass writes the model file anew, so the two formats fly one after the other in the
        // same directory.
        model(std::string("protocol=Corona\nnum_channels=8\n[protocol_opts]\nFormat=") + format, 8);
        DecodeResult r = decode("Corona", fly("wait 3500\n"));
        ASSERT_FALSE(r.lines.empty());
        // rfind from position 0 tests a prefix: V2's log must open with a bind line, FDV3's with a
        // frame. The checks below then require both kinds in either format.
        EXPECT_EQ(r.lines[0].rfind(format == std::string("V2") ? "bind" : "frame", 0), 0u)
            << format;
        EXPECT_FALSE(lines_of(r, "bind").empty()) << format;
        EXPECT_FALSE(lines_of(r, "frame").empty()) << format;
        EXPECT_TRUE(lines_of(r, "skip").empty()) << format;
    }
}

} // namespace
