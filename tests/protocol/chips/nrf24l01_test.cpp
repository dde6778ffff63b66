// The nRF24L01 driver and its XN297 and HS6200 layers: frames on the
// recording bus, and packets checked against bytes worked out by hand from
// the layers' constants.
#include "protocol/chips/hs6200.h"
#include "protocol/chips/nrf24l01.h"
#include "protocol/chips/xn297.h"
#include "protocol/protocol_fixture.h"
#include "support/bus_recorder.h"

namespace {

class Nrf24 : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        bus.attach(false);
        NRF24L01_Initialize();
    }
    const Frames &frames() { return bus.frames[SIM_NRF24L01]; }
    // The payload frame the last operation wrote, without its command byte.
    Bytes payload() {
        for (auto f = frames().rbegin(); f != frames().rend(); ++f)
            if (!f->empty() && (*f)[0] == 0xA0) return Bytes(f->begin() + 1, f->end());
        return {};
    }
    BusRecorder bus;
};

const uint8_t data2[2] = {0x12, 0x34};

TEST_F(Nrf24, EachOperationWritesItsRegisters) {
    struct Case {
        const char *name;
        void (*op)();
        Frames frames;
    } cases[] = {
        {"WriteReg", [] { NRF24L01_WriteReg(0x25, 40); }, {{0x25, 40}}},
        {"ReadReg", [] { NRF24L01_ReadReg(7); }, {{0x07, 0xFF}}},
        {"WriteMulti", [] { NRF24L01_WriteRegisterMulti(0x0A, data2, 2); }, {{0x2A, 0x12, 0x34}}},
        {"WritePayload", [] { NRF24L01_WritePayload(data2, 2); }, {{0xA0, 0x12, 0x34}}},
        {"ReadPayload",
         [] {
             uint8_t buf[2];
             NRF24L01_ReadPayload(buf, 2);
         },
         {{0x61, 0xFF, 0xFF}}},
        {"Flush", [] { NRF24L01_FlushTx(), NRF24L01_FlushRx(); }, {{0xE1}, {0xE2}}},
        {"Status", [] { NRF24L01_GetStatus(); }, {{0xFF}}},
        {"PayloadSize", [] { NRF24L01_GetDynamicPayloadSize(); }, {{0x60, 0xFF}}},
        {"Activate", [] { NRF24L01_Activate(0x73); }, {{0x50, 0x73}}},
        {"250kbps", [] { NRF24L01_SetBitrate(NRF24L01_BR_250K); }, {{0x26, 0x27}}},
        {"2Mbps", [] { NRF24L01_SetBitrate(NRF24L01_BR_2M); }, {{0x26, 0x0F}}},
        {"Power3", [] { NRF24L01_SetPower(3); }, {{0x26, 0x0B}}},
        {"Power7", [] { NRF24L01_SetPower(7); }, {{0x26, 0x0F}}},
        {"TxMode", [] { NRF24L01_SetTxRxMode(RADIO_TX); }, {{0x27, 0x70}, {0x20, 0x0E}}},
        {"RxMode", [] { NRF24L01_SetTxRxMode(RADIO_RX); }, {{0x27, 0x70}, {0x20, 0x0F}}},
        {"Idle", [] { NRF24L01_SetTxRxMode(RADIO_IDLE); }, {{0x20, 0x08}}},
        {"Reset", [] { NRF24L01_Reset(); }, {{0xE1}, {0xE2}, {0xFF}, {0x07, 0xFF}, {0x20, 0x08}}},
    };
    for (const auto &c : cases) {
        bus.clear();
        NRF24L01_Initialize();
        c.op();
        EXPECT_EQ(frames(), c.frames) << c.name;
    }
}

// Eight power indices on the chip's four levels, in bits 1-2 of RF_SETUP.
TEST_F(Nrf24, EveryPowerIndexHasItsLevel) {
    const uint8_t rf_setup[8] = {0x09, 0x09, 0x09, 0x0B, 0x0B, 0x0D, 0x0F, 0x0F};
    for (uint8_t index = 0; index < 8; index++) {
        bus.clear();
        NRF24L01_SetPower(index);
        EXPECT_EQ(frames(), (Frames{{0x26, rf_setup[index]}})) << (int)index;
    }
}

