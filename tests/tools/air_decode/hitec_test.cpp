// Hitec's air read back: the frames follow the sticks.
#include "cc2500_air.h"

namespace {

constexpr int32_t RESOLUTION =
    10000 / 1024 * 2 + 1; // a step of 1024 to 100 %, then the pulse scale

class HitecAir : public Cc2500Air {};

TEST_F(HitecAir, FramesFollowTheSticks) {
    model("protocol=Hitec\nnum_channels=8", 8);
    round_trip("Hitec", 8, RESOLUTION);
}

} // namespace
