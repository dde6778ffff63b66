// The nRF24L01 members built on the family schedule, one table: what goes on
// the air first (bind packets on the first hop channel, their count and
// length), then the data packets' hop channels as each member's identity
// gives them, and the packet marks recovered through each radio layer.
#include <algorithm>
#include <functional>
#include <set>

#include "platform/crc.h"
#include "protocol/chips/nrf24l01.h"
#include "protocol/chips/xn297.h"
#include "protocol/nrf24l01_answer.h"
#include "protocol/packet_fixture.h"
#include "protocol/txid.h"

namespace {

constexpr uint32_t FIXED_ID = 0x00C0FFEE;

// The identity state: the seed fed with the fixed id (when set), then
// `steps` steps with 0.
uint32_t hash(uint32_t seed, uint32_t fixed_id, unsigned steps) {
    uint32_t s = seed;
    if (fixed_id)
        for (unsigned i = 0; i < 4; i++) rand32_r(&s, (uint8_t)(fixed_id >> (8 * i)));
    for (unsigned i = 0; i < steps; i++) rand32_r(&s, 0);
    return s;
}
// As most members start it.
uint32_t state() {
    return hash(PROTOCOL_ID_SEED, FIXED_ID, 4);
}
uint32_t next(uint32_t s) {
    rand32_r(&s, 0);
    return s;
}
uint8_t byte(uint32_t v, unsigned k) {
    return (uint8_t)(v >> (8 * k));
}

// HiSky: from the second seed (five steps) the generator x * 1664525 +
// 1013904223 gives (x >> 8) mod 73 + 2, taken when its parity is not the
// start value's and its band of ten channels holds fewer than eight.
std::vector<uint8_t> hisky_hops(uint32_t fixed_id) {
    uint32_t s = hash(TXID_SECOND_SEED, fixed_id, 5), x = s;
    std::vector<uint8_t> hops;
    unsigned in_band[8] = {};
    while (hops.size() < 20) {
        x = x * 1664525u + 1013904223u;
        unsigned c = (x >> 8) % 73 + 2;
        if (c % 2 == s % 2 || in_band[(c - 2) / 10] == 8) continue;
        in_band[(c - 2) / 10]++;
        hops.push_back((uint8_t)c);
    }
    return hops;
}

// SLT: id bytes most significant first; channel i from the six bits of id
// byte i / 4 that start at bit 2 * (i mod 4), wrapping round the byte, + 3
// (first two bytes) or + 16; one taken or at the limit moves on by 7 mod the
// limit.
std::vector<uint8_t> slt_hops(uint32_t fixed_id, unsigned limit) {
    uint32_t s = hash(PROTOCOL_ID_SEED, fixed_id, 4);
    std::vector<uint8_t> hops;
    for (unsigned i = 0; i < 15; i++) {
        uint8_t b = byte(s, 3 - i / 4);
        unsigned c = 0;
        for (unsigned t = 0; t < 6; t++) c |= (((unsigned)b >> ((2 * (i % 4) + t) % 8)) & 1u) << t;
        c += i < 8 ? 3 : 16;
        while (c >= limit || std::find(hops.begin(), hops.end(), c) != hops.end())
            c = (c + 7) % limit;
        hops.push_back((uint8_t)c);
    }
    return hops;
}

enum Layer { PLAIN, XN297_5, XN297_4, XN297_UNWHITENED, HS6200 };

struct Member {
    const char *name;
    unsigned protocol;
    Layer layer;
    unsigned payload, bind_packets;
    std::function<std::vector<uint8_t>()> hops; // the data channels in order
    int bind_channel = -1;                      // -1: the first of them
};

// What the layer puts around a payload of n bytes.
size_t air_length(Layer layer, unsigned n) {
    switch (layer) {
    case PLAIN: return n;
    case XN297_5: return 5 + n + 2;
    case XN297_4: return 4 + n + 2;
    case XN297_UNWHITENED: return 5 + n + 2;
    case HS6200: return 5 + 2 + 1 + n + 1 + 2;
    }
    return 0;
}

// Payload byte 0 as the receiver recovers it, or -1 where the test does
// not undo the layer.
int first_byte(Layer layer, const Bytes &b) {
    switch (layer) {
    case PLAIN: return b[0];
    case XN297_5: return bit_reverse(b[5] ^ xn297_scramble[5]);
    case XN297_4: return bit_reverse(b[4] ^ xn297_scramble[4]);
    case XN297_UNWHITENED: return bit_reverse(b[5]);
    case HS6200: return -1;
    }
    return -1;
}

const Member members[] = {
    {"CX10", 34, XN297_5, 15, 4,
     [] {
         uint32_t s = state();
         uint8_t id0 = byte(s, 3), id1 = byte(s, 2) % 48;
         return std::vector<uint8_t>{(uint8_t)((id0 & 15) + 3), (uint8_t)((id0 >> 4) + 0x16),
                                     (uint8_t)((id1 & 15) + 0x2D), (uint8_t)((id1 >> 4) + 0x40)};
     }},
    {"CG023", 35, XN297_5, 15, 20,
     [] {
         uint8_t b[4] = {0xEE, 0xFF, 0xC0, 0x00};
         uint8_t id0 = (uint8_t)((Crc(b, 4) & 0x3F) | 0x80);
         if (id0 == 0xAA) id0 = 0xAB;
         return std::vector<uint8_t>{(uint8_t)(id0 - 125)};
     }},
    {"Bayang", 38, XN297_5, 15, 10,
     [] {
         uint32_t s = next(state());
         for (uint8_t k = 0; k < 5; k++) rand32_r(&s, k);
         uint8_t c = (uint8_t)(16 + (s & 0x1F));
         return std::vector<uint8_t>{0, c, (uint8_t)(c + 32), (uint8_t)(c + 64)};
     }},
    {"H8-3D", 39, XN297_5, 20, 10,
     [] {
         uint32_t s = state();
         uint8_t address[5] = {byte(s, 3), byte(s, 2), byte(s, 1), byte(s, 0)};
         std::vector<uint8_t> hops;
         for (unsigned k = 0; k < 4; k++) {
             uint8_t b = address[k + 1];
             hops.push_back((uint8_t)(15 * k + (unsigned)((b >> 4) + (b & 15)) % 15 + 6));
         }
         return hops;
     }},
    {"E012", 49, HS6200, 15, 18,
     [] {
         uint32_t n = next(state());
         std::vector<uint8_t> hops;
         for (unsigned k = 0; k < 4; k++) hops.push_back((uint8_t)(byte(n, k) % 50 + 16));
         return hops;
     }},
    {"E015", 50, HS6200, 10, 18, [] { return std::vector<uint8_t>{45}; }},
    {"E016H", 55, XN297_5, 10, 16,
     [] {
         uint32_t n = next(state());
         std::vector<uint8_t> hops;
         for (unsigned k = 0; k < 4; k++) hops.push_back((uint8_t)(byte(n, k) % 80));
         return hops;
     }},
    {"ESky150", 31, PLAIN, 15, 10,
     [] {
         uint8_t c = (uint8_t)(state() % 37);
         return std::vector<uint8_t>{(uint8_t)(c + 2), (uint8_t)(c + 42)};
     }},
    {"V202", 22, PLAIN, 16, 40, nullptr},
    {"DM002", 47, XN297_5, 12, 20, nullptr},
    {"V761", 56, XN297_4, 8, 20, nullptr},
    {"MJXq", 40, PLAIN, 16, 20, nullptr},
    {"MT99XX", 41, XN297_UNWHITENED, 9, 20, nullptr},
    {"Q303", 45, XN297_UNWHITENED, 9, 4,
     [] {
         uint8_t base = (uint8_t)(70 + (byte(state(), 0) & 3));
         return std::vector<uint8_t>{base, (uint8_t)(base + 2), (uint8_t)(base + 4),
                                     (uint8_t)(base + 6)};
     }},
    {"HonTai", 36, XN297_5, 12, 20, nullptr},
    {"KN", 30, PLAIN, 16, 20, nullptr},
    {"H377", 28, PLAIN, 10, 20,
     [] {
         std::vector<uint8_t> hops;
         for (unsigned k = 0; k < 20; k++) hops.push_back((uint8_t)(0x0A + 3 * k));
         return hops;
     }},
    {"iNAV", 44, PLAIN, 16, 20,
     [] {
         auto start = (uint8_t)((byte(state(), 0) & 7) | 0x10);
         return std::vector<uint8_t>{start, (uint8_t)(start + 12), (uint8_t)(start + 24),
                                     (uint8_t)(start + 36)};
     }},
    {"ESky", 32, PLAIN, 13, 20,
     [] {
         uint32_t r = (FIXED_ID * 65537u ^ PROTOCOL_ID_SEED) % 74;
         auto c1 = (uint8_t)((5 * r + 37) % 74 + 10), c2 = (uint8_t)(5 * r % 74 + 10);
         return std::vector<uint8_t>{c1, c1, c1, c2, c2, c2};
     },
     50},
    {"GD00X", 53, XN297_5, 15, 20,
     [] {
         auto c = (uint8_t)((byte(state(), 1) & 3) | 0x4C);
         return std::vector<uint8_t>{c, (uint8_t)(c - 2), (uint8_t)(c - 4), (uint8_t)(c - 6)};
     }},
    {"HiSky", 24, PLAIN, 10, 20, [] { return hisky_hops(FIXED_ID); }},
    {"BlueFly", 33, PLAIN, 12, 20,
     [] {
         uint32_t s = hash(TXID_SECOND_SEED, FIXED_ID, 5);
         return std::vector<uint8_t>{(uint8_t)((s >> 8) % 47 + 2)};
     }},
    {"SLT", 23, PLAIN, 7, 20, [] { return slt_hops(FIXED_ID, 80); }},
    {"V911S", 52, XN297_5, 16, 20,
     [] {
         unsigned r = byte(state(), 0) % 5, offset = next(state()) & 3;
         std::vector<uint8_t> c, hops;
         for (unsigned k = 0; k < 8; k++) c.push_back((uint8_t)(5 * k + 16 + r));
         if (r == 0) c[0]++;
         for (unsigned k = 0; k < 8; k++) hops.push_back(c[(k + offset) % 8]);
         return hops;
     }},
};

class NrfFamily : public PacketTest {
protected:
    void SetUp() override {
        PacketTest::SetUp();
        Model.fixed_id = FIXED_ID;
        Model.num_channels = 4;
    }
};

TEST_F(NrfFamily, BindPacketsThenDataOnTheIdentitysChannels) {
    for (const Member &m : members) {
        SCOPED_TRACE(m.name);
        bus.clear();
        use(m.protocol);
        PROTOCOL_Bind();
        EXPECT_NE(PROTOCOL_Binding(), 0);
        packets(m.bind_packets + 8);
        for (unsigned i = 0; i < m.bind_packets + 8; i++) {
            Bytes b = bytes(i);
            ASSERT_EQ(b.size(), air_length(m.layer, m.payload)) << i;
            int mark = first_byte(m.layer, b);
            if (mark >= 0) {
                EXPECT_EQ(mark, i < m.bind_packets ? 0xA5 : 0x5A) << i;
            }
        }
        EXPECT_EQ(PROTOCOL_Binding(), 0);
        for (unsigned i = 1; i < m.bind_packets; i++)
            EXPECT_EQ(bus.packets[i].channel, bus.packets[0].channel);
        if (!m.hops) continue;
        std::vector<uint8_t> hops = m.hops();
        EXPECT_EQ(bus.packets[0].channel, m.bind_channel >= 0 ? m.bind_channel : hops[0]);
        for (unsigned i = 0; i < 8; i++)
            EXPECT_EQ(bus.packets[m.bind_packets + i].channel, hops[i % hops.size()]) << i;
    }
}

// The members whose hop channels a search makes: over many ids the channels
// are the rule's, in range, and as the rule wants them (SLT: all distinct;
// HiSky: one parity, at most eight in a band of ten).
TEST_F(NrfFamily, SearchedHopChannelsHoldForManyIds) {
    struct Case {
        const char *name;
        unsigned protocol, format, bind_packets, limit;
    } cases[] = {{"SLT V1", 23, 0, 20, 80},
                 {"SLT Q200", 23, 3, 20, 45},
                 {"SLT MR100", 23, 4, 20, 80},
                 {"HiSky", 24, 0, 20, 75}};
    for (const Case &c : cases) {
        for (uint32_t k = 0; k < 24; k++) {
            uint32_t id = k * 0x9E3779B9u;
            SCOPED_TRACE(testing::Message() << c.name << " id " << id);
            bus.clear();
            Model.fixed_id = id;
            Model.proto_opts[0] = (int16_t)c.format;
            use(c.protocol);
            PROTOCOL_Bind();
            std::vector<uint8_t> want = c.protocol == 24 ? hisky_hops(id) : slt_hops(id, c.limit);
            packets(c.bind_packets + want.size());
            std::vector<uint8_t> got;
            for (size_t i = 0; i < want.size(); i++)
                got.push_back(bus.packets[c.bind_packets + i].channel);
            EXPECT_EQ(got, want);
            for (uint8_t ch : got) EXPECT_LT(ch, c.limit);
            if (c.protocol == 23) {
                EXPECT_EQ(std::set<uint8_t>(got.begin(), got.end()).size(), got.size());
                continue;
            }
            unsigned in_band[8] = {};
            for (uint8_t ch : got) {
                ASSERT_GE(ch, 2);
                EXPECT_EQ(ch % 2, got[0] % 2);
                EXPECT_LE(++in_band[(ch - 2) / 10], 8u);
            }
        }
    }
}

TEST_F(NrfFamily, HiSkyHk310HopsTwentyChannelsInARowAt250k) {
    Model.proto_opts[0] = 1; // "HK310 3Ch"
    use(24);
    PROTOCOL_Bind();
    packets(20 + 20);
    uint32_t s = hash(TXID_SECOND_SEED, FIXED_ID, 5);
    for (unsigned k = 0; k < 20; k++) EXPECT_EQ(bus.packets[20 + k].channel, s % 50 + k) << k;
    uint8_t rf_setup = 0;
    for (const Bytes &f : bus.frames[SIM_NRF24L01])
        if (f.size() == 2 && f[0] == 0x26) rf_setup = f[1];
    EXPECT_EQ(rf_setup & 0x28, 0x20);
}

TEST_F(NrfFamily, SltPayloadFollowsTheFormat) {
    Model.num_channels = 13;
    const unsigned lengths[] = {7, 11, 11, 11, 15}; // "V1", "V2", "Q100", "Q200", "MR100"
    for (unsigned f = 0; f < 5; f++) {
        SCOPED_TRACE(f);
        bus.clear();
        Model.proto_opts[0] = (int16_t)f;
        start(23);
        EXPECT_NE(PROTOCOL_Binding(), 0); // at every start
        packets(20 + 1);
        EXPECT_EQ(bytes(0).size(), lengths[f]);
        Bytes data = bytes(20);
        ASSERT_EQ(data.size(), lengths[f]);
        EXPECT_EQ(data[0], 0x5A);
        EXPECT_EQ(data[1], 127); // channel 1 at its centre
    }
}

// A format changed on the options page changes nothing on the air until the
// next start, which changes the payload and the hops together (a live length
// with the old hops would fit no receiver).
TEST_F(NrfFamily, SltTakesAChangedFormatAtTheNextStart) {
    Model.num_channels = 13;
    Model.proto_opts[0] = 0; // "V1"
    start(23);
    packets(20 + 1);
    Model.proto_opts[0] = 4; // "MR100"
    PROTOCOL_SetOptions();
    bus.clear();
    packets(1);
    EXPECT_EQ(bytes(0).size(), 7u);
    bus.clear();
    start(23);
    packets(1);
    EXPECT_EQ(bytes(0).size(), 15u);
}

// One packet per period, binding or not, whichever way the member's period
// is made up of callbacks.
TEST_F(NrfFamily, PacketPeriods) {
    struct Case {
        const char *name;
        unsigned protocol, period_us;
    } cases[] = {{"HiSky", 24, 100}, {"BlueFly", 33, 700}, {"SLT", 23, 20000}, {"FQ777", 43, 2000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bus.clear();
        use(c.protocol);
        PROTOCOL_Bind();
        packets(1);
        for (unsigned phase = 0; phase < 2; phase++) { // binding, then data
            size_t from = bus.packets.size();
            run_ms(30 * c.period_us / 1000);
            EXPECT_NEAR((double)(bus.packets.size() - from), 30.0, 1.0) << phase;
            packets(30);
        }
        EXPECT_EQ(PROTOCOL_Binding(), 0);
    }
}

TEST_F(NrfFamily, DataPacketsCarryTheChannelsOnTheirScale) {
    Channels[0] = 10000, Channels[1] = -10000, Channels[3] = 5000;
    use(47); // DM002, plain bytes behind the XN297 whitening
    PROTOCOL_Bind();
    packets(20 + 1);
    Bytes b = bytes(20);
    std::vector<uint8_t> payload;
    for (unsigned i = 0; i < 12; i++)
        payload.push_back(bit_reverse(b[5 + i] ^ xn297_scramble[5 + i]));
    EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 6), (Bytes{0x5A, 255, 0, 127, 191, 0}));
    uint8_t sum = 0;
    for (unsigned i = 0; i < 11; i++) sum = (uint8_t)(sum + payload[i]);
    EXPECT_EQ(payload[11], sum);
}