TEST_F(Nrf24, CrcStepAndBitOrder) {
    EXPECT_EQ(bit_reverse(0x01), 0x80);
    EXPECT_EQ(bit_reverse(0xB4), 0x2D);
    EXPECT_EQ(crc16_update(0xFFFF, 0x00, 8), 0xE1F0); // CRC-16-CCITT of one zero byte
    EXPECT_EQ(crc16_update(0x0000, 0x80, 1), 0x1021);
    // A whole byte is its eight bits one at a time.
    for (uint16_t crc : {uint16_t{0x0000}, uint16_t{0xB5D2}, uint16_t{0xFFFF}, uint16_t{0x8001}})
        for (unsigned b = 0; b < 256; b++) {
            uint16_t bitwise = crc;
            for (unsigned i = 0; i < 8; i++)
                bitwise = crc16_update(bitwise, (uint8_t)(((b << i) & 0x80) ? 0x80 : 0), 1);
            ASSERT_EQ(crc16_update(crc, (uint8_t)b, 8), bitwise) << crc << " " << b;
        }
}

TEST_F(Nrf24, Xn297AddressesUseTheirLengthWithinThreeToFive) {
    const uint8_t addr[6] = {1, 2, 3, 4, 5, 6};
    struct Case {
        uint8_t len;
        Frames frames;
    } cases[] = {
        {2, {{0x23, 0x01}, {0x30, 0x0F, 0x71, 0x0C, 0x00, 0x00}}},
        {3, {{0x23, 0x01}, {0x30, 0x0F, 0x71, 0x0C, 0x00, 0x00}}},
        {5, {{0x23, 0x03}, {0x30, 0x55, 0x0F, 0x71, 0x0C, 0x00}}},
        {6, {{0x23, 0x03}, {0x30, 0x55, 0x0F, 0x71, 0x0C, 0x00}}},
    };
    for (const Case &c : cases) {
        bus.clear();
        XN297_SetTXAddr(addr, c.len);
        EXPECT_EQ(frames(), c.frames) << (int)c.len;
    }
    XN297_SetTXAddr(addr, 3);
    bus.clear();
    XN297_SetRXAddr(addr, 3); // scrambled over the transmit length
    EXPECT_EQ(frames(), (Frames{{0x23, 0x01}, {0x2A, 1 ^ 0x4B, 2 ^ 0xB1, 3 ^ 0xE3, 0, 0}}));
}

TEST_F(Nrf24, Xn297PacketsCarryAddressWhiteningAndCrc) {
    const uint8_t addr5[5] = {1, 2, 3, 4, 5}, addr3[3] = {0xAA, 0xBB, 0xCC};
    const uint8_t one = 0x01, ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

    XN297_SetTXAddr(addr5, 5);
    XN297_Configure(0x0E);                           // CRC on
    EXPECT_EQ(frames().back(), (Bytes{0x20, 0x02})); // the chip's own CRC off
    XN297_WritePayload(data2, 2);
    EXPECT_EQ(payload(), (Bytes{0xE6, 0xB5, 0x48, 0xE8, 0x84, 0xF4, 0xC9, 0x42, 0x3B}));
    XN297_WritePayload(ten, 10); // CRC xorout entry 12
    EXPECT_EQ(payload(), (Bytes{0xE6, 0xB5, 0x48, 0xE8, 0x84, 0xBC, 0x65, 0x26, 0xCD, 0x8E, 0x2C,
                                0xE8, 0xF2, 0x79, 0x7E, 0x2E, 0x24}));

    XN297_SetTXAddr(addr3, 3);
    XN297_SetScrambledMode(0);
    XN297_Configure(0x06); // CRC off
    XN297_WritePayload(&one, 1);
    EXPECT_EQ(payload(), (Bytes{0x55, 0xCC, 0xBB, 0xAA, 0x80}));
}

TEST_F(Nrf24, Xn297EnhancedPacketsShiftThePayloadByTwoBits) {
    const uint8_t addr5[5] = {1, 2, 3, 4, 5}, addr3[3] = {0xC1, 0xC2, 0xC3}, a5 = 0xA5;
    XN297_SetTXAddr(addr5, 5);
    XN297_Configure(0x0E);
    XN297_WriteEnhancedPayload(data2, 2, 1, 0x0000); // packet id 0
    EXPECT_EQ(payload(), (Bytes{0xE6, 0xB5, 0x48, 0xE8, 0x84, 0xB8, 0xB7, 0x6D, 0x05, 0x2A, 0x80}));
    XN297_SetTXAddr(addr3, 3);
    XN297_WriteEnhancedPayload(&a5, 1, 0, 0x1234); // packet id 1
    EXPECT_EQ(payload(), (Bytes{0x55, 0x20, 0x73, 0x8A, 0xE8, 0x2C, 0xD1, 0xE4, 0xC0}));
}

TEST_F(Nrf24, Xn297ReceptionUndoesBitOrderAndWhitening) {
    bus.attach(true);
    const uint8_t addr5[5] = {1, 2, 3, 4, 5}, raw[2] = {0x5A, 0x00};
    XN297_SetTXAddr(addr5, 5);
    NRF24L01_SetTxRxMode(RADIO_RX);
    RADIOSIM_Queue(SIM_NRF24L01, raw, 2);
    EXPECT_EQ(NRF24L01_GetStatus() & 0x40, 0x40);
    uint8_t got[2];
    XN297_ReadPayload(got, 2);
    EXPECT_EQ(Bytes(got, got + 2), (Bytes{0x67, 0xA7}));
}

