// "PPM": the channel count its options allow and the pulse list it puts out.
#include <cstring>
#include <vector>

#include "platform/emulator.h"
#include "platform/stubs.h"
#include "protocol/protocol_fixture.h"

namespace {

class Ppm : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        memset(Channels, 0, sizeof(Channels));
        Model.protocol = P_PPM;
        PROTOCOL_Load();
    }
    void options(int16_t center, int16_t delta, int16_t notch, int16_t frame) {
        const int16_t o[4] = {center, delta, notch, frame};
        memcpy(Model.proto_opts, o, sizeof(o));
    }
    std::vector<uint16_t> pulses() {
        uint16_t p[EMU_MAX_PPM_PULSES];
        return std::vector<uint16_t>(p, p + EMU_PpmPulses(p, EMU_MAX_PPM_PULSES));
    }
    std::vector<uint16_t> run_with(unsigned channels) {
        Model.num_channels = (uint8_t)channels;
        PROTOCOL_Init(1);
        run_ms(1000);
        return pulses();
    }
};

TEST_F(Ppm, UnsetOptionsTakeTheirDefaults) {
    EXPECT_EQ(PROTOCOL_NumChannels(), 10u);
    PROTOCOL_GetOptions();
    EXPECT_EQ(std::vector<int16_t>(Model.proto_opts, Model.proto_opts + 4),
              (std::vector<int16_t>{1100, 400, 400, 22500}));
    EXPECT_EQ(PROTOCOL_NumChannels(), 11u);
}

TEST_F(Ppm, TheChannelCountIsWhatFitsTheFrame) {
    struct Case {
        int16_t center, delta, notch, frame;
        unsigned channels;
    } cases[] = {
        {1100, 400, 400, 22500, 11},
        {1000, 100, 100, 30000, 16}, // 24 fit: capped
        {1800, 700, 500, 10000, 3},
        {1000, -5000, -5000, 30000, 16}, // options out of range count as their limits
        // Where the sync notch decides: ten channels of 2000 fill 20000, but
        // the frame's own notch leaves room for nine; 500 more make ten.
        {1000, 500, 500, 20000, 9},
        {1000, 500, 500, 20500, 10},
        {1000, 500, 500, 20499, 9},
    };
    for (const Case &c : cases) {
        options(c.center, c.delta, c.notch, c.frame);
        EXPECT_EQ(PROTOCOL_NumChannels(), c.channels) << c.center << "/" << c.delta;
    }
}

TEST_F(Ppm, PulsesFollowTheChannelsUnlimited) {
    options(1100, 400, 400, 22500);
    Channels[0] = 15000;
    Channels[1] = -10000;
    Channels[2] = 0;
    Channels[3] = 5000;
    EXPECT_EQ(run_with(4), (std::vector<uint16_t>{1700, 700, 1100, 1300}));
    run_ms(3000);
    EXPECT_EQ(pulses().size(), 4u); // every 3000 units
}

// The callback uses the options as they were taken at the start or at the
// options page's last change, each within its range.
TEST_F(Ppm, OptionsAreTakenAtTheStartAndAtEachChange) {
    options(5000, -5000, 400, 22500); // out of range: 1800 and 100
    Channels[0] = 10000;
    EXPECT_EQ(run_with(1), (std::vector<uint16_t>{1900}));
    options(1100, 400, 400, 22500);
    PROTOCOL_SetOptions();
    run_ms(3000);
    EXPECT_EQ(pulses(), (std::vector<uint16_t>{1500}));
}

TEST_F(Ppm, PulsesNeverReachTheTerminator) {
    options(1000, 700, 100, 30000);
    Channels[0] = -32768;
    Channels[1] = 32767;
    EXPECT_EQ(run_with(2), (std::vector<uint16_t>{1, 3293}));
}

TEST_F(Ppm, AChannelCountPastTheFrameIsClamped) {
    options(1100, 400, 400, 22500);
    EXPECT_EQ(run_with(200).size(), 11u);
}

TEST_F(Ppm, TheTrainerPortInUseForInputStopsTheOutput) {
    Model.ppmin_mode = PPM_IN_CHANNEL;
    EXPECT_TRUE(run_with(4).empty());
    EXPECT_FALSE(timer_enable & (1 << TIMER_PROTOCOL));
}

} // namespace
