// J6Pro read back: the data packets' eight channels follow the sticks.
#include "air_fixture.h"

namespace {

class J6ProAir : public AirDecodeTest {};

TEST_F(J6ProAir, FramesFollowTheSticks) {
    model("protocol=J6Pro\nnum_channels=6", 6);
    DecodeResult r = decode("J6Pro", fly(MOVE_STICKS));
    EXPECT_TRUE(r.errors.empty());
    EXPECT_TRUE(lines_of(r, "skip").empty());
    // 10000 / 512 + 1 is 20, one step of 512 to 100 % rounded up.
    expect_last_frame(r, 8, 10000 / 512 + 1, 6);
}

TEST_F(J6ProAir, BindPacketsNameTheTransmitter) {
    // Both packets carry the same six id bytes, 4e to d5. Only the first may give a bind line; the
    // second starts with 05 and is passed over as a confirmation.
    DecodeResult r =
        decode("J6Pro", "air 5 cyrf6936 82 01 01 56 4e 1b 9c 37 62 d5\n"
                        "air 9 cyrf6936 84 05 07 09 4e 1b 9c 37 62 d5 01 02 03 04 05 06\n");
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0], "bind 5 mfg=4e1b9c3762d5");
    EXPECT_EQ(r.lines[1], "skip 9 bind confirmation");
}

} // namespace