TEST_F(Nrf24, Hs6200PacketsFollowTheirAddressAndCarryTheCrc) {
    const uint8_t addr[5] = {0x11, 0x22, 0x33, 0x44, 0x85}, data3[3] = {1, 2, 3};
    HS6200_SetTXAddr(addr, 5);
    EXPECT_EQ(frames().back(), (Bytes{0x30, 0x55, 0x55, 0x55, 0x55, 0x55})); // top bit set
    HS6200_Configure(0x0E);
    HS6200_WritePayload(data3, 3);
    EXPECT_EQ(payload(), (Bytes{0x85, 0x44, 0x33, 0x22, 0x11, 0x11, 0x11, 0x0C, 0xC0, 0xFB, 0x9C,
                                0x5C, 0x36, 0x00}));
    uint8_t sixteen[16] = {};
    HS6200_WritePayload(sixteen, 16);
    Bytes sent = payload();
    ASSERT_EQ(sent.size(), 26u);
    EXPECT_EQ(sent[7], (15 << 2) | 1); // 15 bytes, packet id 1
}

TEST_F(Nrf24, APayloadGoesOutOnlyFromAPoweredTransmitter) {
    bus.attach(true);
    NRF24L01_WriteReg(0x05, 60);
    NRF24L01_WritePayload(data2, 2);
    EXPECT_TRUE(bus.packets.empty()); // powered down
    NRF24L01_SetTxRxMode(RADIO_TX);
    NRF24L01_WritePayload(data2, 2);
    ASSERT_EQ(bus.packets.size(), 1u);
    EXPECT_EQ(bus.packets[0].channel, 60);
    EXPECT_EQ(NRF24L01_GetStatus() & 0x20, 0x20);
    NRF24L01_WriteReg(0x07, 0x70);
    EXPECT_EQ(NRF24L01_GetStatus() & 0x70, 0);
}

} // namespace

// The echo bus answers 0xFF to every read: lengths taken from the chip must
// still fit the 32-byte FIFO entry and the layers' tables.
TEST_F(Nrf24, LengthsStayWithinTheFifoAndTheTables) {
    EXPECT_EQ(NRF24L01_GetDynamicPayloadSize(), 32);
    uint8_t big[64] = {};
    bus.clear();
    XN297_ReadEnhancedPayload(big, 64); // no address set yet: the widest case
    ASSERT_FALSE(frames().empty());
    EXPECT_LE(frames().back().size(), 1u + 32u);
    XN297_Configure(0x0E); // CRC on before any address
    XN297_WritePayload(big, 64);
    EXPECT_EQ(payload().size(), 32u);
    const uint8_t addr[5] = {1, 2, 3, 4, 5};
    XN297_SetTXAddr(addr, 5);
    XN297_WritePayload(big, 64);
    EXPECT_EQ(payload().size(), 32u); // 5 address, 25 payload, 2 CRC bytes
    XN297_WriteEnhancedPayload(big, 64, 0, 0);
    EXPECT_EQ(payload().size(), 32u);
}

// A received XN297 packet is read only when its CRC over the address and
// the bytes holds: one flipped bit refuses it.
TEST_F(Nrf24, Xn297ReceptionChecksTheCrc) {
    bus.attach(true);
    const uint8_t addr[5] = {0x12, 0x34, 0x56, 0x78, 0x9A}, sent[4] = {1, 2, 3, 0xFE};
    XN297_SetTXAddr(addr, 5);
    XN297_SetRXAddr(addr, 5);
    XN297_Configure(0x0E);
    XN297_WritePayload(sent, 4);
    Bytes air = payload();
    ASSERT_EQ(air.size(), 5u + 4u + 2u);
    Bytes good(air.begin() + 5, air.end()), bad = good;
    bad.at(2) ^= 0x10;
    for (const Bytes &b : {good, bad}) {
        NRF24L01_SetTxRxMode(RADIO_TX);
        ASSERT_TRUE(RADIOSIM_Queue(SIM_NRF24L01, b.data(), (unsigned)b.size()));
        NRF24L01_SetTxRxMode(RADIO_RX);
        uint8_t got[4] = {};
        bool ok = XN297_ReadPayloadChecked(got, 4);
        EXPECT_EQ(ok, b == good);
        EXPECT_EQ(Bytes(got, got + 4), ok ? Bytes(sent, sent + 4) : Bytes(4, 0));
    }
}

