#pragma once
// The A7105 protocols' tests: the packet fixture with the A7105's replies,
// register writes and ids.
#include "protocol/packet_fixture.h"

class A7105Protocol : public PacketTest {
protected:
    void SetUp() override {
        PacketTest::SetUp();
        Model.num_channels = 8;
    }
    Bytes last() const { return bytes(bus.packets.size() - 1); }
    static void queue(const Bytes &reply) {
        ASSERT_TRUE(RADIOSIM_Queue(SIM_A7105, reply.data(), (unsigned)reply.size()));
    }
    static uint16_t le16(const Bytes &b, size_t at) {
        return (uint16_t)(b.at(at) | b.at(at + 1) << 8);
    }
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
};

constexpr unsigned P_AFHDS2A = 10, P_HUBSAN = 11, P_JOYSWAY = 12, P_BUGS3 = 13;
