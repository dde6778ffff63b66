// The CYRF6936 driver's frames for each operation, on the recording bus, and
// its answers from the chip model.
#include <string>

#include "config/tx.h"
#include "protocol/chips/cyrf6936.h"
#include "protocol/protocol_fixture.h"
#include "support/bus_recorder.h"

namespace {

// The frame tests use the bus as SetUp attaches it, where reads of the chip bring nothing
// meaningful. Only the last test attaches the chip model, because it checks status bits and
// received bytes.
class Cyrf : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        bus.attach(false);
    }
    const Frames &frames() { return bus.frames[SIM_CYRF6936]; }
    BusRecorder bus;
};

struct FrameCase {
    const char *name;
    // A plain function pointer takes only lambdas without captures, so the arrays they use, sop
    // and data3, stand at namespace scope.
    void (*op)();
    Frames frames;
};

const uint8_t sop[8] = {1, 2, 3, 4, 5, 6, 7, 8};
const uint8_t data3[3] = {0xAA, 0xBB, 0xCC};

// A write sets 0x80 in the address, so register 0x10 becomes 0x90 and the block at 0x22 becomes
// 0xA2. Values of several bytes go low byte first: seed 0x1234 puts 0x34 in 0x15 and 0x12 in 0x16.
// SetPower reads register 0x03 before writing it, and 13 arrives there as 5, its low three bits.
TEST_F(Cyrf, EachOperationWritesItsRegisters) {
    const FrameCase cases[] = {
        {"WriteRegister", [] { CYRF_WriteRegister(0x10, 0xA4); }, {{0x90, 0xA4}}},
        {"ReadRegister", [] { CYRF_ReadRegister(0x04); }, {{0x04, 0x00}}},
        {"Reset",
         [] { CYRF_Reset(); },
         {{0x9D, 0x01}, {0x8C, 0xC0}, {0x8D, 0x04}, {0x8F, 0x24}, {0x8E, 0x00}, {0x10, 0x00}}},
        {"TxMode", [] { CYRF_SetTxRxMode(RADIO_TX); }, {{0x8F, 0x28}, {0x8E, 0x80}}},
        {"RxMode", [] { CYRF_SetTxRxMode(RADIO_RX); }, {{0x8F, 0x2C}, {0x8E, 0x20}}},
        {"Channel", [] { CYRF_ConfigRFChannel(42); }, {{0x80, 42}}},
        {"Power", [] { CYRF_SetPower(13); }, {{0x03, 0x00}, {0x83, 0x05}}},
        {"CrcSeed", [] { CYRF_ConfigCRCSeed(0x1234); }, {{0x95, 0x34}, {0x96, 0x12}}},
        {"SopCode", [] { CYRF_ConfigSOPCode(sop); }, {{0xA2, 1, 2, 3, 4, 5, 6, 7, 8}}},
        {"DataCode", [] { CYRF_ConfigDataCode(sop, 3); }, {{0xA3, 1, 2, 3}}},
        {"Preamble", [] { CYRF_WritePreamble(0x333304); }, {{0xA4, 0x04, 0x33, 0x33}}},
        {"StartReceive", [] { CYRF_StartReceive(); }, {{0x85, 0x80}}},
        {"ReadPacket",
         [] {
             uint8_t buf[2];
             CYRF_ReadDataPacketLen(buf, 2);
         },
         {{0x21, 0, 0}}},
        {"WritePacket",
         [] { CYRF_WriteDataPacketLen(data3, 3); },
         {{0x81, 3}, {0x82, 0x40}, {0xA0, 0xAA, 0xBB, 0xCC}, {0x82, 0x80}}},
        {"MfgData",
         [] {
             uint8_t id[6];
             CYRF_GetMfgData(id);
         },
         {{0xA5, 0xFF}, {0x25, 0, 0, 0, 0, 0, 0}, {0xA5, 0x00}}},
        {"Rssi", [] { CYRF_ReadRSSI(1); }, {{0x13, 0}, {0x13, 0}}},
    };
    for (const FrameCase &c : cases) {
        bus.clear();
        c.op();
        EXPECT_EQ(frames(), c.frames) << c.name;
    }
}

