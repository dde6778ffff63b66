#pragma once
// Decoder tests of the CC2500 protocols: the module fitted in the hardware
// file, so the protocol starts.
#include "air_fixture.h"

class Cc2500Air : public AirDecodeTest {
protected:
    void SetUp() override {
        dir.write("filesystem/zuve12/hardware.ini", "[modules]\nenable-cc2500 = A14\n");
    }
    // Flies the model with sticks moved; the last frame decoded and the
    // channels printed last, both cut to count.
    void round_trip(const std::string &protocol, unsigned count, int32_t resolution) {
        std::string log = fly("radio model\nwait 300\nhostkey r\nhostkey r\nhostkey e\nhostkey "
                              "w\nwait 200\nprint channels\n");
        DecodeResult r = decode(protocol, log);
        EXPECT_TRUE(r.errors.empty());
        EXPECT_TRUE(lines_of(r, "skip").empty()) << lines_of(r, "skip")[0];
        std::vector<std::string> frames = lines_of(r, "frame");
        ASSERT_FALSE(frames.empty());
        std::vector<int32_t> decoded = frame_values(frames.back()), channels = printed_channels();
        ASSERT_GE(decoded.size(), count);
        decoded.resize(count);
        EXPECT_CHANNELS_NEAR(decoded, channels, resolution);
        EXPECT_NE(channels[0], 0); // the sticks moved, so the comparison means something
        EXPECT_NE(channels[3], 0);
    }
};
