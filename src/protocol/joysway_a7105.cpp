// Joysway on the A7105: one-way, 16-byte packets of four channels every
// 6 ms; it binds at every start, two packets with the bind id every 254.
#include <algorithm>

#include "mixer/mixer.h"
#include "platform/clock.h"
#include "platform/crc.h"
#include "protocol/chips/a7105.h"
#include "protocol/flysky_a7105.h"
#include "protocol/options.h"
#include "protocol/protocol.h"

namespace {

constexpr unsigned OPT_TUNE = 0;
constexpr unsigned PACKET_LEN = 16, CHANNELS = 4, CYCLE = 254, HOPS = 21;
constexpr uint8_t FIRST_CHANNEL = 10, BIND_CHANNEL = 48, HOP_BASE = 48;
// Where each channel's byte sits in the packet; build_packet fills the neighbours 8, 9, 12 and 13
// with 100.
constexpr uint8_t channel_bytes[CHANNELS] = {6, 7, 10, 11};

uint32_t id;
uint8_t packet[PACKET_LEN];
uint8_t counter; // packets since the cycle restarted
uint8_t hop;
int16_t freq_offset;

// The centre gives 102, -10000 gives 0 and 10000 gives 204. Larger values go on up to 255, reached
// at 15000. A channel the model lacks sends 100.
uint8_t channel_byte(unsigned ch) {
    if (ch >= PROTOCOL_ModelChannels()) return 100;
    int32_t v = Channels[ch] * 102 / 10000 + 102;
    return (uint8_t)std::clamp(v, 0, 255);
}

void build_packet(bool first) {
    packet[0] = first ? 0xDD : 0xFF;
    for (unsigned i = 0; i < 4; i++) packet[1 + i] = (uint8_t)(id >> (24 - 8 * i));
    packet[5] = 0;
    for (unsigned at : {8u, 9u, 12u, 13u}) packet[at] = 100;
    for (unsigned ch = 0; ch < CHANNELS; ch++) packet[channel_bytes[ch]] = channel_byte(ch);
    packet[14] = first ? 0x30 : 0xAA;
    uint8_t sum = 0;
    for (unsigned i = 0; i < PACKET_LEN - 1; i++) sum = (uint8_t)(sum + packet[i]);
    packet[15] = sum;
}

// Call it once per packet, as it moves hop on. Even counts from 2 to 252 make 126 hops, six rounds
// of the 21 channels (48 to 68), so hop is back at 0 when the cycle restarts.
uint8_t next_channel() {
    if (counter == 0) return FIRST_CHANNEL;
    if (counter % 2) return BIND_CHANNEL;
    uint8_t c = (uint8_t)(HOP_BASE + hop);
    hop = (uint8_t)((hop + 1) % HOPS);
    return c;
}

uint16_t joysway_cb() {
    // Retunes only when the option has changed, so the user can adjust it while packets are going
    // out.
    if (freq_offset != Model.proto_opts[OPT_TUNE]) {
        freq_offset = Model.proto_opts[OPT_TUNE];
        A7105_AdjustLOBaseFreq(freq_offset);
    }
    // The chip keeps the id it was last given: packets 0 and 1 go out under FLYSKY_CHIP_ID, the
    // rest of the cycle under id. The write has to come before the packet's data.
    if (counter == 0)
        A7105_WriteID(FLYSKY_CHIP_ID);
    else if (counter == 2)
        A7105_WriteID(id);
    build_packet(counter == 0);
    A7105_WriteData(packet, PACKET_LEN, next_channel());
    counter = (uint8_t)((counter + 1) % CYCLE);
    return 6000;
}

void initialize() {
    CLOCK_StopTimer();
    FLYSKY_SetupChipFor(PACKET_LEN);
    freq_offset = Model.proto_opts[OPT_TUNE];
    A7105_AdjustLOBaseFreq(freq_offset);
    uint32_t s = PROTOCOL_ID_SEED;
    // Without a fixed id the result depends on PROTOCOL_ID_SEED alone.
    if (Model.fixed_id)
        for (unsigned i = 0; i < 4; i++) rand32_r(&s, (uint8_t)(Model.fixed_id >> (8 * i)));
    for (unsigned i = 0; i < 4; i++) rand32_r(&s, 0);
    // The shift empties the top byte, so it is exactly 0xF8: 0x12345678 gives 0xF8123456.
    id = (s >> 8) | 0xF8000000;
    counter = 0;
    hop = 0;
    CLOCK_StartTimer(2400, joysway_cb);
}

} // namespace

intptr_t JOYSWAY_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PCMD_INIT:
    case PCMD_BIND: initialize(); return 0;
    case PCMD_DEINIT:
    case PCMD_PROBE: CLOCK_StopTimer(); return A7105_Reset() ? 1 : -1;
    case PCMD_AUTOBIND: return 1;
    case PCMD_MAX_CHANNELS:
    case PCMD_DEFAULT_CHANNELS: return CHANNELS;
    case PCMD_CURRENT_ID: return Model.fixed_id;
    case PCMD_GET_OPTIONS: return reinterpret_cast<intptr_t>(joysway_opts);
    case PCMD_TELEM_STATE: return PROTO_TELEM_UNSUPPORTED;
    default: return 0;
    }
}