// The pin value selects the board variant. 0x100 drives the amplifier through register 0x0D, while
// 0x200 uses 0x0E with the transmit and receive values exchanged against the default board: 0x20
// to transmit and 0x80 to receive.
TEST_F(Cyrf, BoardVariantsBehindTheSwitchDriveTheirAmplifiers) {
    struct Case {
        uint32_t value;
        RadioMode mode;
        Bytes amplifier;
    } cases[] = {
        {0x100, RADIO_TX, {0x8D, 0x40}},   {0x100, RADIO_RX, {0x8D, 0x00}},
        {0x200, RADIO_TX, {0x8E, 0x20}},   {0x200, RADIO_RX, {0x8E, 0x80}},
        {0x200, RADIO_IDLE, {0x8E, 0x00}},
    };
    Transmitter.module_enable[MOD_CYRF6936] = {0xFFFFFFFF, 0};
    for (const Case &c : cases) {
        Transmitter.module_enable[MOD_CYRF6936].pin = c.value;
        bus.clear();
        CYRF_SetTxRxMode(c.mode);
        // Frame 0 sets the radio mode and frame 1 the amplifier. The size is asserted first so
        // that the index below stays in range.
        ASSERT_EQ(frames().size(), 2u);
        EXPECT_EQ(frames()[1], c.amplifier) << c.value << " " << c.mode;
    }
}

// The id must be set before the call, since it decides where the bytes come from. The expected
// value is taken from MCU_SerialNumber, so the two functions have to agree for the same txid.
TEST_F(Cyrf, AManufacturerIdFromTheTransmitterIdSkipsTheChip) {
    Transmitter.txid = 0x12345678;
    uint8_t id[6], serial[6];
    CYRF_GetMfgData(id);
    MCU_SerialNumber(serial, 6);
    EXPECT_TRUE(frames().empty());
    EXPECT_EQ(Bytes(id, id + 6), Bytes(serial, serial + 6));
}

// No channel reads quieter than another on this bus, so the tie rule alone decides. With a spacing
// of 4 from channel 4 upwards, three picks give 4, 8 and 12.
TEST_F(Cyrf, QuietestChannelsWinTiesByTheLowestNumber) {
    uint8_t best[3];
    CYRF_FindBestChannels(best, 3, 4, 4, 80);
    EXPECT_EQ(Bytes(best, best + 3), (Bytes{4, 8, 12}));
    CYRF_FindBestChannels(best, 2, 4, 1, 90); // outside 4...80: clamped
    EXPECT_EQ(Bytes(best, best + 2), (Bytes{4, 8}));
    // A range wholly above the band still has to give a channel inside it.
    CYRF_FindBestChannels(best, 1, 4, 200, 250);
    EXPECT_EQ(best[0], 79);
}

TEST_F(Cyrf, APacketGoesOutOnTheTunedChannel) {
    // The elements not listed are zero. CYRF_WriteDataPacket takes no length and sends all 16
    // bytes.
    const uint8_t packet[16] = {0x8B, 1, 2, 3};
    CYRF_ConfigRFChannel(17);
    CYRF_WriteDataPacket(packet);
    ASSERT_EQ(bus.packets.size(), 1u);
    EXPECT_EQ(bus.packets[0].channel, 17);
    EXPECT_EQ(Bytes(bus.packets[0].bytes, bus.packets[0].bytes + bus.packets[0].len),
              Bytes(packet, packet + 16));
}

TEST_F(Cyrf, TheChipModelAnswersAsTheChipWould) {
    bus.attach(true);
    EXPECT_EQ(CYRF_Reset(), 1);
    const uint8_t packet[16] = {};
    // The bit is checked before sending as well, so that its later value can only come from the
    // packet.
    EXPECT_EQ(CYRF_ReadRegister(0x04) & 0x02, 0);
    CYRF_WriteDataPacket(packet);
    EXPECT_EQ(CYRF_ReadRegister(0x04) & 0x02, 0x02); // transmit complete
    const uint8_t reply[3] = {0x30, 0x31, 0x32};
    ASSERT_TRUE(RADIOSIM_Queue(SIM_CYRF6936, reply, 3));
    CYRF_StartReceive();
    // The mask also covers the two neighbours of the receive-complete bit, so a reception flagged
    // with an error would fail here.
    EXPECT_EQ(CYRF_ReadRegister(0x07) & 0x07, 0x02);
    EXPECT_EQ(CYRF_ReadRegister(0x09), 3);
    uint8_t got[3];
    CYRF_ReadDataPacketLen(got, 3);
    EXPECT_EQ(Bytes(got, got + 3), Bytes(reply, reply + 3));
    // The new window must also drop the complete bit left by the previous reply, or a driver would
    // take the same packet twice.
    CYRF_StartReceive(); // nothing more queued
    EXPECT_EQ(CYRF_ReadRegister(0x07) & 0x02, 0);
    uint8_t id[6];
    CYRF_GetMfgData(id);
    EXPECT_NE(Bytes(id, id + 6), Bytes(6, 0));
}

} // namespace
