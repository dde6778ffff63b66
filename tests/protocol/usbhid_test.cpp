// "USBHID": the joystick report built from the channels.
#include <array>
#include <cstring>

#include "platform/emulator.h"
#include "platform/stubs.h"
#include "protocol/protocol_fixture.h"

namespace {

class UsbHid : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        memset(Channels, 0, sizeof(Channels));
    }
    typedef std::array<int, 9> Report;
    // Starts the protocol with this channel count and returns the report found after a second:
    // eight signed axes, then the button byte. Channels must be set before the call.
    Report report(unsigned channels) {
        Model.num_channels = (uint8_t)channels;
        start(P_USBHID);
        run_ms(1000);
        int8_t r[EMU_MAX_HID_REPORT];
        EXPECT_EQ(EMU_HidReport(r, EMU_MAX_HID_REPORT), 9u);
        Report out;
        for (size_t i = 0; i < out.size(); i++) out[i] = r[i];
        return out;
    }
};

TEST_F(UsbHid, AxesAreChannelsInPercentLimitedToASignedByte) {
    // Dividing by 100 truncates toward zero, so -50 and 99 both give 0 and 12750 gives 127. The
    // lower limit is -127, not -128, as -15000 shows.
    const int32_t values[8] = {12750, 20000, -15000, -50, 5000, -12700, 99, 100};
    memcpy(Channels, values, sizeof(values));
    EXPECT_EQ(report(8), (Report{127, 127, -127, 0, 50, -127, 0, 1, 0}));
}

TEST_F(UsbHid, ChannelsBeyondTheModelsCountReadZero) {
    for (int32_t &c : Channels) c = 10000;
    EXPECT_EQ(report(2), (Report{100, 100, 0, 0, 0, 0, 0, 0, 0x03}));
}

TEST_F(UsbHid, ButtonsAreTheNinthToTwelfthChannelsAboveZero) {
    Channels[8] = 101;
    Channels[9] = 99; // 0 % after the division
    Channels[10] = -5000;
    Channels[11] = 10000;
    // Channel 9 sets bit 0 (101 / 100 = 1) and channel 12 sets bit 3: 0x01 | 0x08 = 0x09.
    EXPECT_EQ(report(12)[8], 0x09);
}

TEST_F(UsbHid, NoReportWhileTheHostHasNotTakenTheLast) {
    report(4);
    // The last transfer now counts as pending. A newly built report would show 100 on axis 0, so
    // the 0 read below proves the old one stayed.
    PrevXferComplete = 0;
    Channels[0] = 10000;
    run_ms(50000);
    int8_t r[EMU_MAX_HID_REPORT];
    ASSERT_EQ(EMU_HidReport(r, EMU_MAX_HID_REPORT), 9u);
    EXPECT_EQ(r[0], 0);
    PROTOCOL_DeInit();
    EXPECT_EQ(EMU_HidReport(r, EMU_MAX_HID_REPORT), 0u); // the device is gone
}

} // namespace
