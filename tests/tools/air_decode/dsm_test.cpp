// DSM2 and DSMX read back: the channel words of one or two packets a frame,
// the bind packet's id and count, and another transmitter's packets skipped.
#include "air_fixture.h"

namespace {

// One step of the channel scale: 682 (DSMX) or 341 (DSM2) to 100 %.
constexpr int32_t DSMX_RESOLUTION = 10000 / 682 + 1, DSM2_RESOLUTION = 10000 / 341 + 1;

class DsmAir : public AirDecodeTest {};

TEST_F(DsmAir, FramesFollowTheSticksAtEachResolution) {
    struct Case {
        const char *protocol;
        unsigned channels;
        int32_t resolution;
    } cases[] = {
        {"DSMX", 6, DSMX_RESOLUTION}, // one packet a frame, seven slots
        {"DSMX", 8, DSMX_RESOLUTION}, // two halves
        {"DSM2", 7, DSM2_RESOLUTION},
        {"DSM2", 10, DSM2_RESOLUTION},
    };
    for (const Case &c : cases) {
        model(std::string("protocol=") + c.protocol +
                  "\nnum_channels=" + std::to_string(c.channels),
              c.channels);
        DecodeResult r = decode(c.protocol, fly(MOVE_STICKS));
        EXPECT_TRUE(r.errors.empty());
        EXPECT_TRUE(lines_of(r, "skip").empty()) << c.protocol;
        // Six channels still fill all seven slots of the packet.
        expect_last_frame(r, c.channels < 7 ? 7u : c.channels, c.resolution, c.channels);
    }
}

TEST_F(DsmAir, TheBindPacketGivesIdAndChannelCount) {
    // The bind packet of id 12 34 56 78 with seven channels on DSMX.
    std::string log = "air 1000 cyrf6936 13 ed cb a9 87 ed cb a9 87 07 40 01 07 a2 00 08 31\n"
                      "air 2000 cyrf6936 13 ed cb a9 87 ed cb a9 87 07 40 01 07 a2 00 08 32\n";
    DecodeResult r = decode("DSMX", log);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0], "bind 1000 id=12345678 channels=7 type=0xa2");
    EXPECT_NE(r.lines[1].rfind("bind", 0), 0u); // a wrong sum: not a bind packet
}

TEST_F(DsmAir, TheIdOptionSkipsAnotherTransmittersPackets) {
    model("protocol=DSMX\nnum_channels=7\nfixed_id=305419896", 7); // 0x12345678
    std::string log = fly("wait 300\n");
    EXPECT_FALSE(lines_of(decode("DSMX", log, {0, true, 0x12345678}), "frame").empty());
    DecodeResult other = decode("DSMX", log, {0, true, 0x12345679});
    EXPECT_TRUE(lines_of(other, "frame").empty());
    EXPECT_FALSE(lines_of(other, "skip").empty());
    // DSM2 sends the same id bytes inverted.
    model("protocol=DSM2\nnum_channels=7\nfixed_id=305419896", 7);
    EXPECT_FALSE(
        lines_of(decode("DSM2", fly("wait 300\n"), {0, true, 0x12345678}), "frame").empty());
}

} // namespace
