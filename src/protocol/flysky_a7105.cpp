// Flysky on the A7105: one-way, 21-byte packets of eight channels on 16
// hop channels, with the byte changes of the WLToys receivers.
#include "protocol/flysky_a7105.h"

#include <array>
#include <cstring>

#include "config/tx.h"
#include "mixer/mixer.h"
#include "platform/clock.h"
#include "platform/crc.h"
#include "protocol/chips/a7105.h"
#include "protocol/options.h"
#include "protocol/protocol.h"

namespace {

// Turns the mixer's channels into packets from a timer callback: flysky_cb builds one packet,
// hands it to the chip and returns the time until its next call. initialize prepares what the
// callback relies on, in order: the chip, the id, the hop table drawn from that id, then the
// counters. While counter is above zero, packets go out on the bind channel; after that they walk
// the hop table. The extension option changes packet bytes last, on top of the channel values.
enum { EXT_OFF, EXT_V9X9, EXT_V6X6, EXT_V912, EXT_CX20 }; // option 0
constexpr unsigned OPT_EXT = 0, OPT_TUNE = 1;
constexpr unsigned PACKET_LEN = 21, SLOTS = 8, HOPS = 16;
constexpr uint16_t PERIOD = 1510, CX20_PERIOD = 3984;
constexpr uint8_t BIND_CHANNEL = 1, BIND_PACKETS = 3;
constexpr uint32_t ID_RANGE = 999999;

constexpr uint8_t REG_FIFO_END = 0x03, REG_VCO_CURRENT = 0x25, REG_CAL_VCO_STATUS = 0x25,
                  REG_CAL_IF_STATUS = 0x22, REG_CHANNEL = 0x0F;
constexpr uint8_t STROBE_STANDBY = 0xA0;

// Entry 0x03 is 0x14, one less than PACKET_LEN, so the two must change together.
constexpr std::array<uint8_t, 0x33> flysky_regs = {
    0xFF, 0x42, 0x00, 0x14, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x21,
    0x05, 0x00, 0x50, 0x9E, 0x4B, 0x00, 0x02, 0x16, 0x2B, 0x12, 0x00, 0x62, 0x80,
    0x80, 0x00, 0x0A, 0x32, 0xC3, 0x0F, 0x13, 0xC3, 0x00, 0xFF, 0x00, 0x00, 0x3B,
    0x00, 0x17, 0x47, 0x80, 0x03, 0x01, 0x45, 0x18, 0x00, 0x01, 0x0F, 0xFF,
};
// Two channel digits a byte; the id picks the row.
constexpr uint8_t tx_channels[8][4] = {
    {0x12, 0x34, 0x56, 0x78}, {0x18, 0x27, 0x36, 0x45}, {0x41, 0x82, 0x36, 0x57},
    {0x84, 0x13, 0x65, 0x72}, {0x87, 0x64, 0x15, 0x32}, {0x76, 0x84, 0x13, 0x52},
    {0x71, 0x62, 0x84, 0x35}, {0x71, 0x86, 0x43, 0x52},
};

uint32_t id;
uint8_t packet[PACKET_LEN];
uint8_t counter;
uint16_t packet_period;
uint8_t hopping_frequency[HOPS];
// Runs freely from 0 to 255 and is masked to a table index for sending; as 256 is a multiple of
// 16, the wrap to 0 keeps the hop order.
uint8_t hopping_frequency_no;
TxPower tx_power;
int16_t freq_offset;
uint8_t v912_seq;

int extension() {
    return Model.proto_opts[OPT_EXT];
}
bool positive(unsigned ch) {
    return Channels[ch - 1] > 0;
}
// Only adds bits, so the byte must have been written afresh for this packet, as build_packet does
// before it applies an extension.
void set_if(bool on, unsigned byte, uint8_t bits) {
    if (on) packet[byte] |= bits;
}

// Bytes 10 and 12 are the high bytes of the third and fourth channels. A value near 2000 fills
// only the low three bits there, which leaves the upper ones for switches.
void apply_v9x9() {
    set_if(positive(5), 12, 0x20);
    set_if(positive(6), 10, 0x40);
    set_if(positive(7), 10, 0x80);
    set_if(positive(8), 12, 0x10);
}

// Keeps the first four channels and overwrites bytes 13 to 20, the last four slots. Channels 9 to
// 12 count only if the model has them.
void apply_v6x6() {
    unsigned channels = Model.num_channels;
    packet[13] = 0x03;
    packet[14] = 0x00;
    set_if(positive(5), 14, 0x40);
    set_if(positive(6), 14, 0x80);
    set_if(positive(7), 14, 0x10);
    set_if(positive(8), 14, 0x01);
    if (channels > 8 && positive(9)) {
        packet[13] |= 0x80;
        packet[14] |= 0x20;
    }
    set_if(channels > 9 && positive(10), 14, 0x08);
    set_if(channels > 10 && positive(11), 14, 0x04);
    set_if(channels > 11 && positive(12), 14, 0x02);
    static constexpr uint8_t tail[6] = {0x10, 0x10, 0xAA, 0xAA, 0x60, 0x02};
    memcpy(packet + 15, tail, sizeof(tail));
}

// Byte 17 follows a ten-packet cycle: 0x14, 0x31, 0x40, then 0x49 seven times. Bind packets
// advance it too, so after a bind the data starts at step 3.
void apply_v912() {
    static constexpr uint8_t seq_byte[3] = {0x14, 0x31, 0x40};
    packet[12] |= 0x20;
    packet[13] = 0x00;
    packet[14] = (uint8_t)((positive(5) ? 0x80 : 0) | (positive(6) ? 0x40 : 0));
    packet[15] = 0x27;
    packet[16] = 0x03;
    packet[17] = v912_seq < 3 ? seq_byte[v912_seq] : 0x49;
    packet[18] = v912_seq == 0 ? 2 : 0;
    packet[19] = packet[20] = 0;
    v912_seq = (uint8_t)((v912_seq + 1) % 10);
}

void build_packet(bool bind) {
    packet[0] = bind ? 0xAA : 0x55;
    for (unsigned i = 0; i < 4; i++) packet[1 + i] = (uint8_t)(id >> (8 * i));
    // Receivers expect the slot just past the model's channels filled too.
    unsigned channels = Model.num_channels;
    for (unsigned i = 0; i < SLOTS; i++) {
        int32_t value = 0;
        if (i <= channels) {
            // Scales 10000 to 1994, 0 to 1497 and -10000 to 1000.
            value = Channels[i] * 497 / 10000 + 1497;
            if (value < 0) value = 0;
            if (i == 2 && extension() == EXT_CX20) value = 3000 - value;
        }
        packet[5 + 2 * i] = (uint8_t)value;
        packet[6 + 2 * i] = (uint8_t)(value >> 8);
    }
    switch (extension()) {
    case EXT_V9X9: apply_v9x9(); break;
    case EXT_V6X6: apply_v6x6(); break;
    case EXT_V912: apply_v912(); break;
    case EXT_CX20:
        packet[19] = 0;
        packet[20] = (uint8_t)(hopping_frequency_no * 16 + 10);
        break;
    default: break;
    }
}

void apply_power_and_tune() {
    if (tx_power != Model.tx_power) {
        tx_power = Model.tx_power;
        A7105_SetPower((int)tx_power);
    }
    if (freq_offset != Model.proto_opts[OPT_TUNE]) {
        freq_offset = Model.proto_opts[OPT_TUNE];
        A7105_AdjustLOBaseFreq(freq_offset);
    }
}

uint16_t flysky_cb() {
    if (counter) {
        build_packet(true);
        A7105_WriteData(packet, PACKET_LEN, BIND_CHANNEL);
        if (--counter == 0) PROTOCOL_SetBindState(0);
    } else {
        build_packet(false);
        A7105_WriteData(packet, PACKET_LEN, hopping_frequency[hopping_frequency_no & 0x0F]);
        apply_power_and_tune();
    }
    hopping_frequency_no++;
    return packet_period;
}

uint32_t derive_id() {
    uint32_t value = Model.fixed_id;
    if (!value)
        value = (Crc(&Model, sizeof(Model)) + Crc(&Transmitter, sizeof(Transmitter))) % ID_RANGE;
    // Brings the second hex digit down to 9 or less (0xF3 becomes 0x83). make_hop_channels
    // subtracts that digit from channels as low as 10, so a larger one could take the result below
    // zero. Fixed ids are changed as well.
    if ((value & 0xF0) >= 0xA0) value -= 0x70;
    return value;
}

// The id's lowest bit picks the direction, the next three the row, the next four a shift down.
// Each digit gives two channels: ten times itself, and 80 more. Id 0x12 takes row 1 with shift 1,
// whose first byte 0x18 gives 9, 89, 79 and 159.
void make_hop_channels() {
    const uint8_t *row = tx_channels[(id >> 1) & 7];
    unsigned shift = (id >> 4) & 0x0F;
    for (unsigned i = 0; i < HOPS; i++) {
        uint8_t digits = row[i / 4];
        int e = 10 * ((i & 2) ? digits & 0x0F : digits >> 4) + ((i & 1) ? 80 : 0);
        if (extension() == EXT_CX20) {
            if (e == 10)
                e = 65;
            else if (e == 160)
                e = shift <= 3 ? 55 : shift <= 8 ? 45 : 41;
        }
        hopping_frequency[(id & 1) ? HOPS - 1 - i : i] = (uint8_t)(e - (int)shift);
    }
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    bool cx20 = extension() == EXT_CX20;
    packet_period = cx20 ? CX20_PERIOD : PERIOD;
    std::array<uint8_t, flysky_regs.size()> regs = flysky_regs;
    if (cx20) {
        regs[0x0E] = 0x01;
        regs[0x1F] = 0x1F;
        regs[0x20] = 0x1E;
    }
    FLYSKY_SetupChip(regs, false, 0x08);
    id = derive_id();
    make_hop_channels();
    tx_power = Model.tx_power;
    freq_offset = Model.proto_opts[OPT_TUNE];
    A7105_SetPower((int)tx_power);
    A7105_AdjustLOBaseFreq(freq_offset);
    hopping_frequency_no = 0;
    v912_seq = 0;
    // Without a fixed id, the id is a checksum over the model and transmitter settings and can
    // change with them, so such a model binds at each start.
    if (bind || !Model.fixed_id) {
        counter = BIND_PACKETS;
        PROTOCOL_SetBindState(packet_period * 160 / 64);
    } else {
        counter = 0;
    }
    CLOCK_StartTimer(2400, flysky_cb);
}

// The last two calibrations run at channels 0x00 and 0xA0; 160 is also the highest channel
// make_hop_channels can produce. The first failure ends the attempt.
bool calibrate() {
    if (!A7105_Calibrate(0x01, REG_CAL_IF_STATUS, 0x10)) return false;
    A7105_WriteReg(0x24, 0x13);
    A7105_WriteReg(0x26, 0x3B);
    A7105_WriteReg(REG_CHANNEL, 0x00);
    if (!A7105_Calibrate(0x02, REG_CAL_VCO_STATUS, 0x08)) return false;
    A7105_WriteReg(REG_CHANNEL, 0xA0);
    return A7105_Calibrate(0x02, REG_CAL_VCO_STATUS, 0x08);
}

bool setup_once(std::span<const uint8_t> regs, bool tx_at_standby, uint8_t vco_current) {
    A7105_WriteID(FLYSKY_CHIP_ID);
    for (size_t r = 0; r < regs.size(); r++)
        if (regs[r] != 0xFF) A7105_WriteReg((uint8_t)r, regs[r]);
    A7105_Strobe(STROBE_STANDBY);
    if (tx_at_standby) A7105_SetTxRxMode(RADIO_TX);
    if (!calibrate()) return false;
    A7105_WriteReg(REG_VCO_CURRENT, vco_current);
    A7105_SetTxRxMode(RADIO_TX);
    A7105_SetPower((int)Model.tx_power);
    return true;
}

} // namespace