namespace {

// A receive window as drivers write it, in either order of reading the
// payload and clearing its RX_DR; the packet it brought, or nothing.
Bytes read_then_clear() {
    if (!(NRF24L01_GetStatus() & 0x40)) return {};
    Bytes got(NRF24L01_GetDynamicPayloadSize());
    NRF24L01_ReadPayload(got.data(), (uint8_t)got.size());
    NRF24L01_WriteReg(0x07, 0x40);
    return got;
}

Bytes clear_then_read() {
    if (!(NRF24L01_GetStatus() & 0x40)) return {};
    NRF24L01_WriteReg(0x07, 0x40);
    Bytes got(NRF24L01_GetDynamicPayloadSize());
    NRF24L01_ReadPayload(got.data(), (uint8_t)got.size());
    return got;
}

TEST_F(Nrf24, AListeningDriverReceivesEveryQueuedPacketInEitherOrder) {
    const Bytes sent[] = {{0x11, 0x12}, {0x21, 0x22, 0x23}, {0x31}, {0x41, 0x42, 0x43, 0x44}};
    for (Bytes (*window)() : {read_then_clear, clear_then_read}) {
        bus.attach(true);
        NRF24L01_SetTxRxMode(RADIO_RX);
        for (const Bytes &b : sent)
            ASSERT_TRUE(RADIOSIM_Queue(SIM_NRF24L01, b.data(), (unsigned)b.size()));
        for (const Bytes &b : sent) EXPECT_EQ(window(), b);
        EXPECT_EQ(window(), Bytes{});
        EXPECT_EQ(NRF24L01_ReadReg(0x17) & 0x03, 0x01); // RX_EMPTY
    }
}

// Acknowledge payloads come back with packets sent while auto-acknowledge
// and the payload features are on, one per packet, three at most held.
TEST_F(Nrf24, AcknowledgePayloadsFillTheThreeEntryFifo) {
    bus.attach(true);
    NRF24L01_SetTxRxMode(RADIO_TX);
    const uint8_t answers[5][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    for (const auto &a : answers) ASSERT_TRUE(RADIOSIM_Queue(SIM_NRF24L01, a, 2));
    NRF24L01_WritePayload(data2, 2); // features off: no acknowledge payload
    EXPECT_EQ(NRF24L01_GetStatus() & 0x40, 0);
    NRF24L01_WriteReg(0x01, 0x01); // auto-acknowledge on pipe 0
    NRF24L01_WriteReg(0x1D, 0x06); // dynamic and acknowledge payloads
    // The FIFO's RX bits after each send: room, room, full, still full.
    for (int fifo_status : {0x00, 0x00, 0x02, 0x02}) {
        NRF24L01_WritePayload(data2, 2);
        EXPECT_EQ(NRF24L01_GetStatus() & 0x4E, 0x40); // RX_DR, pipe 0
        EXPECT_EQ(NRF24L01_ReadReg(0x17) & 0x03, fifo_status);
        EXPECT_EQ(NRF24L01_GetDynamicPayloadSize(), 2);
    }
    EXPECT_EQ(RADIOSIM_Queued(SIM_NRF24L01), 2u); // the fourth send found the FIFO full
    for (uint8_t want = 1; want <= 3; want++) {
        uint8_t got[2] = {};
        NRF24L01_ReadPayload(got, 2);
        EXPECT_EQ(got[0], want);
    }
    EXPECT_EQ(NRF24L01_GetStatus() & 0x0E, 0x0E); // empty
}

} // namespace

namespace {

// With its CRC on and a static width the chip hears only packets of that
// width; under the XN297 layer (CRC off) it takes whatever comes.
TEST_F(Nrf24, AStaticWidthWithTheChipsCrcTakesOnlyThatLength) {
    struct Case {
        uint8_t config; // receiving, with or without the chip's CRC
        uint8_t width;  // RX_PW_P0
        unsigned len;
        bool heard;
    } cases[] = {{0x0F, 4, 4, true}, {0x0F, 4, 3, false}, {0x0F, 4, 5, false},
                 {0x0F, 0, 3, true}, {0x07, 4, 3, true},  {0x07, 4, 6, true}};
    const uint8_t sent[6] = {0xA6, 1, 2, 3, 4, 5};
    for (const Case &c : cases) {
        bus.attach(true);
        NRF24L01_WriteReg(0x11, c.width);
        ASSERT_TRUE(RADIOSIM_Queue(SIM_NRF24L01, sent, c.len));
        NRF24L01_WriteReg(0x07, 0x70);
        NRF24L01_WriteReg(0x00, c.config);
        EXPECT_EQ((NRF24L01_GetStatus() & 0x40) != 0, c.heard)
            << (int)c.config << " " << (int)c.width << " " << c.len;
        EXPECT_EQ(RADIOSIM_Queued(SIM_NRF24L01), 0u);
    }
}

} // namespace
