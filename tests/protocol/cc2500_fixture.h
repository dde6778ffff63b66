#pragma once
// Protocol tests on the CC2500: the packet test's chip models and
// microsecond delays, an eight-channel model at rest.
#include "protocol/packet_fixture.h"

class Cc2500Test : public PacketTest {
protected:
    void SetUp() override {
        PacketTest::SetUp();
        Model.num_channels = 8;
    }
    uint8_t byte(size_t i, unsigned k) const { return bus.packets.at(i).bytes[k]; }
    // How often the chip got exactly this command frame.
    size_t frames(const Bytes &frame) const {
        size_t n = 0;
        for (const Bytes &f : bus.frames[SIM_CC2500]) n += f == frame;
        return n;
    }
};
