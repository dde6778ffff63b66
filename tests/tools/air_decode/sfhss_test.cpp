// S-FHSS's air read back: the frames follow the sticks.
#include "cc2500_air.h"

namespace {

constexpr int32_t RESOLUTION = 10000 / 410 + 1; // one step of 410 to 100 %

class SFHSSAir : public Cc2500Air {};

TEST_F(SFHSSAir, FramesFollowTheSticks) {
    model("protocol=S-FHSS\nnum_channels=8", 8);
    round_trip("S-FHSS", 8, RESOLUTION);
}

} // namespace
