#pragma once
// Protocol tests on the CC2500: the chip model answering and recording,
// protocol delays in microseconds, an eight-channel model at rest.
#include <cstring>

#include "mixer/mixer.h"
#include "protocol/protocol_fixture.h"
#include "support/bus_recorder.h"

class Cc2500Test : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        CLOCK_SetProtocolMicroseconds(true);
        bus.attach(true);
        Model.num_channels = 8;
        memset(Channels, 0, sizeof(Channels));
    }
    void TearDown() override {
        ProtocolTest::TearDown();
        CLOCK_SetProtocolMicroseconds(false);
    }
    // Runs until n more packets went out.
    void packets(size_t n) {
        size_t want = bus.packets.size() + n;
        for (int ms = 0; ms < 100000 && bus.packets.size() < want; ms++) run_ms(1);
        ASSERT_GE(bus.packets.size(), want);
    }
    uint8_t byte(size_t i, unsigned k) const { return bus.packets.at(i).bytes[k]; }
    Bytes bytes(size_t i) const {
        const SimPacket &p = bus.packets.at(i);
        return Bytes(p.bytes, p.bytes + p.len);
    }
    // How often the chip got exactly this command frame.
    size_t frames(const Bytes &frame) const {
        size_t n = 0;
        for (const Bytes &f : bus.frames[SIM_CC2500]) n += f == frame;
        return n;
    }
    static bool updated(unsigned n) { return Telemetry.updated[n / 32] >> (n % 32) & 1; }

    BusRecorder bus;
};
