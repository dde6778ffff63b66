// WFLY on the CYRF6936: packets of variable length, each the address, a
// hop announcement every fourth packet or else up to nine 10-bit channels,
// and a sum; four packets in 5371 µs. Binding trades packets with the
// receiver on channel 9 until it answers that it is bound.
#include <cstring>

#include "config/hardware.h"
#include "mixer/mixer.h"
#include "platform/clock.h"
#include "platform/crc.h"
#include "protocol/chips/cyrf6936.h"
#include "protocol/options.h"
#include "protocol/protocol.h"

namespace {

constexpr unsigned MAX_PACKET = 16, SERIAL_LEN = 12, MAX_CHANNELS = 9, MIN_CHANNELS = 4;
constexpr uint8_t BIND_PACKET[MAX_PACKET] = {0x1C, 0xA7, 0x60, 0x04, 0x04, 0xBF, 0x13, 0x15,
                                             0xC5, 0x40, 0x8A, 0x37, 0xE0, 0xE8, 0x03, 0xA3};
constexpr uint8_t BIND_CHANNEL = 9;
constexpr unsigned MAX_BIND_PACKETS = 1500, MAX_EXTENSIONS = 10, MIN_EQUAL = 10;
constexpr uint8_t BOUND_MARK = 100;
constexpr int32_t BIND_MS = 1500000;
constexpr uint16_t FREQ_BASE = 1365;
constexpr uint16_t periods[4] = {1393, 1330, 1555, 1093};
constexpr uint8_t REG_RX_CTRL = 0x05, REG_RX_IRQ_STATUS = 0x07, REG_RX_COUNT = 0x09,
                  REG_XACT_CFG = 0x0F, REG_RX_OVERRIDE = 0x29;
constexpr uint8_t RXC_IRQ = 0x02, RX_EVENTS = 0x85; // bits 0, 2, 7

enum Phase : uint8_t { BIND_SEND, BIND_LISTEN, BIND_CHECK, DATA };

uint8_t addr[4];
uint8_t hops[4]; // c, c + 30, c + 45 and the bind packet's channel
// Its lower two bits pick the slot, the upper six go out in channel packets. It wraps at 256, a
// multiple of 4, so the slot order holds.
uint8_t counter;
uint8_t phase;
unsigned bind_sent, extensions;
uint8_t to_send[MAX_PACKET]; // the next bind-phase packet
uint8_t packet[MAX_PACKET];

uint8_t sum(const uint8_t *p, unsigned len) {
    uint8_t s = 0;
    for (unsigned i = 0; i < len; i++) s = (uint8_t)(s + p[i]);
    return s;
}

void chip_init() {
    static constexpr uint8_t setup[][2] = {
        {0x03, 0x2F}, {0x06, 0x4A}, {0x0B, 0x00}, {0x0D, 0x04}, {0x0E, 0x20}, {0x10, 0xA4},
        {0x12, 0x0A}, {0x28, 0x02}, {0x32, 0x3C}, {0x35, 0x14}, {0x39, 0x01}, {0x01, 0x10},
    };
    for (const auto &rv : setup) CYRF_WriteRegister(rv[0], rv[1]);
    // The frequency goes in low byte first: option 0 gives 1365, written as 0x55 and 0x05.
    uint16_t freq = (uint16_t)(FREQ_BASE + Model.proto_opts[0]);
    CYRF_WriteRegister(0x1B, (uint8_t)freq);
    CYRF_WriteRegister(0x1C, (uint8_t)(freq >> 8));
}

void identity() {
    uint32_t state = PROTOCOL_ID_SEED;
    uint8_t serial[SERIAL_LEN];
    MCU_SerialNumber(serial, SERIAL_LEN);
    for (uint8_t b : serial) rand32_r(&state, b);
    if (Model.fixed_id)
        for (unsigned i = 0; i < 4; i++) rand32_r(&state, (uint8_t)(Model.fixed_id >> (8 * i)));
    for (unsigned i = 0; i < 4; i++) rand32_r(&state, 0);
    for (unsigned i = 1; i < 4; i++) addr[i] = (uint8_t)(state >> (8 * i));
    // c lands in 10 to 23 and never on a multiple of 3; adding 30 or 45 keeps it so. hops[3] is
    // 12, 15, 18 or 21, always such a multiple, and thus never equals a data hop. c comes from
    // rand32(), not from the identity hash.
    uint8_t c = (uint8_t)(rand32() % 14 + 10);
    if (c % 3 == 0) c++;
    hops[0] = c;
    hops[1] = (uint8_t)(c + 30);
    hops[2] = (uint8_t)(c + 45);
    hops[3] = (uint8_t)((addr[1] & 3) * 3 + 12);
}

// The channels packed little-endian, ten bits each, from bit 6 of byte 3.
unsigned build_channels() {
    unsigned n = PROTOCOL_ModelChannels();
    if (n < MIN_CHANNELS) n = MIN_CHANNELS;
    if (n > MAX_CHANNELS) n = MAX_CHANNELS;
    packet[2] = (uint8_t)(n - 3);
    // Cleared because the loop below only ever sets bits.
    memset(packet + 3, 0, MAX_PACKET - 3);
    packet[3] = (uint8_t)((counter / 4) & 0x3F);
    unsigned bit = 3 * 8 + 6;
    for (unsigned i = 0; i < n; i++) {
        // -10000, 0 and 10000 become 151, 499 and 847; the limits keep v in its ten bits.
        int32_t v = Channels[i] * 348 / 10000 + 499;
        v = v < 0 ? 0 : v > 1023 ? 1023 : v;
        for (unsigned k = 0; k < 10; k++, bit++)
            if (v >> k & 1) packet[bit / 8] |= (uint8_t)(1 << (bit % 8));
    }
    // With nine channels 30 + 90 bits fill 15 bytes, and the sum takes the last of the 16; a tenth
    // channel would overrun packet. Four channels need 9 bytes.
    return (bit + 7) / 8;
}

unsigned build_data_packet() {
    packet[0] = addr[2];
    packet[1] = addr[3];
    unsigned len;
    if (counter % 4 == 0) {
        // hops[0] stands twice as slots 0 and 1 both use it.
        const uint8_t announce[8] = {0x70, 0x04, 0x00, 0x04, hops[0], hops[0], hops[1], hops[2]};
        memcpy(packet + 2, announce, sizeof(announce));
        len = 2 + sizeof(announce);
    } else {
        len = build_channels();
    }
    packet[len] = sum(packet, len);
    return len + 1;
}

// A counter of 0 makes the first data packet a hop announcement.
void start_data() {
    phase = DATA;
    counter = 0;
    CYRF_SetTxRxMode(RADIO_TX);
}

void end_binding() {
    PROTOCOL_SetBindState(0);
    start_data();
}

void load_bind_packet() {
    memcpy(to_send, BIND_PACKET, MAX_PACKET);
    to_send[5] = addr[2];
    to_send[6] = addr[3];
    to_send[7] = hops[3];
    // The sum has to be worked out anew once bytes 5 to 7 are filled in.
    to_send[15] = sum(to_send, 15);
}

// After a silent or a bad answer: the receiver afresh, the handshake anew.
void reset_receiver() {
    CYRF_WriteRegister(REG_RX_OVERRIDE, 0x20);
    CYRF_WriteRegister(REG_XACT_CFG, 0x21);
    CYRF_WriteRegister(REG_RX_OVERRIDE, 0x00);
    load_bind_packet();
}

// A received packet: 0 none, 1 bad, 2 good (its sum and at least ten of its
// bytes match what was sent).
int read_answer() {
    if (!(CYRF_ReadRegister(REG_RX_IRQ_STATUS) & RXC_IRQ)) return 0;
    // The count is the chip's word: only a whole packet of ours is taken.
    if (CYRF_ReadRegister(REG_RX_COUNT) != MAX_PACKET) return 1;
    CYRF_ReadDataPacketLen(packet, MAX_PACKET);
    unsigned equal = 0;
    // Up to five of the 15 bytes may differ, which leaves the receiver room to change some, such
    // as byte 2 with BOUND_MARK.
    for (unsigned i = 0; i < 15; i++) equal += packet[i] == to_send[i];
    return packet[15] == sum(packet, 15) && equal >= MIN_EQUAL ? 2 : 1;
}

// Sends, waits 2500 us, turns to receive, waits 700 us, then checks. A check ends in one of four
// ways: bound, a good answer to send back, up to ten more waits of 700 us, or a fresh start.
uint16_t bind_step() {
    switch (phase) {
    case BIND_SEND:
        // Gives up after 1500 packets and goes on to data all the same. With no answer at all a
        // round lasts 10900 us, so that takes about 16 s.
        if (bind_sent++ >= MAX_BIND_PACKETS) {
            end_binding();
            return 10000;
        }
        CYRF_SetTxRxMode(RADIO_TX);
        CYRF_ConfigRFChannel(BIND_CHANNEL);
        CYRF_WriteDataPacketLen(to_send, MAX_PACKET);
        phase = BIND_LISTEN;
        return 2500;
    case BIND_LISTEN:
        CYRF_SetTxRxMode(RADIO_RX);
        CYRF_WriteRegister(REG_RX_CTRL, 0x83);
        extensions = 0;
        phase = BIND_CHECK;
        return 700;
    default: break;
    }
    int answer = read_answer();
    if (answer == 2 && packet[2] == BOUND_MARK) {
        end_binding();
        return 10000;
    }
    if (answer == 2) {
        // The answer becomes the next packet to send and also what the next answer is compared
        // with.
        memcpy(to_send, packet, MAX_PACKET);
        phase = BIND_SEND;
        return 200;
    }
    // Waits longer only while nothing at all has come in; any event bit with no usable packet
    // means a new start.
    if (answer == 0 && !(CYRF_ReadRegister(REG_RX_IRQ_STATUS) & RX_EVENTS) &&
        extensions < MAX_EXTENSIONS) {
        extensions++;
        return 700;
    }
    reset_receiver();
    phase = BIND_SEND;
    return 700;
}

uint16_t wfly_cb() {
    if (phase != DATA) return bind_step();
    static constexpr uint8_t slot_hop[4] = {0, 0, 1, 2}; // as the announcement lists them
    unsigned slot = counter % 4;
    // Uses counter, so it must be raised only afterwards.
    unsigned len = build_data_packet();
    CYRF_ConfigRFChannel(hops[slot_hop[slot]]);
    CYRF_WriteDataPacketLen(packet, (uint8_t)len);
    counter++;
    return periods[slot];
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    CYRF_Reset();
    chip_init();
    // Must precede load_bind_packet(), which copies addr and hops[3].
    identity();
    load_bind_packet();
    bind_sent = 0;
    if (bind) {
        PROTOCOL_SetBindState(BIND_MS);
        phase = BIND_SEND;
        CYRF_SetTxRxMode(RADIO_TX);
    } else {
        start_data();
    }
    CLOCK_StartTimer(50000, wfly_cb);
}

} // namespace

intptr_t WFLY_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PCMD_INIT: initialize(false); return 0;
    case PCMD_BIND: initialize(true); return 0;
    case PCMD_DEINIT:
    case PCMD_PROBE: CLOCK_StopTimer(); return CYRF_Reset() ? 1 : -1;
    case PCMD_MAX_CHANNELS:
    case PCMD_DEFAULT_CHANNELS: return MAX_CHANNELS;
    case PCMD_CURRENT_ID: return Model.fixed_id;
    case PCMD_GET_OPTIONS: return reinterpret_cast<intptr_t>(wfly_opts);
    case PCMD_TELEM_STATE: return PROTO_TELEM_UNSUPPORTED;
    default: return 0;
    }
}
