// The D8 protocols' air read back: Frsky's and Frsky-V8's frames follow the
// sticks; packets off their hop channel or with a bad CRC are skipped.
#include "cc2500_air.h"

namespace {

constexpr int32_t D8_RESOLUTION = 10000 / 600 + 1; // one step of 600 to 100 %

class FrskyAir : public Cc2500Air {};

TEST_F(FrskyAir, TwoWayFramesFollowTheSticks) {
    model("protocol=Frsky\nnum_channels=8", 8);
    round_trip("Frsky", 8, D8_RESOLUTION);
}

TEST_F(FrskyAir, OneWayFramesFollowTheSticks) {
    model("protocol=Frsky-V8\nnum_channels=8", 8);
    round_trip("Frsky-V8", 8, D8_RESOLUTION);
}

TEST_F(FrskyAir, AnotherChannelOrAChangedByteIsSkipped) {
    for (const char *protocol : {"Frsky", "Frsky-V8"}) {
        model(std::string("protocol=") + protocol + "\nnum_channels=8", 8);
        std::string log = fly("wait 300\n");
        std::string first = log.substr(0, log.find('\n') + 1);
        ASSERT_EQ(lines_of(decode(protocol, first), "frame").size(), 1u) << protocol;
        // "air US cc2500 CH ...": the next channel number.
        size_t at = first.find(" cc2500 ") + 8, end = first.find(' ', at);
        std::string moved = first.substr(0, at) +
                            std::to_string(std::stoi(first.substr(at, end - at)) + 1) +
                            first.substr(end);
        DecodeResult r = decode(protocol, moved);
        ASSERT_EQ(r.lines.size(), 1u) << protocol;
        EXPECT_EQ(r.lines[0].rfind("skip", 0), 0u) << protocol;
    }
    // V8's CRC covers every byte: the last channel byte changed.
    model("protocol=Frsky-V8\nnum_channels=8", 8);
    std::string log = fly("wait 300\n");
    std::string first = log.substr(0, log.find('\n') + 1);
    std::string bad = first;
    bad[bad.size() - 5] = bad[bad.size() - 5] == '0' ? '1' : '0';
    DecodeResult r = decode("Frsky-V8", bad);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_NE(r.lines[0].find("bad CRC"), std::string::npos);
}

} // namespace
