// FrskyX (D16) on the CC2500: up to 16 channels in two alternating groups
// of eight, a CRC-16 over every packet, 47 calibrated hop channels walked
// with the transmitter's own step, failsafe values sent in turn, and a
// receive slot after every packet for the S.Port telemetry link.
#include <array>
#include <cstring>

#include "mixer/mixer.h"
#include "platform/clock.h"
#include "platform/crc.h"
#include "platform/radio.h"
#include "platform/stubs.h"
#include "protocol/cc2500_common.h"
#include "protocol/chips/cc2500.h"
#include "protocol/frsky_common.h"
#include "protocol/frsky_telemetry.h"
#include "protocol/options.h"
#include "protocol/protocol.h"
#include "services/telemetry.h"

namespace {

enum { OPT_FAILSAFE, OPT_AD2GAIN, OPT_FREQ_FINE, OPT_FORMAT, OPT_RSSICHAN };
enum { FAILSAFE_HOLD, FAILSAFE_NOPULSE, FAILSAFE_RX };
enum { FORMAT_FCC, FORMAT_EU };
constexpr unsigned HOPS = 47, BIND_CHANNEL = 47;
constexpr unsigned MAX_LEN = 33, TELEM_LEN = 17, RX_BUFFER = 64;
constexpr uint8_t BIND_ADDRESS = 0x03, SEQ_RESET = 8, NO_SAVED = 0xFF;
// States 0...49 send the ten different bind packets five times over, and STATE_BOUND then leaves
// binding. 51...54 repeat from there with waits of 52, 2, 31 and 5, which makes one packet every
// 90.
constexpr uint8_t STATE_BOUND = 50, STATE_DATA = 51, STATE_RX_MODE = 52, STATE_RX_ON = 53,
                  STATE_RX_READ = 54;
constexpr unsigned FAILSAFE_EVERY = 64;
constexpr uint8_t SIDLE = 0x36, SRX = 0x34, SFRX = 0x3A, RXBYTES = 0x3B, READ_BURST = 0xC0;

constexpr uint8_t hop_data[50] = {
    2,  212, 187, 162, 137, 112, 87,  62,  37,  12,  222, 197, 172, 147, 122, 97,  72,
    47, 22,  232, 207, 182, 157, 132, 107, 82,  57,  32,  7,   217, 192, 167, 142, 117,
    92, 67,  42,  17,  227, 202, 177, 152, 127, 102, 77,  52,  27,  0,   29,  3,
};

constexpr std::array<uint16_t, 256> crc_table = [] {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; i++) {
        uint16_t c = (uint16_t)i;
        for (int bit = 0; bit < 8; bit++) c = (uint16_t)(c & 1 ? (c >> 1) ^ 0x8408 : c >> 1);
        t[i] = c;
    }
    return t;
}();
static_assert(crc_table[1] == 0x1189 && crc_table[2] == 0x2312 && crc_table[3] == 0x329B);

// The table is made with right shifts but applied with left shifts, so the two belong together: a
// routine that shifts the same way in both gives other sums. The sum starts at 0, and the single
// byte 0x01 gives 0x1189.
constexpr uint16_t crc(const uint8_t *data, unsigned len) {
    uint16_t c = 0;
    for (unsigned i = 0; i < len; i++)
        c = (uint16_t)((c << 8) ^ crc_table[(data[i] ^ (c >> 8)) & 0xFF]);
    return c;
}

