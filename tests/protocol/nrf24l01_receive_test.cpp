// The nRF24L01 members that hear their receivers in the data phase: an
// answer on the air, through the chip model, reaches the telemetry values
// of the member's layout; a corrupted, misplaced or wrongly marked one
// changes nothing. LOLI's channel-mode packet follows option changes only.
#include <span>

#include "platform/crc.h"
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_answer.h"
#include "protocol/packet_fixture.h"

namespace {

constexpr uint32_t FIXED_ID = 0x00C0FFEE;
constexpr unsigned P_CFLIE = 27, P_CX10 = 34, P_BAYANG = 38, P_INAV = 44, P_BUGS3MINI = 48,
                   P_NCC1701 = 51, P_LOLI = 54;
// Long enough for every member to open its receiver a few times.
constexpr unsigned WINDOW_MS = 200;

// How the receiver's answer reaches the transmitter.
enum Air {
    XN297_AIR,     // an XN297 frame on the member's address
    PLAIN_AIR,     // the payload as it is, the receiver opened for it
    SCRAMBLED_AIR, // the payload through NCC1701's keystream
    ACK_AIR        // an acknowledge payload of the member's next packet
};

struct Expect {
    unsigned n;
    int32_t value;
};

// The answers' fields and the values they give, per layout.
const Bytes dsm_answer = {0xA6, 0xF4, 0x01, 0x56, 0x04, 0x03, 0x00};
const Expect dsm_values[] = {{7, 500}, {8, 1110}, {5, 3}}; // Volt1, Volt2, Loss
const Bytes frsky_answer = {0xA6, 0x55, 0x72, 0x01};
const Expect frsky_values[] = {{1, 85}, {2, 370}}; // TelemRSSI, TelemV1

struct Case {
    const char *name;
    unsigned protocol;
    int telemetry_option; // option 0's value for telemetry on; -1: always on
    Air air;
    unsigned payload; // the member's packet length (0: dynamic)
    bool dsm;
    Bytes bind_answer; // empty: binds by a count of packets
};

Bytes padded(Bytes b, unsigned len) {
    if (b.size() < len) b.resize(len, 0);
    return b;
}

const Case cases[] = {
    {"Bayang", P_BAYANG, 1, XN297_AIR, 15, true, {}},
    {"Bugs3Mini", P_BUGS3MINI, -1, XN297_AIR, 24, false, padded({0xA6, 0x34, 0x12}, 24)},
    {"NCC1701", P_NCC1701, -1, SCRAMBLED_AIR, 16, false, padded({0xA6, 60, 30}, 16)},
    {"LOLI", P_LOLI, -1, PLAIN_AIR, 11, false, padded({0xA6}, 11)},
    {"iNAV", P_INAV, 0, ACK_AIR, 0, true, {}},
    {"CFlie ACKPKT", P_CFLIE, 1, ACK_AIR, 0, true, padded({0xA6}, 15)},
};

class NrfReceive : public PacketTest {
protected:
    void SetUp() override {
        PacketTest::SetUp();
        Model.fixed_id = FIXED_ID;
        Model.num_channels = 4;
    }
    static void queue(const Bytes &b) {
        ASSERT_TRUE(RADIOSIM_Queue(SIM_NRF24L01, b.data(), (unsigned)b.size()));
    }
    static void wait(unsigned ms) {
        for (unsigned i = 0; i < ms; i++) run_ms(1);
    }
    // The payload as the member's receiver puts it on the air.
    Bytes on_air(const Case &c, Bytes payload) {
        if (c.payload) payload = padded(payload, c.payload);
        switch (c.air) {
        case XN297_AIR: return xn297_answer(payload, bus);
        case SCRAMBLED_AIR:
            for (size_t i = 0; i < payload.size() && i < sizeof(key); i++) payload[i] ^= key[i];
            return payload;
        case PLAIN_AIR:
        case ACK_AIR: return payload;
        }
        return payload;
    }
    // NCC1701's keystream, read off its first bind packet: 0xA5, then the
    // address (the identity state's bytes, least significant first).
    void learn_key(const Bytes &bind) {
        uint32_t s = PROTOCOL_ID_SEED;
        for (unsigned i = 0; i < 4; i++) rand32_r(&s, (uint8_t)(FIXED_ID >> (8 * i)));
        for (unsigned i = 0; i < 4; i++) rand32_r(&s, 0);
        const uint8_t plain[4] = {0xA5, (uint8_t)s, (uint8_t)(s >> 8), (uint8_t)(s >> 16)};
        for (unsigned i = 0; i < 4; i++) key[i] = bind.at(i) ^ plain[i];
    }
    // Started and bound: in the data phase.
    void bind(const Case &c) {
        use(c.protocol);
        if (c.telemetry_option >= 0) Model.proto_opts[0] = (int16_t)c.telemetry_option;
        PROTOCOL_Init(1);
        if (!PROTOCOL_Binding()) PROTOCOL_Bind();
        packets(1);
        if (c.air == SCRAMBLED_AIR) learn_key(bytes(bus.packets.size() - 1));
        if (!c.bind_answer.empty()) queue(on_air(c, c.bind_answer));
        for (unsigned ms = 0; ms < 5000 && PROTOCOL_Binding(); ms++) run_ms(1);
        ASSERT_EQ(PROTOCOL_Binding(), 0);
        packets(2);
    }
    // Each case on a chip at its power-on state, with nothing queued.
    void fresh() {
        Telemetry = {};
        bus.clear();
        bus.attach(true);
    }
    bool any_updated() const {
        for (uint32_t w : Telemetry.updated)
            if (w) return true;
        return false;
    }
    uint8_t key[4] = {};
};

TEST_F(NrfReceive, AnAnswerReachesTheLayoutsValues) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        bind(c);
        EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_ON);
        EXPECT_EQ(PROTOCOL_GetTelemetryType(), c.dsm ? TELEM_DSM : TELEM_FRSKY);
        queue(on_air(c, c.dsm ? dsm_answer : frsky_answer));
        wait(WINDOW_MS);
        EXPECT_EQ(RADIOSIM_Queued(SIM_NRF24L01), 0u);
        for (const Expect &e :
             c.dsm ? std::span<const Expect>(dsm_values) : std::span<const Expect>(frsky_values)) {
            EXPECT_EQ(Telemetry.value[e.n], e.value) << e.n;
            EXPECT_TRUE(updated(e.n)) << e.n;
        }
    }
}

