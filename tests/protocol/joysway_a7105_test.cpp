// Joysway through the chip model: its bind cycle of 254 packets, the
// channel plan and the channel bytes.
#include "protocol/a7105_fixture.h"

namespace {

class Joysway : public A7105Protocol {};

TEST_F(Joysway, EveryStartBindsAndTheCycleRestartsAfter254Packets) {
    Model.num_channels = 4;
    start(P_JOYSWAY);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
    size_t frames_from = bus.frames[SIM_A7105].size();
    packets(257);
    std::vector<uint8_t> channels;
    for (size_t i = 0; i < 8; i++) channels.push_back(bus.packets[i].channel);
    EXPECT_EQ(channels, (std::vector<uint8_t>{10, 48, 48, 48, 49, 48, 50, 48}));
    EXPECT_EQ(bus.packets[254].channel, 10);
    EXPECT_EQ(bus.packets[255].channel, 48);
    // The bind id for the first two packets of each cycle, then the own id.
    Bytes first = bytes(0);
    uint32_t id = (uint32_t)first.at(1) << 24 | (uint32_t)first.at(2) << 16 |
                  (uint32_t)first.at(3) << 8 | first.at(4);
    EXPECT_EQ(id & 0xF8000000, 0xF8000000);
    Bytes own = {0x06, first.at(1), first.at(2), first.at(3), first.at(4)};
    Bytes bind = {0x06, 0x54, 0x75, 0xC5, 0x2A};
    EXPECT_EQ(ids_written(frames_from), (std::vector<Bytes>{bind, own, bind, own}));
    EXPECT_EQ(first[0], 0xDD);
    EXPECT_EQ(first[14], 0x30);
    EXPECT_EQ(bytes(1).at(0), 0xFF);
    EXPECT_EQ(bytes(1).at(14), 0xAA);
    EXPECT_EQ(bytes(254).at(0), 0xDD);
}

TEST_F(Joysway, ChannelBytesScaleClampAndFillMissingChannels) {
    Model.num_channels = 3;
    Channels[0] = -10000;
    Channels[1] = 10000;
    Channels[2] = 20000;
    Channels[3] = 10000; // not a model channel
    start(P_JOYSWAY);
    packets(1);
    Bytes b = bytes(0);
    EXPECT_EQ(b[6], 0);
    EXPECT_EQ(b[7], 204);
    EXPECT_EQ(b[10], 255);
    EXPECT_EQ(b[11], 100);
    for (size_t at : {5u, 8u, 9u, 12u, 13u}) EXPECT_EQ(b[at], at == 5 ? 0 : 100) << at;
    uint8_t sum = 0;
    for (size_t i = 0; i < 15; i++) sum = (uint8_t)(sum + b[i]);
    EXPECT_EQ(b[15], sum);
}

TEST_F(Joysway, PacketsFollowEvery6Ms) {
    start(P_JOYSWAY);
    run_ms(3 + 6 * 10 - 1); // the first at 2.4 ms
    EXPECT_EQ(bus.packets.size(), 10u);
}

} // namespace
