// The CC2500 driver's frames for each operation, and the chip model's answers.
#include "config/tx.h"
#include "protocol/chips/cc2500.h"
#include "protocol/protocol_fixture.h"
#include "support/bus_recorder.h"

namespace {

// The recorder is attached with false here, which suits checks of the bytes written; a test that
// needs answers from the chip model attaches again with true. frames() returns a reference to the
// live list, so it grows with each operation until bus.clear().
class Cc2500 : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        bus.attach(false);
    }
    const Frames &frames() { return bus.frames[SIM_CC2500]; }
    BusRecorder bus;
};

const uint8_t data3[3] = {0x02, 0x11, 0x22};

// The address byte carries the access type: 0x80 marks a read and 0x40 a burst. Register 0x0E is
// thus read as 0x8E, a burst write to 0x3E goes out as 0x7E, and a burst read of 0x3B as 0xFB.
// Without those bits 0x3B is a strobe, which WriteData sends before it fills the FIFO.
TEST_F(Cc2500, EachOperationWritesItsRegisters) {
    struct Case {
        const char *name;
        void (*op)();
        Frames frames;
    } cases[] = {
        {"WriteReg", [] { CC2500_WriteReg(0x0A, 5); }, {{0x0A, 5}}},
        {"ReadReg", [] { CC2500_ReadReg(0x0E); }, {{0x8E, 0}}},
        {"WriteMulti", [] { CC2500_WriteRegisterMulti(0x3E, data3, 2); }, {{0x7E, 0x02, 0x11}}},
        {"ReadMulti",
         [] {
             uint8_t buf[2];
             CC2500_ReadRegisterMulti(0x3B, buf, 2);
         },
         {{0xFB, 0, 0}}},
        {"Strobe", [] { CC2500_Strobe(0x34); }, {{0x34}}},
        {"Reset", [] { CC2500_Reset(); }, {{0x30}, {0x02, 0x2F}, {0x00, 0x2F}, {0x8E, 0}}},
        {"WriteData",
         [] { CC2500_WriteData(data3, 3); },
         {{0x3B}, {0x7F, 0x02, 0x11, 0x22}, {0x35}}},
        {"ReadData",
         [] {
             uint8_t buf[2];
             CC2500_ReadData(buf, 2);
         },
         {{0xFF, 0, 0}}},
        {"TxMode", [] { CC2500_SetTxRxMode(RADIO_TX); }, {{0x00, 0x2F}, {0x02, 0x6F}}},
        {"RxMode", [] { CC2500_SetTxRxMode(RADIO_RX); }, {{0x02, 0x2F}, {0x00, 0x6F}}},
        {"Power0", [] { CC2500_SetPower(0); }, {{0x3E, 0x60}}},
        {"Power9", [] { CC2500_SetPower(9); }, {{0x3E, 0xFF}}},
    };
    for (const auto &c : cases) {
        bus.clear();
        c.op();
        EXPECT_EQ(frames(), c.frames) << c.name;
    }
}

// The expected frames are those of RADIO_RX in the default configuration. The line set to 0x2F is
// written before the one set to 0x6F, so the order of the frames matters too.
TEST_F(Cc2500, BoardsConfiguredOneSwapTheAmplifierLines) {
    Transmitter.module_config[MOD_CC2500] = 1;
    CC2500_SetTxRxMode(RADIO_TX);
    EXPECT_EQ(frames(), (Frames{{0x02, 0x2F}, {0x00, 0x6F}}));
}

TEST_F(Cc2500, APacketGoesOutAndARepliesLengthIsCounted) {
    bus.attach(true);
    EXPECT_EQ(CC2500_Reset(), 1);
    CC2500_WriteReg(0x0A, 33);
    CC2500_SetPower(7);
    CC2500_WriteData(data3, 3);
    ASSERT_EQ(bus.packets.size(), 1u);
    EXPECT_EQ(bus.packets[0].channel, 33);
    EXPECT_EQ(bus.packets[0].power, 0xFF);
    // The first byte counts the three after it, while the chip's count covers the whole reply,
    // hence 4 below.
    const uint8_t reply[4] = {3, 7, 8, 9};
    RADIOSIM_Queue(SIM_CC2500, reply, 4);
    // The strobe opens the receive window, and the count is read before ReadData empties the FIFO.
    CC2500_Strobe(0x34);
    uint8_t count;
    CC2500_ReadRegisterMulti(0x3B, &count, 1);
    EXPECT_EQ(count, 4);
    uint8_t got[4];
    CC2500_ReadData(got, 4);
    EXPECT_EQ(Bytes(got, got + 4), Bytes(reply, reply + 4));
}

} // namespace