// The echo bus receives nothing: these frames, in turn, keep the telemetry
// pages alive. The first resets the link; the others carry an S.Port
// stream of ten sensor frames, six bytes each.
constexpr uint8_t canned_sport[] = {
    0x7E, 0x98, 0x10, 0x00, 0x03, 0x30, 0x02, 0xC8, 0x80, 0x00, // cells 1-2 of 3: 4.10 V, 4.12 V
    0x7E, 0x98, 0x10, 0x00, 0x03, 0x32, 0x07, 0x08, 0x00, 0x00, // cell 3: 4.11 V
    0x7E, 0x22, 0x10, 0x00, 0x02, 0x7B, 0x00, 0x00, 0x00, 0x00, // 12.3 A
    0x7E, 0x00, 0x10, 0x00, 0x01, 0x39, 0x30, 0x00, 0x00, 0x00, // altitude 123.45 m
    0x7E, 0x00, 0x10, 0x10, 0x01, 0x2C, 0x01, 0x00, 0x00, 0x00, // climbing 3.00 m/s
    0x7E, 0xA1, 0x10, 0x00, 0x04, 0x19, 0x00, 0x00, 0x00, 0x00, // 25 C
    0x7E, 0xA1, 0x10, 0x00, 0x05, 0xB8, 0x0B, 0x00, 0x00, 0x00, // 3000 rpm
    0x7E, 0xA1, 0x10, 0x00, 0x06, 0x50, 0x00, 0x00, 0x00, 0x00, // fuel 80 %
    0x7E, 0x83, 0x10, 0x03, 0xF1, 0x60, 0x00, 0x00, 0x00, 0x00, // second analogue input
    0x7E, 0x83, 0x10, 0x20, 0x08, 0x88, 0x13, 0x00, 0x00, 0x00, // GPS altitude 50.00 m
};
constexpr unsigned CANNED = 19, CANNED_DATA = 6;
static_assert(sizeof(canned_sport) <= (CANNED - 1) * CANNED_DATA);

constexpr std::array<std::array<uint8_t, TELEM_LEN>, CANNED> canned = [] {
    std::array<std::array<uint8_t, TELEM_LEN>, CANNED> frames{};
    for (unsigned k = 0; k < CANNED; k++) {
        auto &f = frames[k];
        f[0] = 0x0E;
        f[3] = 0x02;
        f[4] = (uint8_t)(k % 2 ? 0x80 | (90 - k) : 120 + k); // RSSI, or the first voltage
        f[5] = k == 0 ? SEQ_RESET : (uint8_t)((k - 1) % 4);
        // Frame 0 starts at the end of the stream and so carries no data. The numbers then run
        // 0...3 over and over, as link_frame expects after a reset. The 100 stream bytes fill
        // sixteen frames and leave four for the next.
        unsigned from = k == 0 ? sizeof(canned_sport) : (k - 1) * CANNED_DATA;
        for (unsigned i = 0; i < CANNED_DATA && from + i < sizeof(canned_sport); i++) {
            f[7 + i] = canned_sport[from + i];
            f[6] = (uint8_t)(i + 1);
        }
        uint16_t c = crc(&f[3], 10);
        f[13] = (uint8_t)(c >> 8);
        f[14] = (uint8_t)c;
        f[15] = (uint8_t)(0x50 + k);
        f[16] = (uint8_t)(0x80 | (100 - k));
    }
    return frames;
}();

struct State {
    uint8_t packet[MAX_LEN];
    uint8_t len;
    uint8_t state;
    uint16_t fixed_id;
    uint8_t channr, chanskip;
    int16_t fine;
    uint8_t cal[HOPS + 1][3];
    uint8_t chan_offset;
    // The failsafe sequence: FS_flag is non-zero while it runs.
    uint8_t fs_flag, fs_channel;
    unsigned since_failsafe;
    // Both go out in byte 21. seq_rx_expected is the next number wanted (0...3), with 4 added to
    // ask for a repeat, or 8 to answer a reset. seq_tx_send counts 0...3, or stays at 8 until the
    // receiver resets the link.
    uint8_t seq_rx_expected, seq_tx_send;
    uint8_t saved_seq, saved_len, saved[TELEM_LEN];
    unsigned canned_next;
};
State s;

int16_t opt(unsigned i) {
    return Model.proto_opts[i];
}

void strobe_idle() {
    CC2500_Strobe(SIDLE);
}

