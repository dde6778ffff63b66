// FQ777: frames of the receiver's own air format (address, length, payload,
// CRC-16, each byte least significant bit first) carried bit-reversed as
// nRF24L01 payloads; read back here as such a receiver would.
#include <set>

#include "platform/crc.h"
#include "protocol/packet_fixture.h"

namespace {

constexpr unsigned FQ777 = 43, BIND_PACKETS = 20;
constexpr uint32_t FIXED_ID = 0x00C0FFEE;

uint8_t reversed(uint8_t b) {
    uint8_t r = 0;
    for (unsigned i = 0; i < 8; i++)
        if (b & (1u << i)) r = (uint8_t)(r | (0x80u >> i));
    return r;
}

// CRC-16 with polynomial 0x1021 from 0xFFFF, bit by bit.
uint16_t crc_ccitt(const Bytes &b, size_t n) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; i++)
        for (int bit = 7; bit >= 0; bit--) {
            bool in = ((b[i] >> bit) & 1) != ((crc >> 15) & 1);
            crc = (uint16_t)(crc << 1);
            if (in) crc ^= 0x1021;
        }
    return crc;
}

struct Frame {
    Bytes address, payload;
};

// The frame in an nRF24L01 payload, checked: its length byte fits the
// packet and the CRC holds.
Frame unpack(const Bytes &air) {
    Bytes b;
    for (uint8_t x : air) b.push_back(reversed(x));
    EXPECT_GE(b.size(), 8u);
    if (b.size() < 8) return {};
    size_t len = b[5];
    EXPECT_EQ(b.size(), 5 + 1 + len + 2);
    if (b.size() != 5 + 1 + len + 2) return {};
    EXPECT_EQ(crc_ccitt(b, 6 + len), (uint16_t)(b[6 + len] << 8 | b[7 + len]));
    return {Bytes(b.begin(), b.begin() + 5), Bytes(b.begin() + 6, b.begin() + 6 + (long)len)};
}

uint8_t sum(const Bytes &b) {
    uint8_t s = 0;
    for (size_t i = 0; i + 1 < b.size(); i++) s = (uint8_t)(s + b[i]);
    return s;
}

// The id: S >> 8 and S (low bytes), then 0x00, 0xE7, 0x67.
Bytes id() {
    uint32_t s = PROTOCOL_ID_SEED;
    for (unsigned i = 0; i < 4; i++) rand32_r(&s, (uint8_t)(FIXED_ID >> (8 * i)));
    for (unsigned i = 0; i < 4; i++) rand32_r(&s, 0);
    return {(uint8_t)(s >> 8), (uint8_t)s, 0x00, 0xE7, 0x67};
}

class Fq777 : public PacketTest {
protected:
    void SetUp() override {
        PacketTest::SetUp();
        Model.fixed_id = FIXED_ID;
        Model.num_channels = 10;
    }
    // The last value written to an nRF24L01 register, from the command frames.
    Bytes nrf_write(uint8_t reg) const {
        Bytes last;
        for (const Bytes &f : bus.frames[SIM_NRF24L01])
            if (!f.empty() && f[0] == (0x20 | reg)) last.assign(f.begin() + 1, f.end());
        return last;
    }
};

TEST_F(Fq777, BindsAtEveryStartOnTheBindAddressThenSendsToItsId) {
    use(FQ777);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
    PROTOCOL_Init(1);
    EXPECT_NE(PROTOCOL_Binding(), 0);
    packets(BIND_PACKETS + 8);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    for (unsigned i = 0; i < BIND_PACKETS; i++) {
        SCOPED_TRACE(i);
        Frame f = unpack(bytes(i));
        EXPECT_EQ(f.address, (Bytes{0xE7, 0xE7, 0xE7, 0xE7, 0x67}));
        Bytes want = {0xA5};
        for (uint8_t b : id()) want.push_back(b);
        want.push_back(sum(f.payload));
        EXPECT_EQ(f.payload, want);
        EXPECT_EQ(bus.packets[i].channel, bus.packets[0].channel);
    }
    std::set<uint8_t> channels;
    for (unsigned i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        Frame f = unpack(bytes(BIND_PACKETS + i));
        EXPECT_EQ(f.address, id());
        ASSERT_EQ(f.payload.size(), 12u);
        EXPECT_EQ(f.payload[0], 0x5A);
        EXPECT_EQ(f.payload[11], sum(f.payload));
        uint8_t ch = bus.packets[BIND_PACKETS + i].channel;
        EXPECT_LE(ch, 125);
        channels.insert(ch);
        if (i >= 4) {
            EXPECT_EQ(ch, bus.packets[BIND_PACKETS + i - 4].channel);
        }
    }
    EXPECT_EQ(channels.size(), 4u); // a list of four, in turn
    EXPECT_TRUE(channels.count(bus.packets[0].channel));
}

// The payload grows with the model's channels, up to ten.
TEST_F(Fq777, DataPayloadCarriesTheModelsChannels) {
    struct Case {
        uint8_t channels;
        size_t values;
    } cases[] = {{1, 1}, {4, 4}, {10, 10}, {16, 10}};
    Channels[0] = 10000, Channels[1] = -10000, Channels[3] = 5000, Channels[9] = 10000;
    for (const Case &c : cases) {
        SCOPED_TRACE((int)c.channels);
        bus.clear();
        Model.num_channels = c.channels;
        start(FQ777);
        packets(BIND_PACKETS + 1);
        Frame f = unpack(bytes(BIND_PACKETS));
        ASSERT_EQ(f.payload.size(), c.values + 2);
        const uint8_t scaled[10] = {255, 0, 127, 191, 127, 127, 127, 127, 127, 255};
        for (size_t i = 0; i < c.values; i++) EXPECT_EQ(f.payload[1 + i], scaled[i]) << i;
    }
}

// The nRF24L01 sends the frame as it stands: a 3-byte address, its own CRC
// off, 250 kbit/s.
TEST_F(Fq777, ChipCarriesTheFrameWithoutItsOwnCrc) {
    start(FQ777);
    packets(1);
    EXPECT_EQ(nrf_write(0x03), Bytes{0x01});
    EXPECT_EQ(nrf_write(0x10).size(), 3u);
    ASSERT_EQ(nrf_write(0x00).size(), 1u);
    EXPECT_EQ(nrf_write(0x00)[0] & 0x0C, 0);
    EXPECT_EQ(nrf_write(0x00)[0] & 0x03, 0x02); // powered up, transmitting
    ASSERT_EQ(nrf_write(0x06).size(), 1u);
    EXPECT_EQ(nrf_write(0x06)[0] & 0x28, 0x20);
}

} // namespace
