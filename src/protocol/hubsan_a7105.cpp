// Hubsan4 on the A7105: a handshake that agrees on a session id, then a
// 16-byte packet every 10 ms with a receive window for the battery
// voltage in between. Three receiver formats.
#include <cstring>

#include "mixer/mixer.h"
#include "platform/clock.h"
#include "platform/crc.h"
#include "protocol/chips/a7105.h"
#include "protocol/options.h"
#include "protocol/protocol.h"
#include "services/telemetry.h"

namespace {

// Binds to a receiver, then keeps sending checksummed control packets and listens for telemetry
// between them. `hubsan_cb` dispatches on `state`: even values below 8 send a handshake packet,
// the flag 0x80 marks one just sent, odd values look for the answer, and 8 to 12 cycle through
// data packets. Handshake replies are read into the same `packet` buffer that sending uses, so its
// content lasts only until the next build or read. A failed reply restarts the handshake, and
// `enter_data` leads into the data phase, from the handshake or directly from `initialize`.
enum { FORMAT_H107, FORMAT_H301, FORMAT_H501 }; // option 0
constexpr unsigned OPT_FORMAT = 0, OPT_VTX = 1, OPT_TELEMETRY = 2, OPT_TUNE = 3;
constexpr int16_t DEFAULT_VTX = 5885;
constexpr unsigned PACKET_LEN = 16, INIT_PACKETS = 100;
constexpr uint32_t ID_PLAIN = 0x55201041, ID_ALT = 0xAA201041;
constexpr uint32_t TXID = 0x7C1E5A03;
constexpr uint8_t SENT = 0x80, STATE_DATA = 8, STATE_DATA_LAST = 12;
constexpr uint8_t REG_MODE = 0x00, REG_CODE = 0x1F, MODE_BUSY = 0x01;
constexpr uint8_t STROBE_STANDBY = 0xA0, STROBE_RX = 0xC0;
constexpr uint8_t SHIFTED_CHANNEL = 0x23;

uint8_t packet[PACKET_LEN];
uint8_t channel;
uint32_t sessionid;
uint32_t id_data;
uint8_t state;
uint32_t packet_count;
uint8_t bind_count;
int16_t vtx_freq;
uint8_t txState;
bool receiving;
uint8_t h501_packet;
uint8_t handshake_counter;
int16_t freq_offset;

int format() {
    return Model.proto_opts[OPT_FORMAT];
}
// `ch` counts from 1 here and in `stick`, while `Channels` counts from 0. Zero itself counts as
// off.
bool positive(unsigned ch) {
    return Channels[ch - 1] > 0;
}
uint8_t if_positive(unsigned ch, uint8_t bits) {
    return positive(ch) ? bits : 0;
}

// Output channel ch on 0...255 around 128.
uint8_t stick(unsigned ch) {
    // 10000 works out as 256, one too many for a byte, so it is clamped to 255; -10000 gives 0.
    int32_t v = 128 + Channels[ch - 1] * 128 / 10000;
    return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}

void put_be32(unsigned at, uint32_t v) {
    for (unsigned i = 0; i < 4; i++) packet[at + i] = (uint8_t)(v >> (24 - 8 * i));
}

// Sets the last byte so that all sixteen add up to zero modulo 256, which `intact` tests: a sum of
// 0x3A gets 0xC6. Changes to the packet have to come before this.
void seal() {
    uint8_t sum = 0;
    for (unsigned i = 0; i < PACKET_LEN - 1; i++) sum = (uint8_t)(sum + packet[i]);
    packet[PACKET_LEN - 1] = (uint8_t)-sum;
}

bool intact(const uint8_t *p) {
    uint8_t sum = 0;
    for (unsigned i = 0; i < PACKET_LEN; i++) sum = (uint8_t)(sum + p[i]);
    return sum == 0;
}

void build_bind_packet(uint8_t type) {
    memset(packet, 0, PACKET_LEN);
    packet[0] = type;
    packet[1] = channel;
    put_be32(2, sessionid);
    if (id_data == ID_PLAIN && format() != FORMAT_H501) {
        static constexpr uint8_t block[5] = {0x08, 0xE4, 0xEA, 0x9E, 0x50};
        memcpy(packet + 6, block, sizeof(block));
        put_be32(11, TXID);
    } else {
        if (state >= 2) {
            packet[7] = 0x62;
            packet[8] = 0x16;
        }
        // The counter replaces the top byte of the session id, and `open_receiver` reads it back
        // from `packet` to see how many of these went out.
        if (state == 6)
            packet[2] = handshake_counter++;
        else
            handshake_counter = 0;
    }
    seal();
}

void build_h501_flags() {
    packet[9] = (uint8_t)((positive(5) ? 6 : 2) | if_positive(8, 1) | if_positive(13, 8) |
                          if_positive(10, 0x20) | if_positive(11, 0x80) | if_positive(9, 0x40));
    packet[13] = (uint8_t)(if_positive(9, 2) | if_positive(6, 8) | if_positive(7, 1));
    packet[11] = (uint8_t)(0x40 | (Channels[11] < 0 ? 1 : Channels[11] > 0 ? 3 : 2));
}

void build_alt_flags() {
    packet[9] = (uint8_t)((positive(8) ? 7 : 6) | if_positive(9, 8));
    packet[10] = 0x19;
    packet[12] = 0x5C;
    packet[13] = (uint8_t)(if_positive(6, 0x80) | if_positive(7, 1));
    packet[14] = 0x49;
}

void build_data_packet() {
    // Each packet of the first hundred counts once, a frequency packet too.
    bool init = packet_count < INIT_PACKETS;
    bool counted = false;
    memset(packet, 0, PACKET_LEN);
    // `vtx_freq` starts at 0 and `default_vtx` has made the option non-zero, so the first data
    // packet announces the frequency. It is announced again when the count reaches 100; counting
    // that packet too moves the count past 100, or this branch would be taken forever.
    if (Model.proto_opts[OPT_VTX] != vtx_freq || packet_count == INIT_PACKETS) {
        vtx_freq = Model.proto_opts[OPT_VTX];
        packet[0] = 0x40;
        packet[1] = (uint8_t)(vtx_freq >> 8);
        packet[2] = (uint8_t)vtx_freq;
        packet[3] = 0x82;
        packet_count++;
        counted = true;
        // Restarting here keeps a frequency packet from being the tenth or twentieth, which are
        // overwritten below.
        h501_packet = 0;
    } else {
        packet[0] = 0x20;
        packet[2] = stick(3);
    }
    packet[4] = (uint8_t)~stick(4);
    packet[6] = (uint8_t)~stick(2);
    packet[8] = stick(1);
    if (init && !counted) packet_count++;
    if (format() == FORMAT_H107 && id_data == ID_PLAIN) {
        packet[9] =
            init ? 0x0E : (uint8_t)((positive(5) ? 6 : 2) | if_positive(6, 8) | if_positive(8, 1));
        packet[10] = 0x64;
        put_be32(11, TXID);
    } else if (format() == FORMAT_H301) {
        packet[9] = init ? 2
                         : (uint8_t)(if_positive(5, 0x10) | if_positive(6, 2) | if_positive(8, 1) |
                                     if_positive(10, 0x40));
        packet[10] = 0x18;
        packet[12] = 0x5C;
        packet[14] = 0xF6;
    } else {
        bool h501 = format() == FORMAT_H501;
        packet[3] = packet[5] = packet[7] = h501 ? 0 : 100;
        if (h501)
            build_h501_flags();
        else
            build_alt_flags();
        // Has to follow the flag builders, because it replaces their flags and the stick values:
        // the early packets go out centred whatever the channels say.
        if (init) {
            packet[2] = packet[4] = packet[6] = packet[8] = 0x80;
            packet[9] = 6;
            packet[13] = 0;
        }
        if (h501) {
            // Every tenth packet gives up its control data for a bare type byte, 0xE8 and 0xE9 in
            // turn.
            if (++h501_packet == 10 || h501_packet == 20) {
                memset(packet, 0, PACKET_LEN);
                packet[0] = h501_packet == 10 ? 0xE8 : 0xE9;
            }
            if (h501_packet > 19) h501_packet = 0;
        }
    }
    seal();
}

// The chip clears this bit itself when a transfer ends, so it signals the end of sending as well
// as an arrival.
bool received() {
    return !(A7105_ReadReg(REG_MODE) & MODE_BUSY);
}
// Gives up after `times` reads, so the callback cannot hang on a silent radio.
bool poll(unsigned times) {
    for (unsigned i = 0; i < times; i++)
        if (received()) return true;
    return false;
}

void enter_data() {
    state = STATE_DATA;
    A7105_WriteReg(REG_CODE, 0x0F);
    PROTOCOL_SetBindState(0);
}

void send(uint8_t radio_channel) {
    A7105_Strobe(STROBE_STANDBY);
    A7105_WriteData(packet, PACKET_LEN, radio_channel);
}

void read_telemetry() {
    uint8_t reply[PACKET_LEN];
    A7105_ReadData(reply, PACKET_LEN);
    if ((reply[0] == 0xE1 || reply[0] == 0xE7) && intact(reply)) TELEMETRY_StoreValue(1, reply[13]);
}

// One cycle is eight calls: the sending one waits 3000 us and seven of 1000 follow, 10 ms in all.
// With telemetry off the seven still run, which keeps the packet rate the same.
uint16_t data_step() {
    uint16_t delay = 1000;
    if (txState == 0) {
        receiving = false;
        if (state == STATE_DATA) A7105_SetPower((int)Model.tx_power);
        build_data_packet();
        // One packet in five goes out 35 channels higher, for example on 125 instead of 90.
        bool shifted = state == STATE_DATA_LAST && id_data == ID_PLAIN && format() == FORMAT_H107;
        send((uint8_t)(channel + (shifted ? SHIFTED_CHANNEL : 0)));
        state = state == STATE_DATA_LAST ? STATE_DATA : (uint8_t)(state + 1);
        delay = 3000;
    } else if (Model.proto_opts[OPT_TELEMETRY] == 0) {
        if (!receiving) {
            poll(10);
            A7105_SetTxRxMode(RADIO_RX);
            A7105_Strobe(STROBE_RX);
            receiving = true;
        } else if (poll(10)) {
            read_telemetry();
            A7105_Strobe(STROBE_RX);
        }
    }
    if (++txState > 7) {
        txState = 0;
        A7105_SetTxRxMode(RADIO_TX);
    }
    return delay;
}

uint16_t send_bind_packet() {
    static constexpr uint8_t types[4] = {1, 3, 1, 9};
    // Counted only in state 0, so this counts fresh starts. The twentieth switches to the other
    // id; an unanswered try takes 3000 + 4500 + 4500 us, so that is about every 240 ms.
    // FORMAT_H501 keeps the first id.
    if (state == 0 && ++bind_count == 20 && format() != FORMAT_H501) {
        id_data = id_data == ID_PLAIN ? ID_ALT : ID_PLAIN;
        A7105_WriteID(id_data);
        bind_count = 0;
    }
    build_bind_packet(types[state / 2]);
    send(channel);
    state |= SENT;
    return 3000;
}

uint16_t open_receiver() {
    poll(20);
    A7105_SetTxRxMode(RADIO_RX);
    A7105_Strobe(STROBE_RX);
    state &= (uint8_t)~SENT;
    // With the second id no confirmation is needed: binding is done once the packet just sent
    // carried counter 9, the tenth in a row. `packet` still holds it, as nothing is read in
    // between.
    if (id_data == ID_ALT && state == 6 && packet[2] == 9)
        enter_data();
    else
        state++;
    return 4500;
}

// A reply that fails its check is no answer: the handshake starts again.
uint16_t take_reply() {
    A7105_SetTxRxMode(RADIO_TX);
    if (!received()) {
        state = 0;
        return 4500;
    }
    A7105_ReadData(packet, PACKET_LEN);
    if (!intact(packet)) {
        state = 0;
        return 4500;
    }
    // State 4 means the second reply has just been taken; its bytes 2 to 5 become the radio id.
    if (++state == 4)
        A7105_WriteID((uint32_t)packet[2] << 24 | (uint32_t)packet[3] << 16 |
                      (uint32_t)packet[4] << 8 | packet[5]);
    return 500;
}

uint16_t take_confirmation() {
    A7105_SetTxRxMode(RADIO_TX);
    if (received()) {
        A7105_ReadData(packet, PACKET_LEN);
        if (intact(packet) && packet[1] == 9 && id_data == ID_PLAIN) {
            enter_data();
            return 28000;
        }
    }
    // Unlike a failed reply, a missing confirmation only repeats state 6.
    state = 6;
    return 15000;
}

uint16_t hubsan_cb() {
    if (freq_offset != Model.proto_opts[OPT_TUNE]) {
        freq_offset = Model.proto_opts[OPT_TUNE];
        A7105_AdjustLOBaseFreq(freq_offset);
    }
    // Tested before the switch, because with the flag set state 6 reads 0x86 and the default would
    // treat it as data.
    if (state & SENT) return open_receiver();
    switch (state) {
    case 0:
    case 2:
    case 4:
    case 6: return send_bind_packet();
    case 1:
    case 3:
    case 5: return take_reply();
    case 7: return take_confirmation();
    default: return data_step();
    }
}

bool calibrate() {
    if (!A7105_Calibrate(0x01, 0x22, 0x10)) return false;
    A7105_WriteReg(0x0F, 0x00);
    if (!A7105_Calibrate(0x02, 0x25, 0x08)) return false;
    A7105_WriteReg(0x0F, 0xA0);
    return A7105_Calibrate(0x02, 0, 0);
}

bool setup_once() {
    static constexpr uint8_t regs[][2] = {
        {0x01, 0x63}, {0x03, 0x0F}, {0x0D, 0x05}, {0x0E, 0x04}, {0x15, 0x2B}, {0x18, 0x62},
        {0x19, 0x80}, {0x1C, 0x0A}, {0x1F, 0x07}, {0x20, 0x17}, {0x29, 0x47},
    };
    A7105_WriteID(ID_PLAIN);
    for (const auto &rv : regs) A7105_WriteReg(rv[0], rv[1]);
    A7105_Strobe(STROBE_STANDBY);
    if (!calibrate()) return false;
    A7105_SetTxRxMode(RADIO_TX);
    A7105_SetPower((int)Model.tx_power);
    freq_offset = Model.proto_opts[OPT_TUNE];
    A7105_AdjustLOBaseFreq(freq_offset);
    A7105_Strobe(STROBE_STANDBY);
    return true;
}

void default_vtx() {
    // Zero counts as unset. The options request applies this too, so the default is in place
    // before the options are handed out.
    if (Model.proto_opts[OPT_VTX] == 0) Model.proto_opts[OPT_VTX] = DEFAULT_VTX;
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    do {
        A7105_Reset();
        // Setup repeats until calibration succeeds, so each pass has to keep the watchdog from
        // firing.
        CLOCK_ResetWatchdog();
    } while (!setup_once());
    uint32_t s = PROTOCOL_ID_SEED;
    if (Model.fixed_id)
        for (unsigned i = 0; i < 4; i++) rand32_r(&s, (uint8_t)(Model.fixed_id >> (8 * i)));
    for (unsigned i = 0; i < 4; i++) rand32_r(&s, 0);
    sessionid = s;
    // Twelve channels from 20 to 130: a remainder of 7 gives 90.
    channel = (uint8_t)(20 + 10 * (sessionid % 12));
    id_data = ID_PLAIN;
    txState = 0;
    receiving = false;
    h501_packet = 0;
    handshake_counter = 0;
    // Without Bind the other formats go straight to data under the session id; FORMAT_H107 repeats
    // the handshake at each start, in line with its PCMD_AUTOBIND answer.
    if (!bind && format() != FORMAT_H107) {
        A7105_WriteID(sessionid);
        enter_data();
    } else {
        PROTOCOL_SetBindState(-1);
        state = 0;
    }
    vtx_freq = 0;
    packet_count = 0;
    bind_count = 0;
    default_vtx();
    CLOCK_StartTimer(10000, hubsan_cb);
}

} // namespace

intptr_t HUBSAN_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PCMD_INIT: initialize(false); return 0;
    case PCMD_BIND: initialize(true); return 0;
    case PCMD_DEINIT:
    case PCMD_PROBE: CLOCK_StopTimer(); return A7105_Reset() ? 1 : -1;
    case PCMD_AUTOBIND: return format() == FORMAT_H107;
    case PCMD_MAX_CHANNELS:
    case PCMD_DEFAULT_CHANNELS: return 13;
    case PCMD_CURRENT_ID: return 0;
    case PCMD_GET_OPTIONS: default_vtx(); return reinterpret_cast<intptr_t>(hubsan4_opts);
    case PCMD_TELEM_STATE:
        return Model.proto_opts[OPT_TELEMETRY] == 0 ? PROTO_TELEM_ON : PROTO_TELEM_OFF;
    case PCMD_TELEM_TYPE: return TELEM_DAVE;
    default: return 0;
    }
}