void chip_init() {
    struct FormatValue {
        uint8_t reg, fcc, eu;
    };
    static constexpr FormatValue formats[] = {
        {0x02, 0x06, 0x06}, {0x00, 0x06, 0x06}, {0x17, 0x0C, 0x0E}, {0x18, 0x18, 0x18},
        {0x06, 0x1E, 0x23}, {0x07, 0x04, 0x04}, {0x08, 0x01, 0x01}, {0x3E, 0xFF, 0xFF},
        {0x0B, 0x0A, 0x08}, {0x0C, 0x00, 0x00}, {0x0D, 0x5C, 0x5C}, {0x0E, 0x76, 0x80},
        {0x0F, 0x27, 0x00}, {0x10, 0x7B, 0x7B}, {0x11, 0x61, 0xF8}, {0x12, 0x13, 0x03},
        {0x13, 0x23, 0x23}, {0x14, 0x7A, 0x7A}, {0x15, 0x51, 0x53},
    };
    CC2500_Reset();
    bool eu = opt(OPT_FORMAT) == FORMAT_EU;
    for (const FormatValue &f : formats) CC2500_WriteReg(f.reg, eu ? f.eu : f.fcc);
    FRSKY_WriteCommonRegisters(0x43);
    // Replaces the table's 0 in this register, so s.fine must be set before chip_init runs.
    CC2500_WriteReg(0x0C, (uint8_t)s.fine);
    strobe_idle();
}

uint8_t hop_channel(unsigned i) {
    return i == BIND_CHANNEL ? 0 : hop_data[i];
}

// Index 47 is the bind channel, hence one record more than there are hops. This has to run before
// the first set_start, which tunes with these records.
void calibrate() {
    for (unsigned i = 0; i <= HOPS; i++) CC2500COMMON_Calibrate(hop_channel(i), s.cal[i]);
}

void set_start(unsigned i) {
    CC2500COMMON_Tune(hop_channel(i), s.cal[i]);
}

// Called after calibrate: 0x08 in register 0x18 turns off the chip's own calibration on leaving
// idle, so tuning depends on the stored records. 0x05 in register 0x07 makes the chip compare
// received packets with the address in 0x09.
void data_setup(uint8_t address) {
    CC2500_WriteReg(0x0C, (uint8_t)s.fine);
    CC2500_WriteReg(0x18, 0x08);
    CC2500_WriteReg(0x09, address);
    CC2500_WriteReg(0x07, 0x05);
}

void add_crc() {
    // Covers byte 3 up to the CRC itself: 25 bytes, 3...27, in a 30-byte packet. Anything written
    // to that range afterwards would make the sum wrong.
    uint16_t c = crc(s.packet + 3, s.len - 5u);
    s.packet[s.len - 2] = (uint8_t)(c >> 8);
    s.packet[s.len - 1] = (uint8_t)c;
}

void build_bind_packet() {
    memset(s.packet, 0, sizeof(s.packet));
    s.packet[0] = (uint8_t)(s.len - 1);
    s.packet[1] = 0x03;
    s.packet[2] = 0x01;
    s.packet[3] = (uint8_t)s.fixed_id;
    s.packet[4] = (uint8_t)(s.fixed_id >> 8);
    unsigned k = (s.state % 10) * 5;
    s.packet[5] = (uint8_t)k;
    for (unsigned i = 0; i < 5; i++) s.packet[6 + i] = hop_data[k + i];
    s.packet[11] = 0x02;
    s.packet[12] = 0x10;
    add_crc();
}

// The limits keep live values off 0 and 2047, which scale uses for no pulses and hold. The upper
// group is moved up by 2048, so it spans 2049...4094 and leaves 2048 and 4095 free in the same
// way.
uint16_t live_value(unsigned ch, int32_t value) {
    if (value < 1) value = 1;
    if (value > 2046) value = 2046;
    return (uint16_t)(ch < 8 ? value : value + 2048);
}

