// DAVE, the transmitter's own protocol on the CYRF6936: 16-byte packets of
// up to 12 channels in groups of four, three hop channels, failsafe
// packets, and a receive window for telemetry after three of every four.
#include <cstring>

#include "mixer/mixer.h"
#include "platform/clock.h"
#include "platform/crc.h"
#include "platform/radio.h"
#include "protocol/chips/cyrf6936.h"
#include "protocol/cyrf_sopcodes.h"
#include "protocol/options.h"
#include "protocol/protocol.h"
#include "services/telemetry.h"

namespace {

constexpr unsigned PACKET_LEN = 16;
constexpr const uint8_t (&sopcodes)[10][8] = CYRF_SOPCODES;

// Telemetry value numbers each packet kind stores, ending in 0.
constexpr uint8_t voltpkt[] = {1, 2, 3, 8, 9, 0};
constexpr uint8_t temppkt[] = {4, 5, 6, 7, 0};
constexpr uint8_t gpslongpkt[] = {TELEM_GPS_LONG, 0};
constexpr uint8_t gpslatpkt[] = {TELEM_GPS_LAT, 0};
constexpr uint8_t gpsaltpkt[] = {TELEM_GPS_ALT, 0};
constexpr uint8_t gpsspeedpkt[] = {TELEM_GPS_SPEED, 0};
constexpr uint8_t gpstimepkt[] = {TELEM_GPS_TIME, 0};

enum { TELEM_ON, TELEM_X350, TELEM_OFF }; // option 0
constexpr uint8_t REG_TX_CTRL = 0x02, REG_TX_IRQ_STATUS = 0x04, REG_RX_CTRL = 0x05,
                  REG_RX_IRQ_STATUS = 0x07, REG_RX_COUNT = 0x09;
constexpr uint8_t TXC_IRQ = 0x02, TXE_IRQ = 0x20, TX_GO = 0x80, RX_GO = 0x80;
constexpr int32_t BIND_MS = 12000;
constexpr int16_t BIND_PACKETS = 4;
// States 3 to 11 send data and 12 sends failsafe, so a bound cycle is nine data packets and one
// failsafe. A start from binding joins at 5, leaving seven data packets before the first failsafe.
constexpr uint8_t FIRST_BOUND_STATE = 3, FAILSAFE_STATE = 12, BOUND_SWITCH_STATE = 5;
constexpr uint32_t ID_RANGE = 1000000;

uint8_t packet[PACKET_LEN];
uint8_t cyrfmfg_id[6];
// Three hop channels, then the first two again, so that the two channels after the current one can
// be read without a wrap.
uint8_t radio_ch[5];
const uint8_t *radio_ch_ptr = radio_ch;
uint32_t fixed_id;
uint8_t use_fixed_id;
uint8_t num_channels;
uint8_t ch_idx;
// Position among the four packets sent on one channel, 0 to 3; it is already advanced by the time
// the callbacks look at it.
uint8_t pkt_num;
int16_t bind_counter;
uint8_t state;
uint8_t txState;
uint8_t failsafe_pkt;

void cyrf_init() {
    static constexpr uint8_t setup[][2] = {
        {0x1D, 0x38}, {0x03, 0x0F}, {0x06, 0x4A}, {0x0B, 0x00}, {0x10, 0xA4}, {0x11, 0x05},
        {0x12, 0x0E}, {0x1B, 0x55}, {0x1C, 0x05}, {0x32, 0x3C}, {0x35, 0x14}, {0x39, 0x01},
        {0x1E, 0x10}, {0x1F, 0x00}, {0x01, 0x10}, {0x27, 0x02}, {0x28, 0x02},
    };
    for (const auto &rv : setup) CYRF_WriteRegister(rv[0], rv[1]);
}

void cyrf_set_bound_sop_code() {
    CYRF_SetTxRxMode(RADIO_TX);
    // Seed and start code both come from the manufacturer id that the bind packet carries, so a
    // bound receiver can work them out. A zero sum becomes 1; multiplying by 257 repeats the byte,
    // 0x12 giving 0x1212.
    uint8_t seed = (uint8_t)(cyrfmfg_id[2] + (cyrfmfg_id[1] >> 6) + cyrfmfg_id[0]);
    if (!seed) seed = 1;
    CYRF_ConfigCRCSeed((uint16_t)(seed * 257u));
    CYRF_ConfigSOPCode(sopcodes[(uint8_t)(cyrfmfg_id[2] + cyrfmfg_id[0] * 4 + cyrfmfg_id[1]) % 10]);
    CYRF_SetPower((uint8_t)Model.tx_power);
}

// Bytes 1...15 against the manufacturer id; the same XOR undoes it.
void scramble() {
    // Byte 0 stays plain and the four id bytes repeat from byte 1, so byte 13 meets the first
    // again.
    for (unsigned k = 1; k < PACKET_LEN; k++) packet[k] ^= cyrfmfg_id[(k - 1) % 4];
}

void add_suffix() {
    // The top bits are 0x00 before an id is fixed, 0xC0 while a requested bind counts down and
    // 0x80 otherwise. The low bits count the packets still to come on this channel: the first of
    // four in the bound state carries 0x83.
    uint8_t bound = !use_fixed_id ? 0x00 : bind_counter > 0 ? 0xC0 : 0x80;
    packet[10] = (uint8_t)(bound | (3 - pkt_num));
    packet[11] = radio_ch_ptr[1];
    packet[12] = radio_ch_ptr[2];
    packet[13] = (uint8_t)fixed_id;
    packet[14] = (uint8_t)(fixed_id >> 8);
    packet[15] = (uint8_t)(fixed_id >> 16);
}

void build_bind_packet() {
    packet[0] = (uint8_t)((num_channels << 4) | 0x0A);
    packet[1] = (uint8_t)bind_counter;
    packet[2] = (uint8_t)(bind_counter >> 8);
    memcpy(packet + 3, radio_ch_ptr, 3);
    memcpy(packet + 6, cyrfmfg_id, 4);
    add_suffix();
    // The rest of this packet is plain, with the manufacturer id in bytes 6 to 9. The fixed id
    // gets the same mask that scramble() would give bytes 13 to 15.
    for (unsigned i = 0; i < 3; i++) packet[13 + i] ^= cyrfmfg_id[i];
}

void build_data_packet() {
    packet[0] = (uint8_t)((num_channels << 4) | (0x0B + ch_idx));
    packet[9] = 0x0B;
    // Magnitudes go low byte first, with the signs apart in the top of byte 9. A first channel at
    // -10000 becomes 1600, sent as 0x40 0x06, and sets 0x80 in byte 9.
    for (unsigned i = 0; i < 4; i++) {
        int32_t v = Channels[ch_idx * 4 + i] * 1600 / 10000;
        if (v < 0) {
            v = -v;
            packet[9] |= (uint8_t)(0x80 >> i);
        }
        packet[1 + 2 * i] = (uint8_t)v;
        packet[2 + 2 * i] = (uint8_t)(v >> 8);
    }
    add_suffix();
    scramble();
    if (++ch_idx * 4 >= num_channels) ch_idx = 0;
}

void build_failsafe_packet() {
    // Above 8 channels the two halves alternate; at 8 or fewer the lower one is sent each time,
    // whatever failsafe_pkt says.
    bool upper = num_channels > 8 && failsafe_pkt;
    unsigned first = upper ? 8 : 0, count = upper ? 4 : 8;
    unsigned model_channels = PROTOCOL_ModelChannels();
    memset(packet, 0, PACKET_LEN);
    packet[0] = (uint8_t)((num_channels << 4) | (upper ? 0x08 : 0x07));
    for (unsigned i = 0; i < count; i++) {
        unsigned ch = first + i;
        // A channel without a failsafe keeps a zero byte and a clear bit in byte 9, which tells it
        // from a failsafe value of 0.
        if (ch >= model_channels || !(Model.limits[ch].flags & CH_FAILSAFE_EN)) continue;
        packet[1 + i] = (uint8_t)Model.limits[ch].failsafe;
        packet[9] |= (uint8_t)(0x80 >> i);
    }
    add_suffix();
    scramble();
}

void count_bind_packet() {
    // Serves a bind asked for while already running; the end is reported once, on the step from 1
    // to 0, and a counter at 0 stays there.
    if (bind_counter > 0 && --bind_counter == 0) PROTOCOL_SetBindState(0);
}

void DAVE_BuildPacket() {
    // A first bind starts at 4 and alternates bind and data packets: counter 3 bind, 2 data, 1
    // bind, 0 data, after which state 2 waits for the code change.
    switch (state) {
    case 0:
        bind_counter--;
        build_bind_packet();
        state = 1;
        break;
    case 1:
        bind_counter--;
        build_data_packet();
        if (bind_counter > 0) {
            state = 0;
        } else {
            state = 2;
            PROTOCOL_SetBindState(0);
        }
        break;
    case FAILSAFE_STATE:
        build_failsafe_packet();
        failsafe_pkt ^= 1;
        state = FIRST_BOUND_STATE;
        break;
    default:
        build_data_packet();
        state++;
        count_bind_packet();
        break;
    }
    // Advanced after the build, so the packet carries its own number, and 0 afterwards means the
    // channel has had its four.
    pkt_num = (uint8_t)((pkt_num + 1) % 4);
}

void send_packet() {
    DAVE_BuildPacket();
    CYRF_WriteDataPacket(packet);
}

bool transmit_done(unsigned polls, uint8_t *last) {
    for (unsigned i = 0; i < polls; i++) {
        *last = CYRF_ReadRegister(REG_TX_IRQ_STATUS);
        if (*last & TXC_IRQ) return true;
    }
    return false;
}

void leave_bind_state() {
    if (state != 2) return;
    state = BOUND_SWITCH_STATE;
    cyrf_set_bound_sop_code();
}

void hop_after_fourth_packet() {
    if (pkt_num != 0) return;
    CYRF_SetPower((uint8_t)Model.tx_power);
    radio_ch_ptr = radio_ch_ptr == &radio_ch[2] ? radio_ch : radio_ch_ptr + 1;
    CYRF_ConfigRFChannel(*radio_ch_ptr);
}

uint16_t dave_cb() {
    if (txState == 0) {
        txState = 1;
        send_packet();
        return 1200;
    }
    txState = 0;
    uint8_t status;
    if (transmit_done(21, &status)) {
        leave_bind_state();
        hop_after_fourth_packet();
    }
    return 1200;
}

// ---- Telemetry ----

// ASCII digits as they come: each byte less '0', unchecked.
int64_t text_to_int(const uint8_t *p, unsigned len) {
    int64_t value = 0;
    for (unsigned i = 0; i < len; i++) value = value * 10 + (p[i] - '0');
    return value;
}

// A decimal text of at most 7 characters within len bytes, in thousandths
// when it holds a '.'.
int64_t float_to_int(const uint8_t *p, unsigned len) {
    int64_t value = 0;
    unsigned end = len < 7 ? len : 7;
    for (unsigned i = 0; i < end && p[i]; i++) {
        if (p[i] != '.') {
            value = value * 10 + (p[i] - '0');
            continue;
        }
        // Missing decimals count as zero and those past the third are ignored: "12.5" gives 12000
        // + 500 = 12500, while "123" stays 123.
        value *= 1000;
        static constexpr int place[3] = {100, 10, 1};
        for (unsigned d = 0; d < 3 && i + 1 + d < len && p[i + 1 + d]; d++)
            value += place[d] * (p[i + 1 + d] - '0');
        break;
    }
    return value;
}

// Item i of the list counts as fresh when its byte, at first_byte + i * step, is not zero; voltpkt
// with step 2 looks at bytes 1, 3, 5, 7 and 9.
void mark_updated(const uint8_t *list, unsigned first_byte, unsigned step) {
    for (unsigned i = 0; list[i]; i++)
        if (packet[first_byte + i * step]) TELEMETRY_SetUpdated(list[i]);
}

// Milliseconds of arc from ASCII degrees, minutes and minute fraction.
int32_t position(unsigned deg_at, unsigned deg_len, unsigned frac_at, bool negative) {
    int64_t deg = text_to_int(packet + deg_at, deg_len);
    int64_t min = text_to_int(packet + deg_at + deg_len, 2);
    int64_t frac = text_to_int(packet + frac_at, 4);
    // With TELEM_ON the digits are minutes; otherwise they are hundredths of a degree. 45 degrees
    // with 30.5000 gives 163830000 the first way and 163098000 the second, which is 45.305
    // degrees.
    int64_t value = Model.proto_opts[0] == TELEM_ON ? deg * 3600000 + min * 60000 + frac * 6
                                                    : deg * 3600000 + min * 36000 + frac * 36 / 10;
    return (int32_t)(negative ? -value : value);
}

uint32_t packed_time() {
    uint32_t f[6];
    for (unsigned i = 0; i < 6; i++) f[i] = (uint32_t)text_to_int(packet + 1 + 2 * i, 2);
    uint32_t hour = f[0], min = f[1], sec = f[2], day = f[3], month = f[4], year = f[5];
    // Six bits each for seconds, minutes and year, five for hour and day, four for month; the year
    // lands on top, so a value above 63 loses its high bits.
    return (sec & 0x3F) | (min & 0x3F) << 6 | (hour & 0x1F) << 12 | (day & 0x1F) << 17 |
           (month & 0x0F) << 22 | year << 26;
}

void parse_telemetry_packet() {
    scramble();
    uint32_t id = (uint32_t)packet[13] | (uint32_t)packet[14] << 8 | (uint32_t)packet[15] << 16;
    // Replies are marked by ASCII digits, so the high nibble is 3, and they must echo the low 24
    // bits of the id; others leave the telemetry as it was.
    if ((packet[0] >> 4) != 3 || id != (fixed_id & 0xFFFFFF)) return;
    switch (packet[0]) {
    case '0':
        for (unsigned i = 0; i < 3; i++) Telemetry.value[1 + i] = packet[1 + 2 * i];
        Telemetry.value[8] = packet[7] * 120;
        Telemetry.value[9] = packet[9] * 120;
        mark_updated(voltpkt, 1, 2);
        break;
    case '1':
        for (unsigned i = 0; i < 4; i++) {
            Telemetry.value[temppkt[i]] = packet[1 + i];
            if (packet[1 + i] != 0xFF) TELEMETRY_SetUpdated(temppkt[i]);
        }
        break;
    case '2':
        Telemetry.longitude = position(1, 3, 7, packet[11] == 'W');
        mark_updated(gpslongpkt, 1, 1);
        break;
    case '3':
        Telemetry.latitude = position(1, 2, 6, packet[10] == 'S');
        mark_updated(gpslatpkt, 1, 1);
        break;
    case '4':
        Telemetry.altitude = (int32_t)float_to_int(packet + 1, PACKET_LEN - 1);
        mark_updated(gpsaltpkt, 1, 1);
        break;
    case '5':
        Telemetry.velocity = (int32_t)float_to_int(packet + 7, PACKET_LEN - 7);
        mark_updated(gpsspeedpkt, 7, 1);
        break;
    case '6':
        Telemetry.time = packed_time();
        mark_updated(gpstimepkt, 1, 1);
        break;
    default: break;
    }
}

uint32_t random_below(uint32_t n) {
    return rand32() % n;
}

// value as count decimal digits at p, with leading zeros.
void put_digits(uint8_t *p, unsigned count, uint32_t value) {
    for (unsigned i = count; i-- > 0; value /= 10) p[i] = (uint8_t)('0' + value % 10);
}

// An angle as the receiver writes it: degrees, minutes, '.', four digits of
// the minute, and the hemisphere letter.
void put_position(unsigned deg_digits, uint32_t max_deg, char positive, char negative) {
    uint8_t *p = packet + 1;
    put_digits(p, deg_digits, random_below(max_deg));
    put_digits(p + deg_digits, 2, random_below(60));
    p[deg_digits + 2] = '.';
    put_digits(p + deg_digits + 3, 4, random_below(10000));
    p[deg_digits + 7] = (uint8_t)(random_below(2) ? negative : positive);
}

// A decimal "ddd.d" at p: value in tenths.
void put_decimal(uint8_t *p, unsigned int_digits, uint32_t tenths) {
    put_digits(p, int_digits, tenths / 10);
    p[int_digits] = '.';
    put_digits(p + int_digits + 1, 1, tenths % 10);
}

// A reply of each kind with values a receiver could send: places on the
// earth, altitudes up to 3000 m, speeds up to 200, a valid date and time.
void make_up_reply(uint8_t kind) {
    // Bytes 13 to 15 are spared because they hold the id that the parser will compare.
    memset(packet, 0, 13);
    packet[0] = kind;
    switch (kind) {
    case '0':
    case '1':
        for (unsigned i = 1; i <= 12; i++) packet[i] = (uint8_t)rand32(); // bytes are the values
        break;
    case '2': put_position(3, 180, 'E', 'W'); break;
    case '3': put_position(2, 90, 'N', 'S'); break;
    case '4': put_decimal(packet + 1, 4, random_below(30000)); break;
    case '5': put_decimal(packet + 7, 3, random_below(2000)); break;
    default: {
        // Day stops at 28 to suit any month, and the year stays below 64 to fit its six bits.
        const uint32_t fields[6] = {random_below(24),     random_below(60),     random_below(60),
                                    1 + random_below(28), 1 + random_below(12), random_below(64)};
        for (unsigned i = 0; i < 6; i++) put_digits(packet + 1 + 2 * i, 2, fields[i]);
        break;
    }
    }
}

// Where no receiver can answer, a made-up reply keeps the telemetry pages
// alive. It goes through the reader as one from the air would: scrambled,
// behind the id of the packet just sent.
void simulate_telemetry_packet() {
    // The sent packet is still scrambled; this bares its id, the second call scrambles the made-up
    // reply, and the parser undoes that.
    scramble();
    make_up_reply((uint8_t)('0' + rand32() % 7));
    scramble();
    parse_telemetry_packet();
    for (uint32_t &word : Telemetry.updated) word = 0xFF;
}

void read_telemetry_packet() {
    uint8_t status = CYRF_ReadRegister(REG_RX_IRQ_STATUS);
    // Bit 1 without bit 0 says complete without error; a second read joined in catches an error
    // bit that arrives just after.
    if ((status & 0x03) == 0x02) status |= CYRF_ReadRegister(REG_RX_IRQ_STATUS);
    if ((status & 0x07) != 0x02) return;
    CYRF_WriteRegister(REG_RX_IRQ_STATUS, 0x80);
    // Only a whole telemetry packet is taken; the count is the chip's word.
    if (CYRF_ReadRegister(REG_RX_COUNT) != PACKET_LEN) return;
    CYRF_ReadDataPacketLen(packet, PACKET_LEN);
    parse_telemetry_packet();
}

uint16_t dave_telem_cb() {
    // A packet takes 2400 either way: 900 + 1500 without a reply window, or 900 + 1300 + 200 with
    // one.
    if (txState == 0) {
        send_packet();
        txState = 1;
        return 900;
    }
    if (txState == 2) {
        read_telemetry_packet();
        if (RADIO_Echoes()) simulate_telemetry_packet();
        CYRF_SetTxRxMode(RADIO_TX);
        txState = 0;
        return 200;
    }
    uint8_t status = 0;
    bool done = transmit_done(20, &status);
    if ((!done && (status & TXE_IRQ)) || (CYRF_ReadRegister(REG_TX_CTRL) & TX_GO)) {
        // The send failed or hangs: start the chip afresh on this channel.
        CYRF_Reset();
        // After a reset the setup, codes and channel all have to be written again.
        cyrf_init();
        cyrf_set_bound_sop_code();
        CYRF_ConfigRFChannel(*radio_ch_ptr);
    } else {
        leave_bind_state();
        // The fourth packet gets no window because the hop follows it, and none opens while a bind
        // is counting down.
        if (pkt_num != 0 && bind_counter == 0) {
            CYRF_SetTxRxMode(RADIO_RX);
            CYRF_WriteRegister(REG_RX_CTRL, RX_GO);
            txState = 2;
            return 1300;
        }
    }
    hop_after_fourth_packet();
    txState = 0;
    return 1500;
}

// ---- Life cycle ----

void initialize() {
    CLOCK_StopTimer();
    CYRF_Reset();
    cyrf_init();
    CYRF_GetMfgData(cyrfmfg_id);
    CYRF_SetTxRxMode(RADIO_TX);
    // Binding uses a fixed seed and start code, independent of the manufacturer id, which a new
    // receiver does not know yet.
    CYRF_ConfigCRCSeed(0);
    CYRF_ConfigSOPCode(sopcodes[0]);

    CYRF_FindBestChannels(radio_ch, 3, 4, 4, 80);
    radio_ch[3] = radio_ch[0];
    radio_ch[4] = radio_ch[1];

    use_fixed_id = 0;
    failsafe_pkt = 0;
    radio_ch_ptr = radio_ch;
    CYRF_ConfigRFChannel(*radio_ch_ptr);
    // Rounded up to whole groups of four: 5 channels are sent as 8.
    num_channels = (uint8_t)((PROTOCOL_ModelChannels() + 3) / 4 * 4);
    pkt_num = 0;
    ch_idx = 0;
    txState = 0;

    if (Model.fixed_id) {
        fixed_id = Model.fixed_id;
        use_fixed_id = 1;
        state = FIRST_BOUND_STATE;
        bind_counter = 0;
        cyrf_set_bound_sop_code();
    } else {
        // Needs the channels and manufacturer id read above. The remainder keeps the id below
        // 1000000, so it fits the three id bytes of a packet.
        fixed_id = ((uint32_t)(radio_ch[0] ^ cyrfmfg_id[0] ^ cyrfmfg_id[3]) << 16) |
                   ((uint32_t)(radio_ch[1] ^ cyrfmfg_id[1] ^ cyrfmfg_id[4]) << 8) |
                   (uint32_t)(radio_ch[2] ^ cyrfmfg_id[2] ^ cyrfmfg_id[5]);
        fixed_id %= ID_RANGE;
        bind_counter = BIND_PACKETS;
        state = 0;
        PROTOCOL_SetBindState(BIND_MS);
    }
    // The callback is chosen once here, which is why a changed option has to restart the protocol.
    CLOCK_StartTimer(2400, Model.proto_opts[0] == TELEM_OFF ? dave_cb : dave_telem_cb);
}

void bind() {
    // Sending goes on without a restart. In the bound states the next four data packets carry 0xC0
    // in byte 10, and a failsafe packet in between does not count.
    fixed_id = Model.fixed_id;
    bind_counter = BIND_PACKETS;
    use_fixed_id = 1;
    PROTOCOL_SetBindState(BIND_MS);
}

} // namespace

intptr_t DAVE_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PCMD_INIT: initialize(); return 0;
    case PCMD_DEINIT:
    case PCMD_PROBE: CLOCK_StopTimer(); return CYRF_Reset() ? 1 : -1;
    case PCMD_BIND: bind(); return 0;
    case PCMD_AUTOBIND: return Model.fixed_id == 0;
    case PCMD_MAX_CHANNELS: return 12;
    case PCMD_DEFAULT_CHANNELS: return 8;
    case PCMD_CURRENT_ID: return fixed_id;
    case PCMD_GET_OPTIONS: return reinterpret_cast<intptr_t>(dave_opts);
    case PCMD_OPTIONS_CHANGED: PROTOCOL_Init(0); return 0;
    case PCMD_TELEM_STATE:
        return Model.proto_opts[0] == TELEM_OFF ? PROTO_TELEM_OFF : PROTO_TELEM_ON;
    case PCMD_TELEM_TYPE: return TELEM_DAVE;
    default: return 0;
    }
}
