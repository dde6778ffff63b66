// The A7105 driver's frames for each operation, and the chip model's answers.
#include "protocol/chips/a7105.h"
#include "protocol/protocol_fixture.h"
#include "support/bus_recorder.h"

namespace {

// Checks the frames the A7105 driver sends and what it makes of the chip's answers. SetUp attaches
// the recorder without the chip model, which is enough to compare frames. Tests that need real
// answers attach it again with true before they reset the chip. The calibration test puts a small
// bus of its own in place of the recorder, to give answers the model does not.
class A7105 : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        bus.attach(false);
    }
    const Frames &frames() { return bus.frames[SIM_A7105]; }
    BusRecorder bus;
};

const uint8_t data2[2] = {0x55, 0x66};

TEST_F(A7105, EachOperationWritesItsRegisters) {
    // A register read sets 0x40 in the address, so register 0x10 goes out as 0x50. The frequency
    // trim spans three registers, high byte first: 100 gives 0x4B00CC and -100 gives 0x4AFF34,
    // each 204 away from 0x4B0000.
    struct Case {
        const char *name;
        void (*op)();
        Frames frames;
    } cases[] = {
        {"WriteReg", [] { A7105_WriteReg(0x0F, 9); }, {{0x0F, 9}}},
        {"ReadReg", [] { A7105_ReadReg(0x10); }, {{0x50}}},
        {"Strobe", [] { A7105_Strobe(0xC0); }, {{0xC0}}},
        {"Reset",
         [] { A7105_Reset(); },
         {{0x00, 0x00}, {0x0B, 0x33}, {0x0C, 0x33}, {0x50}, {0xA0}}},
        {"WriteID", [] { A7105_WriteID(0x5475C52A); }, {{0x06, 0x54, 0x75, 0xC5, 0x2A}}},
        {"WriteData",
         [] { A7105_WriteData(data2, 2, 0x1E); },
         {{0xE0, 0x05, 0x55, 0x66}, {0x0F, 0x1E}, {0xD0}}},
        {"ReadData",
         [] {
             // Each byte is a read of its own, so two bytes give two 0x45 frames after the 0xF0.
             uint8_t buf[2];
             A7105_ReadData(buf, 2);
         },
         {{0xF0}, {0x45}, {0x45}}},
        {"TxMode", [] { A7105_SetTxRxMode(RADIO_TX); }, {{0x0B, 0x33}, {0x0C, 0x31}}},
        {"RxMode", [] { A7105_SetTxRxMode(RADIO_RX); }, {{0x0B, 0x31}, {0x0C, 0x33}}},
        {"Power5", [] { A7105_SetPower(5); }, {{0x28, 0x17}}},
        {"Power8", [] { A7105_SetPower(8); }, {{0x28, 0x00}}},
        {"TrimZero", [] { A7105_AdjustLOBaseFreq(0); }, {{0x11, 0x4B}, {0x12, 0x00}, {0x13, 0x02}}},
        {"TrimUp", [] { A7105_AdjustLOBaseFreq(100); }, {{0x11, 0x4B}, {0x12, 0x00}, {0x13, 0xCC}}},
        {"TrimDown",
         [] { A7105_AdjustLOBaseFreq(-100); },
         {{0x11, 0x4A}, {0x12, 0xFF}, {0x13, 0x34}}},
    };
    for (const auto &c : cases) {
        // Without this a row would also see the frames of the rows before it.
        bus.clear();
        c.op();
        EXPECT_EQ(frames(), c.frames) << c.name;
    }
}

TEST_F(A7105, APacketGoesOutWithItsChannelAndThePacketCanBeReceived) {
    bus.attach(true);
    EXPECT_EQ(A7105_Reset(), 1);
    A7105_SetPower(6);
    A7105_WriteData(data2, 2, 0x1E);
    ASSERT_EQ(bus.packets.size(), 1u);
    EXPECT_EQ(bus.packets[0].channel, 0x1E);
    EXPECT_EQ(bus.packets[0].power, 0x1F);
    EXPECT_EQ(Bytes(bus.packets[0].bytes, bus.packets[0].bytes + 2), Bytes(data2, data2 + 2));

    A7105_Strobe(0xC0);
    EXPECT_EQ(A7105_ReadReg(0x00) & 0x01, 0x01); // nothing came
    const uint8_t reply[3] = {1, 2, 3};
    RADIOSIM_Queue(SIM_A7105, reply, 3);
    // A queued reply arrives only in a receive window opened after it, so the strobe is needed
    // again. Bit 0 of the mode register then reads 0.
    A7105_Strobe(0xC0);
    EXPECT_EQ(A7105_ReadReg(0x00) & 0x01, 0);
    uint8_t got[3];
    A7105_ReadData(got, 3);
    EXPECT_EQ(Bytes(got, got + 3), Bytes(reply, reply + 3));
}

TEST_F(A7105, TheModelsModeRegisterFollowsSendsAndReceiveWindows) {
    bus.attach(true);
    A7105_Reset();
    A7105_WriteData(data2, 2, 0x1E);
    // Reading moves the model on, so these two reads must stay in this order with none between
    // them.
    EXPECT_EQ(A7105_ReadReg(0x00), 0x1B); // transmitting
    EXPECT_EQ(A7105_ReadReg(0x00), 0x1A); // sent, once its status was read
    A7105_Strobe(0xC0);
    EXPECT_EQ(A7105_ReadReg(0x00), 0x19); // listening, nothing yet
    RADIOSIM_Queue(SIM_A7105, data2, 2);
    A7105_Strobe(0xC0);
    EXPECT_EQ(A7105_ReadReg(0x00), 0x18);
    EXPECT_EQ(A7105_Calibrate(0x01, 0x22, 0x10), 1); // calibrations finish at once
}

// A chip that never finishes a calibration, or reports an error after it.
uint8_t calibration_answer;
// The read callback is not told the register, so the last byte sent is kept for it.
uint8_t last_command;
// The mask 0x3F takes the read bit off: 0x42 becomes 0x02, the calibration register, which gets
// the chosen answer. Other registers read 0x10.
const RadioBus stuck_bus = {
    [](unsigned) {}, [](unsigned) {},
    [](uint8_t b) {
        last_command = b;
        return b;
    },
    [] { return (last_command & 0x3F) == 0x02 ? calibration_answer : (uint8_t)0x10; }, false};

TEST_F(A7105, ACalibrationFailsOnTimeoutOrOnItsErrorBit) {
    RADIO_Attach(&stuck_bus);
    // The bit waited for never clears, so the call must give up by itself, after 500 ms or more.
    calibration_answer = 0x01;
    uint32_t began = CLOCK_getms();
    EXPECT_EQ(A7105_Calibrate(0x01, 0x22, 0x10), 0);
    EXPECT_GE(CLOCK_getms() - began, 500u);
    // Now the calibration is finished at once, and the result hangs on the error register's 0x10
    // alone: mask 0x10 finds a set bit and fails, mask 0x08 does not.
    calibration_answer = 0;
    EXPECT_EQ(A7105_Calibrate(0x01, 0x22, 0x10), 0); // bit 4 of register 0x22
    EXPECT_EQ(A7105_Calibrate(0x02, 0x25, 0x08), 1); // the error register lacks bit 3
    // An error mask of 0 matches no bit, so a finished calibration succeeds.
    EXPECT_EQ(A7105_Calibrate(0x02, 0, 0), 1);
}

} // namespace
