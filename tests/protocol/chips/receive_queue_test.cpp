// The chip models' receive queue as each driver sees it: replies queued
// together arrive one per receive window, in order, and once they are
// taken nothing more comes.
#include "protocol/chips/a7105.h"
#include "protocol/chips/cc2500.h"
#include "protocol/chips/cyrf6936.h"
#include "protocol/chips/nrf24l01.h"
#include "protocol/protocol_fixture.h"
#include "support/bus_recorder.h"

namespace {

constexpr uint8_t REPLY_LEN = 3;

struct ChipCase {
    const char *name;
    SimChip chip;
    void (*start)();
    // Opens a receive window; the reply it brought, or nothing.
    Bytes (*window)();
};

Bytes cyrf_window() {
    CYRF_StartReceive();
    if (!(CYRF_ReadRegister(0x07) & 0x02)) return {}; // no receive-complete
    Bytes got(CYRF_ReadRegister(0x09));
    CYRF_ReadDataPacketLen(got.data(), (uint8_t)got.size());
    return got;
}

Bytes a7105_window() {
    A7105_Strobe(0xC0);
    if (A7105_ReadReg(0x00) & 0x01) return {}; // still waiting
    Bytes got(REPLY_LEN);
    A7105_ReadData(got.data(), REPLY_LEN);
    return got;
}

Bytes cc2500_window() {
    CC2500_Strobe(0x34);
    uint8_t count;
    CC2500_ReadRegisterMulti(0x3B, &count, 1);
    Bytes got(count);
    CC2500_ReadData(got.data(), count);
    return got;
}

Bytes nrf24_window() {
    if (!(NRF24L01_GetStatus() & 0x40)) return {}; // no RX_DR
    // The flag first: the model fills the freed FIFO at the next frame.
    NRF24L01_WriteReg(0x07, 0x40);
    Bytes got(REPLY_LEN);
    NRF24L01_ReadPayload(got.data(), REPLY_LEN);
    return got;
}

const ChipCase chips[] = {
    {"cyrf6936", SIM_CYRF6936, [] { CYRF_Reset(); }, cyrf_window},
    {"a7105", SIM_A7105, [] { A7105_Reset(); }, a7105_window},
    {"cc2500", SIM_CC2500, [] { CC2500_Reset(); }, cc2500_window},
    {"nrf24l01", SIM_NRF24L01,
     [] {
         NRF24L01_Initialize();
         NRF24L01_SetTxRxMode(RADIO_RX);
     },
     nrf24_window},
};

class ReceiveQueue : public ProtocolTest {
protected:
    BusRecorder bus;
};

TEST_F(ReceiveQueue, QueuedRepliesArriveOnePerWindowInOrder) {
    const Bytes first = {0x11, 0x12, 0x13}, second = {0x21, 0x22, 0x23};
    for (const ChipCase &c : chips) {
        SCOPED_TRACE(c.name);
        bus.attach(true);
        c.start();
        ASSERT_TRUE(RADIOSIM_Queue(c.chip, first.data(), REPLY_LEN));
        ASSERT_TRUE(RADIOSIM_Queue(c.chip, second.data(), REPLY_LEN));
        EXPECT_EQ(c.window(), first);
        EXPECT_EQ(RADIOSIM_Queued(c.chip), 1u);
        EXPECT_EQ(c.window(), second);
        EXPECT_EQ(RADIOSIM_Queued(c.chip), 0u);
        EXPECT_EQ(c.window(), Bytes{});
    }
}

} // namespace