// A channel's 12-bit value; bit 11 tells the receiver the group.
uint16_t scale(unsigned ch, bool failsafe) {
    unsigned count = PROTOCOL_ModelChannels();
    // Channels the model lacks send the centre, but an upper one outside failsafe repeats the live
    // channel eight below, with that channel's group bit. With six channels, 9 repeats channel 1,
    // and 14 goes to 6, which is missing too and gives 1024.
    if (ch >= count) {
        if (failsafe || ch < 8) return ch < 8 ? 1024 : 3072;
        return scale(ch - 8, false);
    }
    if (failsafe) {
        const ChannelLimit &limit = Model.limits[ch];
        if (limit.flags & CH_FAILSAFE_EN)
            return live_value(ch, limit.failsafe * 100 * 751 / 10000 + 1024);
        if (opt(OPT_FAILSAFE) == FAILSAFE_HOLD) return ch < 8 ? 2047 : 4095;
        return ch < 8 ? 0 : 2048;
    }
    if (opt(OPT_RSSICHAN) && ch == count - 1) return live_value(ch, Telemetry.value[1] * 21);
    return live_value(ch, Channels[ch] * 751 / 10000 + 1024);
}

// Starts, advances or ends the failsafe sequence for this packet.
void failsafe_step() {
    // One failsafe value goes out per packet, with its position in the flag: 0x10, 0x12, ... 0x1E,
    // then 0x10 again for channel 8. A run starts on the lower group, so that channel 0 comes
    // first in slot 0.
    if (s.fs_flag) {
        s.fs_flag = (uint8_t)(((s.fs_flag + 2) & 0x0F) | 0x10);
        s.fs_channel++;
    } else if (s.since_failsafe > FAILSAFE_EVERY && s.chan_offset == 0 &&
               opt(OPT_FAILSAFE) != FAILSAFE_RX) {
        s.fs_flag = 0x10;
        s.fs_channel = 0;
    }
}

void failsafe_done() {
    s.since_failsafe++;
    if (!s.fs_flag) return;
    unsigned count = PROTOCOL_ModelChannels();
    // A count of 0 would never be reached.
    unsigned last = count ? count - 1 : 0;
    // Runs after the packet is built, so the last channel is still sent with its flag: with eight
    // channels, values 0...7 take eight packets.
    if (s.fs_channel < last) return;
    s.fs_flag = 0;
    s.since_failsafe = 0;
}

void build_data_packet() {
    failsafe_step();
    memset(s.packet, 0, sizeof(s.packet));
    s.packet[0] = (uint8_t)(s.len - 1);
    s.packet[1] = (uint8_t)s.fixed_id;
    s.packet[2] = (uint8_t)(s.fixed_id >> 8);
    s.packet[3] = 0x02;
    // The step is split over two bytes: channel index 10 with step 27 gives 10 | 3 << 6 = 0xCA
    // here and 27 / 4 = 6 in the next.
    s.packet[4] = (uint8_t)(s.channr | (s.chanskip % 4) << 6);
    s.packet[5] = (uint8_t)(s.chanskip / 4);
    s.packet[6] = 0x10;
    s.packet[7] = s.fs_flag;
    // The failsafe value takes the same position in whichever group this packet carries: channel 1
    // in an upper packet replaces channel 9. Bit 11 of the value, set by scale, shows which one is
    // meant.
    unsigned fs_slot = (s.fs_channel % 8) | s.chan_offset;
    for (unsigned pair = 0; pair < 4; pair++) {
        uint16_t v[2];
        for (unsigned j = 0; j < 2; j++) {
            unsigned ch = s.chan_offset + pair * 2 + j;
            v[j] = s.fs_flag && ch == fs_slot ? scale(s.fs_channel, true) : scale(ch, false);
        }
        // Two 12-bit values share three bytes: 0x6EF and 0x400 become EF 06 40.
        uint8_t *p = s.packet + 9 + pair * 3;
        p[0] = (uint8_t)v[0];
        p[1] = (uint8_t)((v[1] << 4) | ((v[0] >> 8) & 0x0F));
        p[2] = (uint8_t)(v[1] >> 4);
    }
    s.packet[21] = (uint8_t)(s.seq_tx_send | s.seq_rx_expected << 4);
    s.chan_offset ^= 8;
    add_crc();
    failsafe_done();
}

void pass_to_sport(const uint8_t *bytes, unsigned n) {
    for (unsigned i = 0; i < n; i++) FRSKY_SportByte(bytes[i], opt(OPT_AD2GAIN));
}

