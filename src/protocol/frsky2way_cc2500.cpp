// Frsky (two-way D8) on the CC2500: eight channels in 18-byte packets over
// 47 hop channels, three packets and one receive slot a cycle, telemetry of
// two analogue inputs, signal values and the hub's serial stream.
#include <array>
#include <cstring>

#include "platform/clock.h"
#include "platform/radio.h"
#include "protocol/cc2500_common.h"
#include "protocol/chips/cc2500.h"
#include "protocol/frsky_common.h"
#include "protocol/frsky_telemetry.h"
#include "protocol/options.h"
#include "protocol/protocol.h"
#include "services/telemetry.h"

namespace {

enum { OPT_TELEMETRY, OPT_FREQ_FINE, OPT_FREQ_COARSE, OPT_AD2GAIN, OPT_RSSICHAN };
enum { TELEMETRY_ON, TELEMETRY_OFF };
// COUNTER_WRAP is 4 * 47: the counter moves four times a cycle, so 188 is a whole number of hop
// rounds and counter % HOPS does not jump at the wrap.
constexpr unsigned PACKET_LEN = 18, RX_BUFFER = 40, HOPS = 47, COUNTER_WRAP = 188;
constexpr uint8_t BIND_ADDRESS = 0x03;
// States below STATE_BOUND count the ten bind packets. The data cycle then runs 11, 12, 13 (a
// packet each), 14 (tune for receiving), 15 (receiver on) and back to 11, which reads what arrived
// before it sends. The waits of 90, 90, 75, 13 and 92 add up to 360, four slots of 90.
constexpr uint8_t STATE_BOUND = 10, STATE_RX_READ = 11, STATE_RX_TUNE = 14, STATE_RX_ON = 15;
constexpr uint8_t SIDLE = 0x36, SRX = 0x34, SFRX = 0x3A, RXBYTES = 0x3B, READ_BURST = 0xC0;

// The echo bus receives nothing: one of these a cycle, in turn, keeps the
// telemetry pages alive. They carry a hub stream, six bytes each.
constexpr uint8_t canned_hub[] = {
    0x5E, 0x02, 0x19, 0x00,                         // 25 C
    0x5E, 0x03, 0xB8, 0x0B,                         // 3000 rpm
    0x5E, 0x04, 0x50, 0x00,                         // fuel 80 %
    0x5E, 0x05, 0x1E, 0x00,                         // 30 C
    0x5E, 0x06, 0x08, 0x02,                         // cell 1: 4.10 V
    0x5E, 0x06, 0x17, 0xD0,                         // cell 2: 4.00 V
    0x5E, 0x06, 0x28, 0x0C,                         // cell 3: 4.12 V
    0x5E, 0x28, 0x7B, 0x00,                         // 12.3 A
    0x5E, 0x10, 0x7B, 0x00, 0x5E, 0x21, 0x2D, 0x00, // altitude 123.45 m
    0x5E, 0x30, 0x96, 0x00,                         // climbing 1.50 m/s
    0x5E, 0x39, 0x64, 0x00,                         // third voltage 10.00 V
    0x5E, 0x01, 0x32, 0x00, 0x5E, 0x09, 0x00, 0x00, // GPS altitude 50 m
    0x5E, 0x11, 0x0A, 0x00, 0x5E, 0x19, 0x00, 0x00, // 10 knots
    0x5E,
};
constexpr unsigned CANNED = 17, CANNED_DATA = 6, CANNED_MAX = 8 + CANNED_DATA + 2;
static_assert(sizeof(canned_hub) <= CANNED * CANNED_DATA);

// Each packet is a header, up to six stream bytes and two status bytes. The 65-byte stream fills
// ten packets and puts five bytes in the eleventh; the rest have n = 0 and give parse analogue and
// signal values alone.
constexpr std::array<std::array<uint8_t, CANNED_MAX>, CANNED> canned = [] {
    std::array<std::array<uint8_t, CANNED_MAX>, CANNED> packets{};
    for (unsigned k = 0; k < CANNED; k++) {
        auto &p = packets[k];
        unsigned from = k * CANNED_DATA, n = 0;
        for (; n < CANNED_DATA && from + n < sizeof(canned_hub); n++)
            p[8 + n] = canned_hub[from + n];
        p[0] = (uint8_t)(n + 7);
        p[3] = (uint8_t)(120 + k); // first voltage
        p[4] = (uint8_t)(90 - k);  // second voltage
        p[5] = (uint8_t)(60 + k);  // RSSI
        p[6] = (uint8_t)n;
        p[7] = (uint8_t)(k + 1); // the stream's sequence, from the start
        p[8 + n] = (uint8_t)(0x50 + k);
        p[9 + n] = (uint8_t)(0x80 | (100 - k));
    }
    return packets;
}();

struct State {
    uint8_t packet[PACKET_LEN];
    uint8_t state;
    uint8_t counter;
    uint16_t fixed_id;
    int16_t fine, course;
    uint8_t sequence;
    unsigned canned_next;
};
State s;

int16_t opt(unsigned i) {
    return Model.proto_opts[i];
}

// Hop channel n. For n = 0...46, n * 30 % 235 gives 47 different multiples of 5; entries 3, 23 and
// 47 move up by one, so n = 3 gives 91. Bind packets ask for entries up to 49, and 48 and 49 get
// 0.
uint8_t chan_num(unsigned n) {
    if (n >= 48) return 0;
    unsigned c = n * 30 % 235;
    return (uint8_t)(n == 3 || n == 23 || n == 47 ? c + 1 : c);
}

// Leaves s.fine and s.course equal to what the chip holds, which retune_if_changed relies on. The
// shared set-up also writes registers 0x09 and 0x23, so the values written here must follow it.
void chip_init(bool bind) {
    s.fine = opt(OPT_FREQ_FINE);
    s.course = opt(OPT_FREQ_COARSE);
    FRSKY_WriteD8Registers(false, (uint8_t)s.fine, (uint8_t)(s.course + 0x27), bind ? 0x43 : 0x03);
    CC2500_SetTxRxMode(RADIO_TX);
    CC2500_SetPower((int)Model.tx_power);
    CC2500_Strobe(SIDLE);
    CC2500_WriteReg(0x09, bind ? BIND_ADDRESS : (uint8_t)s.fixed_id);
    CC2500_WriteReg(0x07, 0x04);
    CC2500_Strobe(SIDLE);
    CC2500_WriteReg(0x0A, 0);
    CC2500_WriteReg(0x23, 0x89);
    CC2500_Strobe(SFRX);
}

void build_bind_packet() {
    memset(s.packet, 0, sizeof(s.packet));
    s.packet[0] = 0x11;
    s.packet[1] = 0x03;
    s.packet[2] = 0x01;
    s.packet[3] = (uint8_t)s.fixed_id;
    s.packet[4] = (uint8_t)(s.fixed_id >> 8);
    unsigned k = (s.state % 10) * 5;
    s.packet[5] = (uint8_t)k;
    for (unsigned i = 0; i < 5; i++) s.packet[6 + i] = chan_num(k + i);
    s.packet[17] = 0x01;
}

void build_data_packet() {
    s.packet[0] = 0x11;
    s.packet[1] = (uint8_t)s.fixed_id;
    s.packet[2] = (uint8_t)(s.fixed_id >> 8);
    s.packet[3] = s.counter;
    s.packet[4] = s.sequence;
    s.packet[5] = 0x01;
    bool rssi_last = opt(OPT_RSSICHAN) != 0;
    for (unsigned group = 0; group < 2; group++) {
        // A group takes six bytes: four low bytes, then two bytes with the high nibbles of two
        // channels each. The even channel assigns, which clears the nibbles of the previous
        // packet; the odd one is ORed into the upper half. Four channels at 2250 (0x8CA) give CA
        // CA CA CA 88 88.
        uint8_t *low = s.packet + 6 + group * 6, *nibbles = low + 4;
        for (unsigned i = 0; i < 4; i++) {
            uint16_t v = FRSKY_D8Value(group * 4 + i, rssi_last);
            low[i] = (uint8_t)v;
            uint8_t high = (v >> 8) & 0x0F;
            if (i % 2 == 0)
                nibbles[i / 2] = high;
            else
                nibbles[i / 2] |= (uint8_t)(high << 4);
        }
    }
}

void store(unsigned n, int32_t value) {
    Telemetry.value[n] = value;
    TELEMETRY_SetUpdated(n);
}

// A telemetry packet of count bytes: its length byte must fit them.
void parse(const uint8_t *p, unsigned count) {
    // The length byte leaves out itself and the two status bytes the CC2500 appends, so 13 means
    // 16 bytes. The top bit of the last byte is the chip's CRC result. A length byte of 5 or more
    // makes p[3]...p[5] packet data.
    unsigned len = p[0] + 3u;
    if (p[0] <= 4 || len > count || !(p[len - 1] & 0x80)) return;
    if (p[1] != (uint8_t)s.fixed_id || p[2] != (uint8_t)(s.fixed_id >> 8)) return;
    uint32_t gain = (uint8_t)opt(OPT_AD2GAIN);
    store(2, p[3] * 52 / 10);
    store(3, (int32_t)(p[4] * gain * 132 / 1000));
    store(1, p[5]);
    store(5, p[len - 1] & 0x7F);
    store(6, (int8_t)p[len - 2] / 2 - 70);
    unsigned user = p[6];
    // The stream must end within the packet: a length byte of 13 allows six user bytes. Testing
    // p[0] first keeps p[0] - 7u from wrapping below zero.
    if (p[0] <= 6 || user == 0 || user > p[0] - 7u) return;
    // Each data packet should carry the next number, modulo 32. After a gap or a repeat a
    // half-collected hub frame cannot be continued, so the decoder restarts and the received
    // number is adopted. build_data_packet sends it back in byte 4.
    s.sequence = (uint8_t)((s.sequence + 1) & 0x1F);
    if (p[7] != s.sequence) {
        FRSKY_HubRestart();
        s.sequence = p[7];
    }
    for (unsigned i = 0; i < user; i++) FRSKY_HubByte(p[8 + i]);
}

void receive() {
    uint8_t buffer[RX_BUFFER];
    // Bit 7 of RXBYTES is the overflow flag, not part of the count. A count of 0 or one too long
    // for the buffer is left unread; data_state flushes the FIFO afterwards.
    unsigned count = CC2500_ReadReg(RXBYTES | READ_BURST) & 0x7F;
    if (count >= 1 && count < RX_BUFFER) {
        CC2500_ReadData(buffer, (uint8_t)count);
        parse(buffer, count);
    }
    if (!RADIO_Echoes()) return;
    const auto &p = canned[s.canned_next];
    s.canned_next = (s.canned_next + 1) % CANNED;
    memcpy(buffer, p.data(), p.size());
    buffer[1] = (uint8_t)s.fixed_id;
    buffer[2] = (uint8_t)(s.fixed_id >> 8);
    parse(buffer, p[0] + 3u);
}

void tune() {
    CC2500_WriteReg(0x0A, chan_num(s.counter % HOPS));
    CC2500_WriteReg(0x23, 0x89);
}

void retune_if_changed() {
    if (s.fine == opt(OPT_FREQ_FINE) && s.course == opt(OPT_FREQ_COARSE)) return;
    s.fine = opt(OPT_FREQ_FINE);
    s.course = opt(OPT_FREQ_COARSE);
    CC2500_WriteReg(0x0C, (uint8_t)s.fine);
    CC2500_WriteReg(0x0F, (uint8_t)(s.course + 0x27));
}

uint16_t data_state() {
    // The receive slot advances the counter too, so it gets a hop channel of its own. STATE_RX_ON
    // does not come through here and stays on that channel.
    s.counter = (uint8_t)((s.counter + 1) % COUNTER_WRAP);
    if (s.state == STATE_RX_TUNE) {
        CC2500_SetTxRxMode(RADIO_RX);
        CC2500_Strobe(SIDLE);
        tune();
        s.state = STATE_RX_ON;
        return 13;
    }
    if (s.state == STATE_RX_READ) {
        receive();
        CC2500_SetTxRxMode(RADIO_TX);
        CC2500_SetPower((int)Model.tx_power);
    }
    CC2500_Strobe(SIDLE);
    retune_if_changed();
    tune();
    CC2500_Strobe(SFRX);
    build_data_packet();
    CC2500_WriteData(s.packet, PACKET_LEN);
    return s.state++ == 13 ? 75 : 90;
}

uint16_t frsky2way_cb() {
    if (s.state < STATE_BOUND) {
        CC2500_Strobe(SIDLE);
        CC2500_WriteReg(0x0A, 0);
        build_bind_packet();
        CC2500_WriteData(s.packet, PACKET_LEN);
        s.state++;
        return 90;
    }
    // Reached after the tenth bind packet, or at once on a normal start. chip_init replaces the
    // bind address with the low id byte. The first data packet goes out in this same call, and
    // starting at state 12 puts two packets before the first receive slot.
    if (s.state == STATE_BOUND) {
        s.state = 12;
        PROTOCOL_SetBindState(0);
        chip_init(false);
        s.counter = 0;
    } else if (s.state == STATE_RX_ON) {
        CC2500_Strobe(SRX);
        s.state = STATE_RX_READ;
        return 92;
    }
    return data_state();
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    // The timer is stopped first because the callback works on this same state. The id has to be
    // set before chip_init, which writes its low byte as the address.
    s = State{};
    s.fixed_id = (uint16_t)FRSKY_TxId();
    FRSKY_TelemetryStart();
    CC2500_Reset();
    chip_init(bind);
    if (bind) PROTOCOL_SetBindState(-1);
    s.state = bind ? 0 : STATE_BOUND;
    CLOCK_StartTimer(100, frsky2way_cb);
}

} // namespace

intptr_t FRSKY2WAY_Cmds(enum ProtoCmds cmd) {
    intptr_t answer;
    if (CC2500COMMON_LifeCycle(cmd, initialize, &answer)) return answer;
    switch (cmd) {
    case PCMD_MAX_CHANNELS:
    case PCMD_DEFAULT_CHANNELS: return 8;
    case PCMD_GET_OPTIONS: return reinterpret_cast<intptr_t>(frsky2way_opts);
    case PCMD_TELEM_STATE:
        return opt(OPT_TELEMETRY) == TELEMETRY_ON ? PROTO_TELEM_ON : PROTO_TELEM_OFF;
    case PCMD_TELEM_TYPE: return TELEM_FRSKY;
    case PCMD_TELEM_RESET: FRSKY_TelemetryReset(); return 0;
    default: return 0;
    }
}
