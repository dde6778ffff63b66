// The mixer on the real-time tick while the main thread publishes new lists
// and edits a slot in place: every cycle evaluates one whole list with the
// curves prepared for it. Built and run under ThreadSanitizer too, where
// any unordered access to the list or its prepared slots is an error.
#include <gtest/gtest.h>

#include "mixer_fixture.h"
#include "platform/clock.h"
#include "platform/host_tick/host_tick.h"
#include "platform/target.h"

namespace {

Target realtime() {
    Target t = TEST_NeutralTarget();
    HOSTTICK_Attach(&t);
    return t;
}
const Target realtime_target = realtime();

// Ch1 from the aileron stick through a smooth curve level at percent.
MixerEntry level_mixer(int percent) {
    MixerEntry m = make_mixer(INP_AILERON, 0);
    m.curve.type = CURVE_5POINT;
    m.curve.smooth = 1;
    for (int i = 0; i < 5; i++) m.curve.points[i] = (int8_t)percent;
    return m;
}

TEST(MixerPublish, EveryCycleSeesOneWholeList) {
    reset_mixer_test();
    Model.templates[0] = MIXERTEMPLATE_COMPLEX;
    const MixerEntry up = level_mixer(40), down = level_mixer(-40);
    ASSERT_EQ(MIXER_SetMixers(&up, 1), 1);
    TARGET_Install(&realtime_target);
    CLOCK_Init();
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, MEDIUM_PRIORITY_MSEC);
    int torn = 0, changes = 0;
    while (HOSTTICK_Count() < 100) { // ticks since CLOCK_Init started the tick thread
        if (changes % 2) {
            ASSERT_EQ(MIXER_SetMixers(changes % 4 == 1 ? &down : &up, 1), 1);
        } else {
            for (auto &point : Model.mixers[0].curve.points) point = (int8_t)-point;
            MIXER_MixerChanged(&Model.mixers[0]);
        }
        changes++;
        CLOCK_SafePoint();
        int32_t seen = Channels[0];
        if (seen != 4000 && seen != -4000 && seen != 0) torn++;
        CLOCK_WaitStep();
    }
    HOSTTICK_Stop();
    EXPECT_EQ(torn, 0);
    EXPECT_GT(changes, 10);
}

} // namespace
