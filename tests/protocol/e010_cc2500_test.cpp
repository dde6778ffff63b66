// E010 through the CC2500 model: the XN297 frames in its FIFO, undone here
// with the XN297's rules (bit order, whitening, CRC) written apart from the
// layer; the id set and hop channels that the fixed id's low bits choose;
// the same packets as MJXq sends in its "E010" format; the register set;
// the rhythm at the real rate.
#include <cmath>
#include <sstream>

#include "protocol/cc2500_fixture.h"
#include "protocol/chips/xn297.h"
#include "protocol/chips/xn297_rules.h"
#include "protocol/mjxq_identity.h"
#include "protocol/options.h"
#include "support/files.h"

namespace {

constexpr unsigned P_E010 = 21, P_MJXQ = 40;
constexpr int16_t MJXQ_E010 = 5, MJXQ_PHOENIX = 6; // its format option
constexpr unsigned ADDRESS = 5, PAYLOAD = 16, FRAME = 1 + ADDRESS + PAYLOAD + 2;
constexpr unsigned BIND_PACKETS = 20;

// A frame as an XN297 receiver reads it after the preamble's 0x71 0x0F.
struct Xn297Frame {
    bool crc_ok;
    Bytes address; // first byte first
    Bytes payload;
};

Xn297Frame receive(const Bytes &f) {
    Xn297Frame r{};
    if (f.size() != FRAME || f[0] != 0x55) return r;
    for (unsigned i = 0; i < ADDRESS; i++) // sent last byte first
        r.address.push_back(f[1 + ADDRESS - 1 - i] ^ xn297_scramble[ADDRESS - 1 - i]);
    for (unsigned i = 0; i < PAYLOAD; i++)
        r.payload.push_back(XN297RULE_Reversed(f[1 + ADDRESS + i] ^ xn297_scramble[ADDRESS + i]));
    uint16_t crc = XN297RULE_Crc(f.data() + 1, ADDRESS + PAYLOAD) ^
                   xn297_crc_xorout_scrambled[ADDRESS - 3 + PAYLOAD];
    r.crc_ok = (f[FRAME - 2] << 8 | f[FRAME - 1]) == crc;
    return r;
}

uint8_t sum(const Bytes &b, size_t n) {
    uint8_t s = 0;
    for (size_t i = 0; i < n; i++) s = (uint8_t)(s + b[i]);
    return s;
}

// The hop channels of a set: a nibble of the id bytes each, in bands of 16
// from 10.
std::vector<uint8_t> hops_of(const uint8_t set[3]) {
    return {(uint8_t)((set[0] & 15) + 10), (uint8_t)((set[1] & 15) + 26),
            (uint8_t)((set[2] & 15) + 42), (uint8_t)((set[0] >> 4) + 58)};
}

class E010 : public Cc2500Test {
protected:
    // The last value written to a register with a single write.
    int written(uint8_t reg) const {
        int value = -1;
        for (const Bytes &f : bus.frames[SIM_CC2500])
            if (f.size() == 2 && f[0] == reg) value = f[1];
        return value;
    }
    // Where the frame goes out (the index of the command frame that starts
    // the send of packet i).
    size_t send_frame(size_t packet) const {
        size_t seen = 0;
        const Frames &frames = bus.frames[SIM_CC2500];
        for (size_t k = 0; k < frames.size(); k++)
            if (frames[k] == Bytes{0x35} && seen++ == packet) return k;
        return frames.size();
    }
};

TEST_F(E010, BindsThenHopsOverTheSetThatTheFixedIdsLowBitsChoose) {
    const uint32_t fixed_ids[] = {0, 1, 2, 3, 4, 5, 6, 7, 13, 0x12345678};
    for (uint32_t fixed : fixed_ids) {
        SCOPED_TRACE(fixed);
        bus.clear();
        Model.fixed_id = fixed;
        start(P_E010);
        EXPECT_NE(PROTOCOL_Binding(), 0);
        packets(BIND_PACKETS + 8);
        const uint8_t *set = mjxq_e010_sets[fixed & 7];
        const Bytes address = {set[0], set[1], set[2], 0xC5, 0x6D};
        const std::vector<uint8_t> hops = hops_of(set);
        for (unsigned i = 0; i < BIND_PACKETS + 8; i++) {
            SCOPED_TRACE(i);
            Xn297Frame f = receive(bytes(i));
            ASSERT_TRUE(f.crc_ok);
            EXPECT_EQ(f.address, address);
            bool bind = i < BIND_PACKETS;
            EXPECT_EQ(f.payload[0], bind ? 0xA5 : 0x5A);
            if (bind) {
                EXPECT_EQ(Bytes(f.payload.begin() + 1, f.payload.begin() + 6), address);
            }
            EXPECT_EQ(f.payload[PAYLOAD - 1], sum(f.payload, PAYLOAD - 1));
            uint8_t hop = bind ? hops[0] : hops[(i - BIND_PACKETS) % 4];
            EXPECT_EQ(bus.packets[i].channel, 3 * hop); // CHANNR steps of a third of a MHz
        }
        EXPECT_EQ(PROTOCOL_Binding(), 0);
    }
}

TEST_F(E010, DataPacketsCarryTheChannelsOnAByteEach) {
    const int32_t values[8] = {-10000, 10000, 0, 5000, -15000, 15000, -2500, 100};
    const uint8_t expected[8] = {0, 255, 127, 191, 0, 255, 95, 128};
    memcpy(Channels, values, sizeof(values));
    start(P_E010);
    packets(BIND_PACKETS + 1);
    Xn297Frame f = receive(bytes(BIND_PACKETS));
    ASSERT_TRUE(f.crc_ok);
    EXPECT_EQ(Bytes(f.payload.begin() + 1, f.payload.begin() + 9), Bytes(expected, expected + 8));
    EXPECT_EQ(Bytes(f.payload.begin() + 9, f.payload.end() - 1), Bytes(6, 0)); // eight channels
}

// A receiver bound by either module sees the same: the nRF24L01 sends what
// follows the XN297 preamble's 0x55 (its address register holds the
// preamble), on channels a third of the CC2500's.
TEST_F(E010, SendsWhatMjxqSendsInTheE010Formats) {
    const int32_t values[8] = {-10000, 3000, 10000, -7000, 0, 10000, -10000, 1234};
    memcpy(Channels, values, sizeof(values));
    for (int16_t format : {MJXQ_E010, MJXQ_PHOENIX}) {
        SCOPED_TRACE(format);
        Model.fixed_id = 0xBEEF;
        bus.clear();
        use(P_MJXQ);
        Model.proto_opts[0] = format;
        PROTOCOL_Init(1);
        packets(BIND_PACKETS + 12);
        std::vector<SimPacket> nrf = bus.packets;
        bus.clear();
        use(P_E010);
        Model.proto_opts[0] = (int16_t)(format - MJXQ_E010); // "E010", "Phoenix"
        PROTOCOL_Init(1);
        packets(BIND_PACKETS + 12);
        for (unsigned i = 0; i < BIND_PACKETS + 12; i++) {
            SCOPED_TRACE(i);
            ASSERT_EQ(nrf[i].chip, (unsigned)SIM_NRF24L01);
            ASSERT_EQ(bus.packets[i].chip, (unsigned)SIM_CC2500);
            Bytes cc = bytes(i);
            EXPECT_EQ(Bytes(cc.begin() + 1, cc.end()),
                      Bytes(nrf[i].bytes, nrf[i].bytes + nrf[i].len));
            EXPECT_EQ(bus.packets[i].channel, 3 * nrf[i].channel);
        }
    }
}

// The registers as the radio sees them: rate, frequencies, the packet
// handler that leaves the XN297 frame as it is.
TEST_F(E010, TheChipIsSetUpAsAnXn297AtOneMegabit) {
    start(P_E010);
    packets(1);
    constexpr double XTAL = 26e6;
    int mdmcfg4 = written(0x10), drate_m = written(0x11);
    double rate = (256 + drate_m) * std::ldexp(1.0, mdmcfg4 & 15) / std::ldexp(1.0, 28) * XTAL;
    EXPECT_NEAR(rate, 1e6, 1e6 * 0.001);
    int mdmcfg1 = written(0x13), chanspc_m = written(0x14);
    double spacing = XTAL / std::ldexp(1.0, 18) * (256 + chanspc_m) * (1 << (mdmcfg1 & 3));
    EXPECT_NEAR(3 * spacing, 1e6, 1e6 * 0.001); // CHANNR 3n is XN297 channel n
    double base = (written(0x0D) << 16 | written(0x0E) << 8 | written(0x0F)) * XTAL / 65536;
    EXPECT_NEAR(base, 2400e6, 1e3);
    EXPECT_EQ(written(0x12) & 0x70, 0x10); // GFSK
    EXPECT_EQ(written(0x12) & 0x07, 0x02); // 16-bit sync word: the XN297's 0x71 0x0F
    EXPECT_EQ(written(0x04), 0x71);
    EXPECT_EQ(written(0x05), 0x0F);
    EXPECT_EQ(written(0x06), (int)FRAME); // fixed length: the frame as written
    EXPECT_EQ(written(0x08), 0x00);       // no whitening, CRC or length byte of its own
    EXPECT_EQ(written(0x07) & 0x03, 0);   // no address check or status bytes
    EXPECT_EQ(bus.packets[0].len, FRAME);
}

TEST_F(E010, EveryHopChannelIsCalibratedBeforeTheFirstPacket) {
    Model.fixed_id = 3;
    start(P_E010);
    packets(1);
    const Frames &frames = bus.frames[SIM_CC2500];
    size_t first = send_frame(0);
    for (uint8_t hop : hops_of(mjxq_e010_sets[3])) {
        bool calibrated = false;
        for (size_t k = 0; k + 1 < first; k++)
            calibrated |=
                frames[k] == Bytes{0x0A, (uint8_t)(3 * hop)} && frames[k + 1] == Bytes{0x33};
        EXPECT_TRUE(calibrated) << (int)hop;
    }
}

TEST_F(E010, TrimAndPowerFollowTheModelWhileSending) {
    Model.proto_opts[1] = -20; // "Freq-Fine"
    Model.tx_power = TXPOWER_1mW;
    start(P_E010);
    packets(2);
    EXPECT_EQ(written(0x0C), 0xEC);
    EXPECT_EQ(bus.packets[1].power, 0x46);
    Model.proto_opts[1] = 35;
    Model.tx_power = TXPOWER_100mW;
    packets(2);
    EXPECT_EQ(written(0x0C), 35);
    EXPECT_EQ(bus.packets.back().power, 0xFE);
}

TEST_F(E010, Answers) {
    use(P_E010);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
    EXPECT_EQ(PROTOCOL_NumChannels(), 8u);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 8u);
    EXPECT_EQ(PROTOCOL_GetOptions(), e010_opts);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), -1);
}

// The rhythm at the real rate, from the air log of the headless driver.
TEST(E010Headless, APacketEvery150MicrosecondsAtTheRealRate) {
    TempDir dir;
    dir.write("filesystem/zuve12/hardware.ini", "[modules]\nenable-cc2500 = A14\n");
    dir.write("filesystem/zuve12/models/model1.ini",
              "name=Air\n[radio]\nprotocol=E010\nnum_channels=8\nfixed_id=6\n");
    RunResult r = TEST_RunHeadless(dir.path(), "wait 200\nprint air\n", "--radio-rate real");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> air = TEST_LinesStarting(r.out, "air ");
    ASSERT_GE(air.size(), 100u);
    long long last = -1;
    for (const std::string &line : air) {
        std::istringstream in(line);
        std::string word, chip;
        long long us;
        in >> word >> us >> chip;
        EXPECT_EQ(chip, "cc2500");
        if (last >= 0) {
            EXPECT_EQ(us - last, 150) << line;
        }
        last = us;
    }
}

} // namespace
