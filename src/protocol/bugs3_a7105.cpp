// Bugs3 on the A7105: 22-byte packets of four controls and the switches,
// each followed by a receive window for the receiver's signal and battery
// report. Binding learns the receiver's 16-bit id, from which the radio id
// follows; it is kept as the model's fixed id.
#include <algorithm>
#include <cstring>

#include "mixer/mixer.h"
#include "platform/clock.h"
#include "protocol/chips/a7105.h"
#include "protocol/flysky_a7105.h"
#include "protocol/options.h"
#include "protocol/protocol.h"
#include "services/telemetry.h"

namespace {

constexpr unsigned OPT_TUNE = 0;
constexpr unsigned PACKET_LEN = 22, HOPS = 16, CONTROLS = 4;
constexpr uint32_t BIND_ID = 0xAC59A453;
// Radio channels while binding and after it.
constexpr uint8_t bind_channels[HOPS] = {0x1A, 0x84, 0x2C, 0x9C, 0x3E, 0x74, 0x50, 0x8C,
                                         0x22, 0x6A, 0x34, 0x7E, 0x46, 0x94, 0x58, 0x62};
constexpr uint8_t data_channels[HOPS] = {0x1D, 0x71, 0x2F, 0x93, 0x41, 0x7B, 0x53, 0x87,
                                         0x25, 0x65, 0x37, 0x9F, 0x49, 0x8F, 0x5B, 0x69};
// One byte of four set bits for each nibble of the receiver id.
constexpr uint8_t id_bytes[16] = {0x2C, 0x35, 0x4B, 0x53, 0x5A, 0x65, 0x69, 0x6A,
                                  0x95, 0x96, 0x9A, 0xA5, 0xAC, 0xB2, 0xCA, 0xD3};
constexpr uint8_t REG_MODE = 0x00, MODE_BUSY = 0x01, STROBE_RX = 0xC0;
constexpr uint8_t FLAG_BIND = 0x80, FLAG_ARMED = 0x40;

enum Step : uint8_t { SEND, LISTEN, READ };

// The delays in microseconds, returned in thousands (the remainder
// dropped), as the receivers were timed.
constexpr uint16_t in_thousands(uint16_t us) {
    return us / 1000;
}
constexpr uint16_t AFTER_SEND = in_thousands(1400), AFTER_LISTEN = in_thousands(1700),
                   AFTER_READ = in_thousands(2000);

uint8_t packet[PACKET_LEN];
bool binding;
Step step;
const uint8_t *hops;
uint8_t hop;
uint8_t packet_count;
int16_t freq_offset;

uint8_t check_of(const uint8_t *p) {
    uint8_t x = 0x6D;
    for (unsigned i = 1; i < PACKET_LEN; i++) x ^= p[i];
    return x;
}

// Output channel ch (from 1) on 0...800.
uint16_t control(unsigned ch) {
    return (uint16_t)std::clamp(Channels[ch - 1] / 25 + 400, 0, 800);
}

void build_packet() {
    memset(packet, 0, PACKET_LEN);
    packet[1] = 0x76;
    packet[2] = 0x71;
    packet[3] = 0x94;
    packet[4] = (uint8_t)((binding ? FLAG_BIND : 0) | (Channels[4] > 0 ? FLAG_ARMED : 0));
    for (unsigned ch = 6; ch <= 9; ch++)
        if (Channels[ch - 1] > 0) packet[5] |= (uint8_t)(1 << (ch - 6));
    for (unsigned i = 0; i < CONTROLS; i++) {
        uint16_t v = control(i + 1);
        packet[6 + i] = (uint8_t)(v >> 2);
        packet[14] |= (uint8_t)((v & 3) << (2 * i));
    }
    packet[0] = check_of(packet);
}

uint32_t radio_id(uint16_t rxid) {
    uint32_t id = 0;
    for (int shift = 12; shift >= 0; shift -= 4) id = id << 8 | id_bytes[(rxid >> shift) & 0x0F];
    return id;
}

void enter_data(uint32_t id) {
    A7105_WriteID(id);
    hops = data_channels;
    hop = 0;
    packet_count = 0;
    binding = false;
}

// A reply counts only when it came and its check holds.
bool take_reply() {
    if (A7105_ReadReg(REG_MODE) & MODE_BUSY) return false;
    A7105_ReadData(packet, PACKET_LEN);
    return packet[0] == check_of(packet);
}

void read_reply() {
    if (!take_reply()) return;
    if (binding) {
        uint32_t id = radio_id((uint16_t)(packet[1] << 8 | packet[2]));
        Model.fixed_id = id;
        enter_data(id);
        PROTOCOL_SetBindState(0);
        return;
    }
    TELEMETRY_StoreValue(1, packet[3]);
    TELEMETRY_StoreValue(2, packet[10] == 0xFF ? 840 : 600);
}

uint16_t bugs3_cb() {
    if (freq_offset != Model.proto_opts[OPT_TUNE]) {
        freq_offset = Model.proto_opts[OPT_TUNE];
        A7105_AdjustLOBaseFreq(freq_offset);
    }
    switch (step) {
    case SEND:
        build_packet();
        A7105_WriteData(packet, PACKET_LEN, hops[hop]);
        if (++packet_count % 2 == 0) hop = (uint8_t)((hop + 1) % HOPS);
        step = LISTEN;
        return AFTER_SEND;
    case LISTEN:
        A7105_SetTxRxMode(RADIO_RX);
        A7105_Strobe(STROBE_RX);
        step = READ;
        return AFTER_LISTEN;
    default:
        read_reply();
        A7105_SetTxRxMode(RADIO_TX);
        step = SEND;
        return AFTER_READ;
    }
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    FLYSKY_SetupChipFor(PACKET_LEN);
    freq_offset = Model.proto_opts[OPT_TUNE];
    A7105_AdjustLOBaseFreq(freq_offset);
    step = SEND;
    if (bind) {
        A7105_WriteID(BIND_ID);
        hops = bind_channels;
        hop = 0;
        packet_count = 0;
        binding = true;
        PROTOCOL_SetBindState(-1);
    } else {
        enter_data(Model.fixed_id);
    }
    CLOCK_StartTimer(100, bugs3_cb);
}

} // namespace

intptr_t BUGS3_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PCMD_INIT: initialize(false); return 0;
    case PCMD_BIND: initialize(true); return 0;
    case PCMD_DEINIT:
    case PCMD_PROBE: CLOCK_StopTimer(); return A7105_Reset() ? 1 : -1;
    case PCMD_AUTOBIND: return 0;
    case PCMD_MAX_CHANNELS:
    case PCMD_DEFAULT_CHANNELS: return 10;
    case PCMD_CURRENT_ID: return 0;
    case PCMD_GET_OPTIONS: return reinterpret_cast<intptr_t>(bugs3_opts);
    case PCMD_TELEM_STATE: return PROTO_TELEM_ON;
    case PCMD_TELEM_TYPE: return TELEM_FRSKY;
    default: return 0;
    }
}
