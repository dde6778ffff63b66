// AFHDS-2A on the A7105: two-way, 14 channels. Binding learns the
// receiver's id; after it the transmitter hops over 16 channels, sends
// sticks, settings and failsafe packets and reads the receiver's sensor
// reports in a receive window after every packet.
#include <array>
#include <cstring>

#include "config/hardware.h"
#include "mixer/mixer.h"
#include "platform/clock.h"
#include "platform/crc.h"
#include "protocol/chips/a7105.h"
#include "protocol/flysky_a7105.h"
#include "protocol/options.h"
#include "protocol/protocol.h"
#include "services/telemetry.h"

namespace {

enum { OUT_PWM_IBUS, OUT_PPM_IBUS, OUT_PWM_SBUS, OUT_PPM_SBUS }; // option 0
constexpr unsigned OPT_OUTPUTS = 0, OPT_SERVO_HZ = 1, OPT_LQI = 2, OPT_TUNE = 3, OPT_RXID = 4,
                   OPT_RXID2 = 5;
// The 14 slots of two bytes fill bytes 9 to 36 of a sent packet, after the 9-byte head; byte 37
// ends it.
constexpr unsigned TX_LEN = 38, RX_LEN = 51, SLOTS = 14, HOPS = 16;
enum PacketType { STICKS, SETTINGS, FAILSAFE };
constexpr unsigned SETTINGS_EVERY = 1313, FAILSAFE_EVERY = 1569;
// States 0 to 2 are the bind phases. SENT is added once a state's packet has gone out, so that the
// next callback opens the receive window.
constexpr uint8_t STATE_BIND_LAST = 2, STATE_BIND_REPLY = 3, STATE_DATA = 4, SENT = 0x80;
constexpr uint8_t BIND_REPLIES = 4;
// A send and its receive window together take 1700 + 2150 = 3850, the same wait an unknown state
// gets.
constexpr uint16_t AFTER_SEND = 1700, AFTER_LISTEN = 2150, UNKNOWN_STATE = 3850;
constexpr uint8_t BIND_CHANNEL_ODD = 13, BIND_CHANNEL_EVEN = 140;

constexpr uint8_t REG_MODE = 0x00;
constexpr uint8_t MODE_RECEIVED_OK = 0x1B, MODE_CHECK_ERRORS = 0x60;
constexpr uint8_t STROBE_STANDBY = 0xA0, STROBE_RX = 0xC0, STROBE_RST_RDPTR = 0xF0;

constexpr std::array<uint8_t, 0x32> afhds2a_regs = {
    0xFF, 0x62, 0x00, 0x25, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x3C,
    0x05, 0x00, 0x50, 0x9E, 0x4B, 0x00, 0x02, 0x16, 0x2B, 0x12, 0x4F, 0x62, 0x80,
    0xFF, 0xFF, 0x2A, 0x32, 0xC3, 0x1F, 0x1E, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x3B,
    0x00, 0x17, 0x47, 0x80, 0x03, 0x01, 0x45, 0x18, 0x00, 0x01, 0x0F,
};

uint8_t txid[4];
uint8_t rxid[4];
uint8_t hopping_frequency[HOPS];
// Used for sending and receiving alike, so each builder must write all 38 bytes, or parts of a
// reply would go out.
uint8_t packet[RX_LEN];
PacketType packet_type;
bool settings_requested;
uint32_t packet_count;
uint8_t bind_reply;
uint8_t state;
uint8_t channel;
TxPower tx_power;
int16_t freq_offset;
int32_t ground_level;
bool have_ground_level;

// ---- Identity ----

void make_ids_and_hops() {
    // The id and hops come from the seed, the chip's serial number and the fixed id alone, so a
    // restart with the same inputs gives the same ones and a bound receiver still matches.
    uint32_t s = PROTOCOL_ID_SEED;
    uint8_t serial[12];
    MCU_SerialNumber(serial, sizeof(serial));
    for (uint8_t b : serial) rand32_r(&s, b);
    if (Model.fixed_id)
        for (unsigned i = 0; i < 4; i++) rand32_r(&s, (uint8_t)(Model.fixed_id >> (8 * i)));
    for (unsigned i = 0; i < 4; i++) rand32_r(&s, 0);
    for (uint8_t k = 0; k < 4; k++) {
        txid[k] = (uint8_t)s;
        rand32_r(&s, k);
    }
    for (unsigned i = 0; i < 4; i++) rand32_r(&s, 0);

    // All hops share one parity, so any two of them are at least 2 channels apart.
    uint32_t parity = s & 1;
    uint8_t in_band[4] = {};
    unsigned accepted = 0;
    while (accepted < HOPS) {
        s = s * 1664525 + 1013904223;
        uint32_t f = (s >> accepted) % 168;
        uint8_t c = (uint8_t)(f + 1);
        if ((f & 1) != parity) continue;
        if (memchr(hopping_frequency, c, accepted)) continue;
        unsigned band = c <= 42 ? 0 : c <= 85 ? 1 : c <= 128 ? 2 : 3;
        // A band takes up to 5 hops; four bands give 20 places for the 16 hops, so the loop cannot
        // run out of room.
        if (in_band[band] > 4) continue;
        in_band[band]++;
        hopping_frequency[accepted++] = c;
    }
}

// Each option holds two id bytes, the first one high: 0x12, 0x34 is kept as 0x1234. The uint16_t
// casts undo the sign that the int16_t options may show.
void rxid_from_options() {
    uint16_t hi = (uint16_t)Model.proto_opts[OPT_RXID], lo = (uint16_t)Model.proto_opts[OPT_RXID2];
    rxid[0] = (uint8_t)(hi >> 8), rxid[1] = (uint8_t)hi;
    rxid[2] = (uint8_t)(lo >> 8), rxid[3] = (uint8_t)lo;
}

void rxid_to_options() {
    Model.proto_opts[OPT_RXID] = (int16_t)(rxid[0] << 8 | rxid[1]);
    Model.proto_opts[OPT_RXID2] = (int16_t)(rxid[2] << 8 | rxid[3]);
}

// ---- Packets ----

void put16(unsigned at, unsigned value) {
    packet[at] = (uint8_t)value;
    packet[at + 1] = (uint8_t)(value >> 8);
}

void build_head(uint8_t kind, const uint8_t *receiver) {
    packet[0] = kind;
    memcpy(packet + 1, txid, 4);
    memcpy(packet + 5, receiver, 4);
    packet[37] = 0;
}

void build_sticks() {
    build_head(0x58, rxid);
    unsigned channels = PROTOCOL_ModelChannels();
    for (unsigned i = 0; i < SLOTS; i++) {
        int32_t v = i < channels ? Channels[i] * 500 / 10000 : 0;
        // A channel value of 10000 becomes 500 and is sent as 2000. Results past 625 either way
        // are held at 2125 or 875, and slots beyond the model's channels stay centred at 1500.
        put16(9 + 2 * i, v > -626 && v < 626 ? (unsigned)(v + 1500) : v > 0 ? 2125 : 875);
    }
    // Options 1 to 10 put telemetry value 5 on slots 4 to 13, the 5th to 14th channels, replacing
    // the stick value just written: 80 is sent as 1800.
    int lqi_option = Model.proto_opts[OPT_LQI];
    if (lqi_option > 0 && lqi_option <= 10)
        put16(9 + 2 * (unsigned)(lqi_option + 3), (unsigned)(Telemetry.value[5] * 10 + 1000));
}

void build_failsafe() {
    build_head(0x56, rxid);
    unsigned channels = PROTOCOL_ModelChannels();
    for (unsigned i = 0; i < SLOTS; i++) {
        bool set = i < channels && (Model.limits[i].flags & CH_FAILSAFE_EN);
        // A failsafe of -100 is sent as 1000 and 100 as 2000; 0xFFFF marks a slot with none set.
        put16(9 + 2 * i, set ? (unsigned)(Model.limits[i].failsafe * 5 + 1500) : 0xFFFF);
    }
}

void build_settings() {
    build_head(0xAA, rxid);
    int outputs = Model.proto_opts[OPT_OUTPUTS];
    packet[9] = 0xFD;
    packet[10] = 0xFF;
    // Low byte first, as every other 16-bit field of the packets.
    put16(11, (unsigned)Model.proto_opts[OPT_SERVO_HZ]);
    packet[13] = outputs == OUT_PPM_IBUS || outputs == OUT_PPM_SBUS;
    packet[14] = 0;
    memset(packet + 15, 0xFF, 22);
    bool sbus = outputs == OUT_PWM_SBUS || outputs == OUT_PPM_SBUS;
    static constexpr uint8_t sbus_ibus[3] = {0x05, 0xDC, 0x05};
    memcpy(packet + 18, sbus_ibus, 3);
    packet[21] = sbus ? 0xDD : 0xDE;
}

void build_bind() {
    static constexpr uint8_t unknown[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    uint8_t phase = state & 0x7F;
    build_head(phase == 0 ? 0xBB : 0xBC, phase == STATE_BIND_REPLY ? rxid : unknown);
    // Byte 9 is 1, 0, 1, 2 for phases 0 to 3.
    packet[9] = phase == 0 ? 1 : (uint8_t)(phase - 1 > 2 ? 2 : phase - 1);
    packet[10] = 0;
    // The search phases carry the hop table in bytes 11 to 26; once the receiver's id is known,
    // 0xFF takes its place.
    if (phase == STATE_BIND_REPLY)
        memset(packet + 11, 0xFF, HOPS);
    else
        memcpy(packet + 11, hopping_frequency, HOPS);
    memset(packet + 27, 0xFF, 10);
    if (phase != 0) {
        packet[27] = 1;
        packet[28] = 0x80;
    }
}

// Count 0 gives SETTINGS, so the first data packet after a start carries them. SETTINGS also wins
// when both kinds are due.
PacketType type_for(uint32_t count) {
    if (settings_requested || count % SETTINGS_EVERY == 0) return SETTINGS;
    return count % FAILSAFE_EVERY == 0 ? FAILSAFE : STICKS;
}

// ---- Telemetry ----

int32_t le16(const uint8_t *p) {
    return p[0] | p[1] << 8;
}
int32_t le32(const uint8_t *p) {
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
                     (uint32_t)p[3] << 24);
}

// Tallies within one packet, which tell repeated entries of a type apart by their order;
// parse_telemetry starts them at zero for each packet.
struct EntryCounts {
    unsigned voltages, cells;
    int32_t cell_sum;
};

void store(unsigned n, int64_t value) {
    TELEMETRY_StoreValue(n, value);
}

// One 32-bit word holds two readings. With 650 in the top 13 bits, value 8 becomes (650 - 400) /
// 10 = 25. The low 19 bits give a height: 10005 gives 712.6, cut to 712 before the multiplication,
// so 71200. The first height after a reset becomes the zero level.
void store_pressure(int32_t p) {
    store(8, ((int32_t)((uint32_t)p >> 19) - 400) / 10); // the top 13 bits, unsigned
    int32_t a = (int32_t)(1513 - 0.08 * (p & 0x7FFFF)) * 100;
    if (!have_ground_level) {
        ground_level = a;
        have_ground_level = true;
    }
    store(21, a - ground_level);
}

// One sensor entry; its values are read only as far as the packet goes.
void parse_entry(const uint8_t *e, const uint8_t *end, EntryCounts *counts) {
    int32_t v16 = e + 4 <= end ? le16(e + 2) : 0, v32 = e + 6 <= end ? le32(e + 2) : 0;
    switch (e[0]) {
    case 0x00:
        // An entry with id 0 goes to value 2. Any other id is stored by its place among the
        // packet's voltages, the second in value 3 and the third in value 4.
        counts->voltages++;
        if (e[1] == 0)
            store(2, v16);
        else if (counts->voltages == 2 || counts->voltages == 3)
            store(counts->voltages + 1, v16);
        break;
    case 0x01:
        if (e[1] <= 1) store(8 + e[1], (v16 - 400) / 10);
        break;
    case 0x02: store(10, v16); break;
    case 0x04:
        // The pack's sum counts every cell; the six cell values the first six.
        if (counts->cells < 6) store(13 + counts->cells, v16);
        counts->cells++;
        counts->cell_sum += v16;
        // The sum is stored anew after each cell, so the packet's last cell leaves the full total.
        store(12, counts->cell_sum);
        break;
    case 0x05: store(20, (int64_t)v16 * 10); break;
    case 0x06: store(19, v16); break;
    case 0x09: store(22, v16); break;
    case 0x41: store_pressure(v32); break;
    case 0x80: store(TELEM_GPS_LAT, v32); break;
    case 0x81: store(TELEM_GPS_LONG, v32); break;
    case 0x82: store(TELEM_GPS_ALT, v32); break;
    case 0x83: store(21, v32); break;
    case 0xFC: store(1, e[2]); break;
    case 0xFE: store(5, 100 - e[2]); break;
    default: break; // unknown sensors are skipped
    }
}

// The GPS entry reaches past its own length into the following bytes.
void parse_gps(const uint8_t *e, const uint8_t *end) {
    static constexpr struct {
        unsigned at, value;
    } fields[] = {{5, TELEM_GPS_LAT}, {9, TELEM_GPS_LONG}, {13, TELEM_GPS_ALT}};
    // Each field is checked on its own, so one cut off by the packet's end is dropped while those
    // before it are still stored.
    for (const auto &f : fields)
        if (e + f.at + 4 <= end) store(f.value, le32(e + f.at));
}

void parse_telemetry(const uint8_t *p, unsigned len) {
    const uint8_t *end = p + len;
    bool extended = p[0] == 0xAC;
    EntryCounts counts{};
    static_assert(RX_LEN > 32 + 2, "an entry's length byte lies within the packet");
    // Entries start at byte 9, and a type of 0xFF ends the list.
    for (unsigned offset = 9; offset <= 32 && p[offset] != 0xFF;) {
        const uint8_t *e = p + offset;
        // In a 0xAC packet, byte 2 of an entry gives its length beyond a 3-byte head, so a 4 there
        // means 7 bytes. Other packets have fixed sizes by type.
        unsigned size = extended ? e[2] + 3u : e[0] >= 0x80 && e[0] <= 0x8F ? 6u : 4u;
        if (offset + size > len) break; // an entry cut off by the packet's end
        if (e[0] == 0xFD)
            parse_gps(e, end);
        else
            parse_entry(e, end, &counts);
        offset += size;
    }
}

// Runs after the send, when packet is free to be overwritten. The first byte is read alone so that
// other kinds of packet are dropped before the full read.
void read_reply() {
    if (A7105_ReadReg(REG_MODE) & MODE_CHECK_ERRORS) return;
    A7105_Strobe(STROBE_RST_RDPTR);
    uint8_t kind = A7105_ReadReg(0x05);
    if (kind != 0xAA && kind != 0xAC) return;
    A7105_ReadData(packet, RX_LEN);
    // A first entry of 0xFC asks for the settings: type_for then picks SETTINGS at the next send,
    // and no sensors are read from this packet.
    if (packet[9] == 0xFC)
        settings_requested = true;
    else
        parse_telemetry(packet, RX_LEN);
}

void read_bind_reply() {
    if (A7105_ReadReg(REG_MODE) != MODE_RECEIVED_OK) return;
    A7105_ReadData(packet, RX_LEN);
    if (packet[0] != 0xBC) return;
    memcpy(rxid, packet + 5, 4);
    // The id is kept in the model's options, where initialize finds it on a start without binding.
    rxid_to_options();
    // Only a reply with 1 here ends the search phases. afhds2a_cb then adds SENT to the new state,
    // so the next callback listens before the reply phase sends.
    if (packet[9] == 1) state = STATE_BIND_REPLY;
}

// ---- Callback ----

void send(uint8_t radio_channel) {
    A7105_Strobe(STROBE_STANDBY);
    A7105_SetTxRxMode(RADIO_TX);
    A7105_WriteData(packet, TX_LEN, radio_channel);
}

// The channel alternates with each send while the search phases repeat every three, so six sends
// put each phase on both channels.
uint8_t bind_channel() {
    return packet_count & 1 ? BIND_CHANNEL_ODD : BIND_CHANNEL_EVEN;
}

uint16_t listen(uint8_t next_state) {
    A7105_SetTxRxMode(RADIO_RX);
    A7105_Strobe(STROBE_RX);
    state = next_state;
    return AFTER_LISTEN;
}

uint16_t send_data() {
    packet_type = type_for(packet_count);
    // Cleared before read_reply, so a request found in this call lasts until the next send.
    settings_requested = false;
    switch (packet_type) {
    case SETTINGS: build_settings(); break;
    case FAILSAFE: build_failsafe(); break;
    default: build_sticks(); break;
    }
    send(hopping_frequency[channel]);
    channel = (uint8_t)((channel + 1) % HOPS);
    if (tx_power != Model.tx_power) {
        tx_power = Model.tx_power;
        A7105_SetPower((int)tx_power);
    }
    read_reply();
    packet_count++;
    state = STATE_DATA | SENT;
    return AFTER_SEND;
}

uint16_t afhds2a_cb() {
    // Compared at each callback so that a new tuning option takes effect while running, with the
    // chip written only on a change.
    if (freq_offset != Model.proto_opts[OPT_TUNE]) {
        freq_offset = Model.proto_opts[OPT_TUNE];
        A7105_AdjustLOBaseFreq(freq_offset);
    }
    if (state <= STATE_BIND_LAST) {
        build_bind();
        send(bind_channel());
        read_bind_reply();
        packet_count++;
        state |= SENT;
        return AFTER_SEND;
    }
    if (state >= SENT && state <= (SENT | STATE_BIND_LAST)) {
        // After phase 2 this wraps to 0: 0x82 gives 3, and phase 3 is entered only through
        // read_bind_reply.
        uint8_t next = (uint8_t)((state & 0x7F) + 1);
        return listen(next > STATE_BIND_LAST ? 0 : next);
    }
    switch (state) {
    case STATE_BIND_REPLY:
        build_bind();
        send(bind_channel());
        packet_count++;
        state |= SENT;
        // The fourth send of this phase ends binding without waiting for a confirmation. The data
        // state begins with a receive window, and the cleared packet_count makes settings go
        // first.
        if (++bind_reply >= BIND_REPLIES) {
            packet_count = 0;
            channel = 1;
            state = STATE_DATA | SENT;
            PROTOCOL_SetBindState(0);
        }
        return AFTER_SEND;
    case STATE_BIND_REPLY | SENT: return listen(STATE_BIND_REPLY);
    case STATE_DATA: return send_data();
    case STATE_DATA | SENT: return listen(STATE_DATA);
    default: return UNKNOWN_STATE;
    }
}

// A model that never showed its options still sends a rate the receiver
// can use.
void default_servo_rate() {
    // The reference points into the model, so a corrected rate is stored there as well as sent: 0
    // becomes 50.
    int16_t &hz = Model.proto_opts[OPT_SERVO_HZ];
    if (hz < 50 || hz > 400) hz = 50;
}

void initialize(bool bind) {
    // Stopped first so that afhds2a_cb cannot run on half-set state; the timer starts again as the
    // last step.
    CLOCK_StopTimer();
    default_servo_rate();
    FLYSKY_SetupChip(afhds2a_regs, true, 0x0A);
    freq_offset = Model.proto_opts[OPT_TUNE];
    A7105_AdjustLOBaseFreq(freq_offset);
    A7105_Strobe(STROBE_STANDBY);
    A7105_SetTxRxMode(RADIO_TX);
    tx_power = Model.tx_power;
    make_ids_and_hops();
    packet_count = 0;
    bind_reply = 0;
    channel = 0;
    settings_requested = false;
    have_ground_level = false;
    // A bind learns rxid over the air; a plain start must load it from the options, or packets
    // would carry whatever id was left there.
    if (bind) {
        state = 0;
        PROTOCOL_SetBindState(-1);
    } else {
        state = STATE_DATA;
        rxid_from_options();
    }
    CLOCK_StartTimer(50000, afhds2a_cb);
}

} // namespace

intptr_t AFHDS2A_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PCMD_INIT: initialize(false); return 0;
    case PCMD_BIND: initialize(true); return 0;
    case PCMD_DEINIT:
    // The timer stops before the reset so that no further callback is due while the chip restarts.
    case PCMD_PROBE: CLOCK_StopTimer(); return A7105_Reset() ? 1 : -1;
    case PCMD_AUTOBIND: return 0;
    case PCMD_MAX_CHANNELS: return 14;
    case PCMD_DEFAULT_CHANNELS: return 8;
    case PCMD_CURRENT_ID: return Model.fixed_id;
    case PCMD_GET_OPTIONS: default_servo_rate(); return reinterpret_cast<intptr_t>(afhds2a_opts);
    case PCMD_TELEM_STATE: return PROTO_TELEM_ON;
    case PCMD_TELEM_TYPE: return TELEM_FRSKY;
    // The next pressure report then sets a new zero height.
    case PCMD_TELEM_RESET: have_ground_level = false; return 0;
    default: return 0;
    }
}