TEST_F(NrfReceive, AFaultyAnswerChangesNothing) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        bind(c);
        Bytes good = c.dsm ? dsm_answer : frsky_answer;
        Bytes wrong_mark = good;
        wrong_mark.at(0) = 0xA5;
        std::vector<Bytes> faulty = {on_air(c, wrong_mark)};
        if (c.air == XN297_AIR) {
            Bytes flipped = on_air(c, good);
            flipped.at(1) ^= 0x08;
            faulty.push_back(flipped);
            // One byte more than the member reads: its CRC is not where the
            // member looks for it.
            faulty.push_back(on_air(c, padded(good, c.payload + 1)));
        }
        // One byte short: acknowledge payloads come in their own width, the
        // plain receivers' chip drops another length than its own.
        if (c.air == ACK_AIR) faulty.push_back(Bytes(good.begin(), good.end() - 1));
        if (c.air == PLAIN_AIR || c.air == SCRAMBLED_AIR) {
            Bytes b = on_air(c, good);
            b.pop_back();
            faulty.push_back(b);
        }
        for (const Bytes &b : faulty) {
            queue(b);
            wait(WINDOW_MS);
            EXPECT_EQ(RADIOSIM_Queued(SIM_NRF24L01), 0u);
        }
        EXPECT_FALSE(any_updated());
        for (uint32_t i = 1; i < TELEM_NUM_VALUES; i++) EXPECT_EQ(Telemetry.value[i], 0) << i;
    }
}

// With telemetry off the member neither opens its receiver nor asks for
// acknowledge payloads: the answer stays queued.
TEST_F(NrfReceive, TelemetryOffHearsNothing) {
    struct Off {
        const Case &c;
        int16_t option;
    } offs[] = {{cases[0], 0}, {cases[4], 1}, {cases[5], 0}};
    for (const Off &o : offs) {
        SCOPED_TRACE(o.c.name);
        fresh();
        Case c = o.c;
        c.telemetry_option = o.option;
        if (c.air == ACK_AIR) c.air = PLAIN_AIR; // no acknowledge payloads asked for
        bind(c);
        EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_OFF);
        queue(on_air(c, c.dsm ? dsm_answer : frsky_answer));
        wait(WINDOW_MS);
        EXPECT_EQ(RADIOSIM_Queued(SIM_NRF24L01), 1u);
        EXPECT_FALSE(any_updated());
    }
}

