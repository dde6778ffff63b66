#pragma once
// The A7105 protocols' tests: the chip model answering, delays counted in
// microseconds, and the packets sent as the chip received them.
#include <cstring>

#include "protocol/protocol_fixture.h"
#include "support/bus_recorder.h"

class A7105Protocol : public ProtocolTest {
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
        for (int ms = 0; ms < 200000 && bus.packets.size() < want; ms++) run_ms(1);
        ASSERT_GE(bus.packets.size(), want);
    }
    Bytes sent(size_t i) const {
        const SimPacket &p = bus.packets.at(i);
        return Bytes(p.bytes, p.bytes + p.len);
    }
    Bytes last() const { return sent(bus.packets.size() - 1); }
    static void queue(const Bytes &reply) {
        ASSERT_TRUE(RADIOSIM_Queue(SIM_A7105, reply.data(), (unsigned)reply.size()));
    }
    static uint16_t le16(const Bytes &b, size_t at) {
        return (uint16_t)(b.at(at) | b.at(at + 1) << 8);
    }
    static bool updated(unsigned n) { return Telemetry.updated[n / 32] >> (n % 32) & 1; }
    // The register writes (register, value) among the chip's frames from
    // frame `from` on.
    std::vector<Bytes> writes_of(uint8_t reg, size_t from = 0) const {
        std::vector<Bytes> found;
        const Frames &f = bus.frames[SIM_A7105];
        for (size_t i = from; i < f.size(); i++)
            if (f[i].size() == 2 && f[i][0] == reg) found.push_back(f[i]);
        return found;
    }
    // The ids written to the chip (frames 0x06 and four bytes), in order,
    // from frame `from` on.
    std::vector<Bytes> ids_written(size_t from = 0) const {
        std::vector<Bytes> found;
        const Frames &f = bus.frames[SIM_A7105];
        for (size_t i = from; i < f.size(); i++)
            if (f[i].size() == 5 && f[i][0] == 0x06) found.push_back(f[i]);
        return found;
    }
    BusRecorder bus;
};

constexpr unsigned P_AFHDS2A = 10, P_HUBSAN = 11, P_JOYSWAY = 12, P_BUGS3 = 13;