// Returns only once calibration has succeeded, with no limit on attempts; the watchdog is reset in
// each pass so that a long wait doesn't trip it.
void FLYSKY_SetupChip(std::span<const uint8_t> regs, bool tx_at_standby, uint8_t vco_current) {
    do {
        A7105_Reset();
        CLOCK_ResetWatchdog();
    } while (!setup_once(regs, tx_at_standby, vco_current));
}

void FLYSKY_SetupChipFor(uint8_t packet_len) {
    std::array<uint8_t, flysky_regs.size()> regs = flysky_regs;
    // packet_len must be at least 1: 0 would give 0xFF, which setup_once skips.
    regs[REG_FIFO_END] = (uint8_t)(packet_len - 1);
    FLYSKY_SetupChip(regs, false, 0x08);
}

intptr_t FLYSKY_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PCMD_INIT: initialize(false); return 0;
    case PCMD_BIND: initialize(true); return 0;
    case PCMD_DEINIT:
    // The timer stops first so that the callback can't use the chip during the reset.
    case PCMD_PROBE: CLOCK_StopTimer(); return A7105_Reset() ? 1 : -1;
    case PCMD_AUTOBIND: return Model.fixed_id == 0;
    case PCMD_MAX_CHANNELS: return 12;
    case PCMD_DEFAULT_CHANNELS: return 8;
    case PCMD_CURRENT_ID: return id;
    case PCMD_GET_OPTIONS: return reinterpret_cast<intptr_t>(flysky_opts);
    case PCMD_TELEM_STATE: return PROTO_TELEM_UNSUPPORTED;
    default: return 0;
    }
}