TEST_F(NrfFamily, ReBindOptionAndAutobindDecideTheStart) {
    use(22); // V202: binds on start only with "Re-bind" "Yes"
    PROTOCOL_Init(1);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    Model.proto_opts[1] = 1;
    PROTOCOL_Init(1);
    EXPECT_NE(PROTOCOL_Binding(), 0);
    use(34); // CX10 binds at every start
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
    PROTOCOL_Init(1);
    EXPECT_NE(PROTOCOL_Binding(), 0);
}

} // namespace

namespace {

class NrfAnswers : public NrfFamily {
protected:
    static void queue(const Bytes &b) {
        ASSERT_TRUE(RADIOSIM_Queue(SIM_NRF24L01, b.data(), (unsigned)b.size()));
    }
    // Runs ms milliseconds.
    static void wait(unsigned ms) {
        for (unsigned i = 0; i < ms; i++) run_ms(1);
    }
};

TEST_F(NrfAnswers, Bugs3MiniKeepsTheReceiverIdOnlyFromAnAnswerWhoseCrcHolds) {
    use(48);
    PROTOCOL_Bind();
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    packets(2);
    Bytes bind = bytes(0);
    ASSERT_EQ(bind.size(), 5u + 24u + 2u);
    Bytes payload(24, 0);
    payload[0] = 0xA6, payload[1] = 0x34, payload[2] = 0x12;
    Bytes good = xn297_answer(payload, bus), bad = good;
    bad.at(1) ^= 0x01;
    queue(bad);
    wait(10);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    EXPECT_EQ(Model.proto_opts[1], 0);
    queue(good);
    wait(10);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(Model.proto_opts[1], 0x1234);
    packets(1);
    Bytes data = bytes(bus.packets.size() - 1);
    ASSERT_EQ(data.size(), bind.size());
    // The receiver's id gives address bytes 3 and 4, the first two on the air.
    EXPECT_NE(Bytes(data.begin(), data.begin() + 2), Bytes(bind.begin(), bind.begin() + 2));
    EXPECT_EQ(Bytes(data.begin() + 2, data.begin() + 5), Bytes(bind.begin() + 2, bind.begin() + 5));
}

// The members that bind until an answer: bind packets on their bind channel,
// then, once an answer came, data packets.
TEST_F(NrfAnswers, BindingLastsUntilTheReceiverAnswers) {
    struct Case {
        const char *name;
        unsigned protocol, payload;
        uint8_t bind_channel;
    } cases[] = {{"FY326", 37, 15, 0},
                 {"YD717", 25, 8, 60},
                 {"HM830", 29, 7, 8},
                 {"LOLI", 54, 11, 0},
                 {"ASSAN", 42, 20, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bus.clear();
        use(c.protocol);
        PROTOCOL_Bind();
        packets(3);
        EXPECT_EQ(PROTOCOL_Binding(), -1);
        for (unsigned i = 0; i < 3; i++) {
            EXPECT_EQ(bytes(i).at(0), 0xA5);
            if (c.bind_channel) {
                EXPECT_EQ(bus.packets[i].channel, c.bind_channel);
            }
        }
        Bytes answer(c.payload, 0);
        answer[0] = 0xA6;
        queue(answer);
        wait(50);
        EXPECT_EQ(PROTOCOL_Binding(), 0);
        packets(1);
        EXPECT_EQ(bytes(bus.packets.size() - 1).size(), c.payload);
        EXPECT_EQ(bytes(bus.packets.size() - 1)[0], 0x5A);
    }
}

TEST_F(NrfAnswers, Gw008SendsEnhancedPacketsAndBindsOnAnEnhancedAnswer) {
    use(46);
    PROTOCOL_Init(1);
    packets(2);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    EXPECT_EQ(bytes(0).size(), 5u + 2u + 15u + 2u); // length field, payload, CRC
    Bytes answer(15, 0);
    answer[0] = 0xA6;
    XN297_WriteEnhancedPayload(answer.data(), 15, 0, 0);
    const Bytes &frame = bus.frames[SIM_NRF24L01].back();
    queue(Bytes(frame.begin() + 1 + 5, frame.end()));
    wait(20);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
}

TEST_F(NrfAnswers, CflieTakesChannelAndRateFromTheFixedIdWithinItsTable) {
    struct Case {
        uint32_t fixed_id;
        uint8_t channel, rate_bits; // RF_SETUP's data rate bits
    } cases[] = {{0, 0, 0x20}, {142, 42, 0x00}, {250, 50, 0x08}, {977, 77, 0x08}};
    for (const Case &c : cases) {
        bus.clear();
        Model.fixed_id = c.fixed_id;
        use(27);
        PROTOCOL_Bind();
        packets(1);
        EXPECT_EQ(bus.packets[0].channel, c.channel) << c.fixed_id;
        uint8_t rf_setup = 0;
        for (const Bytes &f : bus.frames[SIM_NRF24L01])
            if (f.size() == 2 && f[0] == 0x26) rf_setup = f[1];
        EXPECT_EQ(rf_setup & 0x28, c.rate_bits) << c.fixed_id;
    }
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    Bytes ack(15, 0);
    ack[0] = 0xA6;
    queue(ack);
    wait(5);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
}

TEST_F(NrfAnswers, Ncc1701TakesItsChannelsFromTheAnswerWithinItsRange) {
    use(51);
    PROTOCOL_Init(1);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    packets(1);
    Bytes bind = bytes(0);
    ASSERT_EQ(bind.size(), 16u);
    EXPECT_EQ(bus.packets[0].channel, 4);
    // The bind packet is 0xA5 and the address (the state's bytes, least
    // significant first): its scrambling read off it.
    uint32_t s = state();
    uint8_t key[3] = {(uint8_t)(bind[0] ^ 0xA5), (uint8_t)(bind[1] ^ byte(s, 0)),
                      (uint8_t)(bind[2] ^ byte(s, 1))};
    auto answer = [&](uint8_t c1, uint8_t c2) {
        Bytes b(16, 0);
        b[0] = key[0] ^ 0xA6, b[1] = key[1] ^ c1, b[2] = key[2] ^ c2;
        return b;
    };
    queue(answer(126, 30)); // beyond channel 125
    wait(30);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    queue(answer(60, 30));
    wait(30);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    size_t from = bus.packets.size();
    packets(4);
    // Both channels in turn.
    uint8_t first = bus.packets[from].channel;
    EXPECT_TRUE(first == 60 || first == 30) << (int)first;
    for (size_t i = 0; i < 4; i++)
        EXPECT_EQ(bus.packets[from + i].channel, i % 2 ? 90 - first : first) << i;
}

} // namespace
