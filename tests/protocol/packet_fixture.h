#pragma once
// A protocol test that watches the packets through the chip models, with the
// protocol's delays counted in microseconds as on the air.
#include <cstring>

#include "mixer/mixer.h"
#include "protocol/protocol_fixture.h"
#include "support/bus_recorder.h"

class PacketTest : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        CLOCK_SetProtocolMicroseconds(true);
        bus.attach(true);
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
    Bytes bytes(size_t i) const {
        const SimPacket &p = bus.packets[i];
        return Bytes(p.bytes, p.bytes + p.len);
    }
    // The bytes of the last write to a register, from the command frames.
    Bytes writes(uint8_t reg) const {
        Bytes last;
        for (const Bytes &f : bus.frames[SIM_CYRF6936])
            if (!f.empty() && f[0] == (0x80 | reg)) last.assign(f.begin() + 1, f.end());
        return last;
    }
    bool updated(unsigned n) const { return Telemetry.updated[n / 32] >> (n % 32) & 1; }
    BusRecorder bus;
};