void link_frame(const uint8_t *f) {
    uint8_t seq = f[5];
    if ((seq & 0x0F) == SEQ_RESET || (seq >> 4) == SEQ_RESET) {
        s.seq_rx_expected = SEQ_RESET;
        s.seq_tx_send = 0;
        FRSKY_SportRestart();
        return;
    }
    uint8_t expected = s.seq_rx_expected & 3;
    // Frames must reach the S.Port decoder in order. If 2 arrives while 1 is expected, it is saved
    // and a repeat is requested; when 1 comes, both are passed on and 3 is expected next. Only the
    // frame directly after the missing one is saved. A length above 6 would run past the data
    // bytes, so such a frame is counted but its data is not used.
    if ((seq & 3) == expected) {
        s.seq_rx_expected = (uint8_t)((expected + 1) & 3);
        if (f[6] < 7) pass_to_sport(f + 7, f[6]);
        if (s.saved_seq == s.seq_rx_expected) {
            s.seq_rx_expected = (uint8_t)((s.seq_rx_expected + 1) & 3);
            pass_to_sport(s.saved, s.saved_len);
        }
        s.saved_seq = NO_SAVED;
        return;
    }
    s.seq_rx_expected |= 4; // asks the receiver to send again
    if ((seq & 3) == ((expected + 1) & 3) && f[6] < 7) {
        s.saved_seq = seq & 3;
        s.saved_len = f[6];
        memcpy(s.saved, f + 7, f[6]);
    }
}

void telemetry_frame(const uint8_t *f) {
    if (f[0] != 0x0E || f[1] != (uint8_t)s.fixed_id || f[2] != (uint8_t)(s.fixed_id >> 8)) return;
    if (crc(f + 3, 10) != (f[13] << 8 | f[14])) return;
    // Bit 7 of this byte tells what it carries: signal strength when set, otherwise the first
    // voltage, stored times 10.
    if (f[4] & 0x80) {
        Telemetry.value[1] = f[4] & 0x7F;
        TELEMETRY_SetUpdated(1);
    } else {
        Telemetry.value[2] = f[4] * 10;
        TELEMETRY_SetUpdated(2);
    }
    Telemetry.value[5] = f[16] & 0x7F;
    Telemetry.value[6] = (int8_t)f[15] / 2 - 70;
    TELEMETRY_SetUpdated(5);
    TELEMETRY_SetUpdated(6);
    link_frame(f);
}

void receive() {
    uint8_t buffer[RX_BUFFER];
    unsigned count = CC2500_ReadReg(RXBYTES | READ_BURST) & 0x7F;
    // The count can exceed the buffer, so it is capped before reading. The bytes are taken out of
    // the FIFO in any case, but just a count of exactly 17 is treated as a frame.
    if (count > sizeof(buffer)) count = sizeof(buffer);
    if (count) CC2500_ReadData(buffer, (uint8_t)count);
    if (count == TELEM_LEN) telemetry_frame(buffer);
    if (!RADIO_Echoes()) return;
    memcpy(buffer, canned[s.canned_next].data(), TELEM_LEN);
    s.canned_next = (s.canned_next + 1) % CANNED;
    // The CRC covers bytes 3...12, so the id can be filled in without changing the sum stored in
    // the frame.
    buffer[1] = (uint8_t)s.fixed_id;
    buffer[2] = (uint8_t)(s.fixed_id >> 8);
    telemetry_frame(buffer);
}

void send() {
    strobe_idle();
    CC2500_WriteData(s.packet, s.len);
}