// "CRTPLOG": the log block set-up goes out until the receiver confirms it;
// only then are the block's entries read.
TEST_F(NrfReceive, CflieLogModeSetsUpItsBlockFirst) {
    Case c = cases[5];
    c.telemetry_option = 2;
    bind(c);
    auto setups = [&] {
        unsigned n = 0;
        for (const SimPacket &p : bus.packets)
            if (p.len == 15 && p.bytes[0] == 0xA7 && p.bytes[1] == 1 && p.bytes[2] == 3) n++;
        return n;
    };
    packets(8);
    EXPECT_GE(setups(), 2u);
    const Bytes entry = {0xA6, 0x01, 0xF4, 0x01, 0x56, 0x04, 0x03, 0x00};
    queue(entry); // before the confirmation: not read
    wait(WINDOW_MS);
    EXPECT_FALSE(any_updated());
    queue({0xA6, 0xA7, 0x01});
    wait(WINDOW_MS);
    bus.clear();
    packets(8);
    EXPECT_EQ(setups(), 0u);
    queue(entry);
    wait(WINDOW_MS);
    for (const Expect &e : dsm_values) EXPECT_EQ(Telemetry.value[e.n], e.value) << e.n;
}

// LOLI sends the receiver's channel modes, each within its option's range,
// in place of three data packets after an option change, and never else.
TEST_F(NrfReceive, LoliSendsItsChannelModesWhenTheOptionsChange) {
    const Case &c = cases[3];
    bind(c);
    auto config_packets = [&](size_t from) {
        std::vector<Bytes> got;
        for (size_t i = from; i < bus.packets.size(); i++)
            if (bus.packets[i].bytes[0] == 0xA7) got.push_back(bytes(i));
        return got;
    };
    packets(20);
    EXPECT_TRUE(config_packets(0).empty());
    Model.proto_opts[0] = 9; // past "PPM": the last mode
    Model.proto_opts[2] = 1; // "Chan 3" "SW"
    Model.proto_opts[4] = 2; // "Chan 5" "SBUS"
    Model.proto_opts[7] = -1;
    size_t from = bus.packets.size();
    PROTOCOL_SetOptions();
    packets(20);
    std::vector<Bytes> got = config_packets(from);
    ASSERT_EQ(got.size(), 3u);
    Bytes want = {0xA7, 3, 0, 1, 0, 2, 0, 0, 0, 0};
    uint8_t sum = 0;
    for (uint8_t b : want) sum = (uint8_t)(sum + b);
    want.push_back(sum);
    for (const Bytes &b : got) EXPECT_EQ(b, want);
    // In place of the next data packets, one after another.
    for (size_t i = from; i < from + 3; i++) EXPECT_EQ(bus.packets[i].bytes[0], 0xA7) << i;
    from = bus.packets.size();
    packets(20);
    EXPECT_TRUE(config_packets(from).empty());
    // A new start forgets a change not yet sent.
    PROTOCOL_SetOptions();
    bus.clear();
    bind(c);
    packets(20);
    EXPECT_TRUE(config_packets(0).empty());
}

// "Blue-A" binds until its receiver's 19-byte answer, CRC checked.
TEST_F(NrfReceive, Cx10BlueABindsUntilItsReceiverAnswers) {
    use(P_CX10);
    Model.proto_opts[0] = 1; // "Blue-A"
    PROTOCOL_Init(1);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    packets(6);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    EXPECT_EQ(bytes(0).size(), 5u + 19u + 2u);
    Bytes answer = xn297_answer(padded({0xA6}, 19), bus), bad = answer;
    bad.back() ^= 0x01;
    queue(bad);
    wait(100);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    queue(xn297_answer(padded({0xA5}, 19), bus));
    wait(100);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    queue(answer);
    wait(100);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    packets(1);
    Bytes data = bytes(bus.packets.size() - 1);
    ASSERT_EQ(data.size(), 5u + 19u + 2u);
    EXPECT_EQ(bit_reverse(data[5] ^ xn297_scramble[5]), 0x5A);
}

} // namespace