uint16_t frskyx_cb() {
    if (s.state < STATE_BOUND) {
        set_start(BIND_CHANNEL);
        CC2500_SetPower((int)Model.tx_power);
        CC2500_Strobe(SFRX);
        build_bind_packet();
        send();
        s.state++;
        return 90;
    }
    switch (s.state) {
    case STATE_BOUND:
        PROTOCOL_SetBindState(0);
        data_setup((uint8_t)s.fixed_id);
        s.channr = 0;
        s.state = STATE_DATA;
        return 1;
    case STATE_DATA:
        if (s.fine != opt(OPT_FREQ_FINE)) {
            s.fine = opt(OPT_FREQ_FINE);
            CC2500_WriteReg(0x0C, (uint8_t)s.fine);
        }
        CC2500_SetTxRxMode(RADIO_TX);
        set_start(s.channr);
        CC2500_SetPower((int)Model.tx_power);
        CC2500_Strobe(SFRX);
        build_data_packet();
        send();
        // Advanced after the packet is built, because the packet names the channel it is sent on.
        // The chip is not retuned until the next STATE_DATA, so the receive slot listens on that
        // same channel. As 47 is prime, any step from 1 to 46 visits every hop.
        s.channr = (uint8_t)((s.channr + s.chanskip) % HOPS);
        s.state = STATE_RX_MODE;
        return 52;
    case STATE_RX_MODE:
        CC2500_SetTxRxMode(RADIO_RX);
        strobe_idle();
        s.state = STATE_RX_ON;
        return 2;
    case STATE_RX_ON:
        CC2500_Strobe(SRX);
        s.state = STATE_RX_READ;
        return 31;
    default:
        receive();
        // Stays at SEQ_RESET until link_frame sees a reset and sets 0. From then on it advances
        // once a cycle, whether or not a frame arrived.
        if (s.seq_tx_send != SEQ_RESET) s.seq_tx_send = (uint8_t)((s.seq_tx_send + 1) % 4);
        s.state = STATE_DATA;
        return 5;
    }
}

// Draws again until the step is not 0, since 0 would keep the link on one channel. The remainder
// limits it to 1...46.
uint8_t draw_chanskip() {
    uint32_t seed = FRSKY_TxId();
    uint8_t skip = 0;
    while (!skip) skip = (uint8_t)((rand32_r(&seed, 0) & 0xFEFEFEFE) % HOPS);
    return skip;
}

// With the timer stopped the callback cannot see half-built state. The length and id must be ready
// before the first packet. A normal start skips STATE_BOUND and so has to write the id address
// itself; binding uses the shared bind address until its fifty packets are sent.
void initialize(bool bind) {
    CLOCK_StopTimer();
    s = State{};
    s.fine = opt(OPT_FREQ_FINE);
    s.len = opt(OPT_FORMAT) == FORMAT_EU ? 33 : 30;
    s.fixed_id = (uint16_t)FRSKY_TxId();
    s.seq_tx_send = SEQ_RESET;
    s.saved_seq = NO_SAVED;
    s.chanskip = draw_chanskip();
    FRSKY_TelemetryStart();
    chip_init();
    calibrate();
    CC2500_SetTxRxMode(RADIO_TX);
    if (bind) {
        PROTOCOL_SetBindState(-1);
        s.state = 0;
        data_setup(BIND_ADDRESS);
    } else {
        s.state = STATE_DATA;
        data_setup((uint8_t)s.fixed_id);
    }
    CLOCK_StartTimer(100, frskyx_cb);
}

} // namespace

intptr_t FRSKYX_Cmds(enum ProtoCmds cmd) {
    intptr_t answer;
    if (CC2500COMMON_LifeCycle(cmd, initialize, &answer)) return answer;
    switch (cmd) {
    case PCMD_MAX_CHANNELS: return 16;
    case PCMD_DEFAULT_CHANNELS: return 8;
    case PCMD_GET_OPTIONS:
        // A gain of 0 would turn the second analogue input into 0. At 100 it is scaled like the
        // first, by 132 / 100.
        if (Model.proto_opts[OPT_AD2GAIN] == 0) Model.proto_opts[OPT_AD2GAIN] = 100;
        return reinterpret_cast<intptr_t>(frskyx_opts);
    case PCMD_TELEM_STATE: return PROTO_TELEM_ON;
    case PCMD_TELEM_TYPE: return TELEM_FRSKY;
    case PCMD_TELEM_RESET: FRSKY_TelemetryReset(); return 0;
    default: return 0;
    }
}
