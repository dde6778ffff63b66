// SymaX on the nRF24L01: five bind packets on a fixed bind address, then a
// data packet every 4 ms, two on each channel of a four-channel list (the
// X5C receivers: their own packets, bind address and fifteen channels).
#include <cstring>
#include <span>

#include "mixer/mixer.h"
#include "platform/clock.h"
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/options.h"
#include "protocol/protocol.h"

namespace {

constexpr unsigned OPT_X5C = 0;
constexpr unsigned MAX_PACKET = 16, STANDARD_PACKET = 10, X5C_PACKET = 16, ADDRESS_LEN = 5;
constexpr unsigned BIND_PACKETS = 5, CHANNELS = 9, DEFAULT_CHANNELS = 6;
constexpr uint16_t PERIOD = 4000, FIRST_DELAY = 500;
constexpr uint8_t REG_CONFIG = 0x00, REG_RF_CH = 0x05, REG_STATUS = 0x07, REG_TX_ADDR = 0x10;
constexpr uint8_t AIL = 0, ELE = 1, THR = 2, RUD = 3;

constexpr uint8_t standard_bind_address[ADDRESS_LEN] = {0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
constexpr uint8_t x5c_bind_address[ADDRESS_LEN] = {0x6D, 0x6A, 0x73, 0x73, 0x73};
constexpr uint8_t first_payload[15] = {0xF9, 0x96, 0x82, 0x1B, 0x20, 0x08, 0x08, 0xF2,
                                       0x7D, 0xEF, 0xFF, 0x00, 0x00, 0x00, 0x00};
constexpr uint8_t standard_bind_channels[] = {0x4B, 0x30, 0x40, 0x20};
constexpr uint8_t x5c_bind_channels[] = {0x27, 0x1B, 0x39, 0x28, 0x24, 0x22, 0x2E, 0x36,
                                         0x19, 0x21, 0x29, 0x14, 0x1E, 0x12, 0x2D, 0x18};
constexpr uint8_t x5c_data_channels[] = {0x1D, 0x2F, 0x26, 0x3D, 0x15, 0x2B, 0x25, 0x24,
                                         0x27, 0x2C, 0x1C, 0x3E, 0x39, 0x2D, 0x22};

enum Phase : uint8_t { PHASE_START, PHASE_BIND_FIRST, PHASE_BIND, PHASE_DATA };

// Read from the options once per start, in initialize(); packet length, bit rate, addresses and
// channel lists all hang on it, so it must not change while the timer runs.
bool x5c;
uint8_t address[ADDRESS_LEN];
uint8_t standard_data_channels[4];
std::span<const uint8_t> channel_list;
uint8_t list_position;
uint8_t packet_count;
uint8_t bind_left;
uint8_t packet_len;
uint8_t flags;
uint8_t packet[MAX_PACKET];
Phase phase;
TxPower tx_power;

void derive_identity() {
    uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
    for (uint8_t k = 0; k < 4; k++) address[k] = NRFFAM_TakeByte(&s, k);
    address[4] = 0xA2;
}

// Four data channels from the low five bits of address[0], so the address must be derived first.
// With a = 3 the set is 13, 29, 45, 61.
void derive_data_channels() {
    uint8_t a = address[0] & 0x1F, r = address[0] & 0x07;
    uint8_t *c = standard_data_channels;
    auto set = [c](uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) {
        c[0] = c0, c[1] = c1, c[2] = c2, c[3] = c3;
    };
    if (a < 16) {
        // 6 borrows the set of 7, giving 17, 33, 49 and 65 in place of 16, 32, 48 and 64.
        uint8_t base = a == 6 ? 7 : a;
        set((uint8_t)(base + 10), (uint8_t)(base + 26), (uint8_t)(base + 42), (uint8_t)(base + 58));
    } else if (a < 24) {
        uint8_t up = a == 22;
        set((uint8_t)(r + 42 + up), (uint8_t)(r + 10 + up), (uint8_t)(r + 66), (uint8_t)(r + 34));
    } else if (a < 30) {
        set((uint8_t)(r + 26), (uint8_t)(r + 58), (uint8_t)(r + 18), (uint8_t)(r + 50));
    } else if (a == 30) {
        set(0x21, 0x41, 0x18, 0x38);
    } else {
        set(0x21, 0x41, 0x19, 0x39);
    }
}

// |v| in bits 0-6, 0x80 when negative, v on a scale of 127.
uint8_t convert_channel(unsigned ch) {
    // Sign and magnitude, not two's complement: -5000 scales to -63 and becomes 0xBF. The
    // magnitude has to stay within 127, or it would run into the sign bit.
    int32_t v = NRFFAM_Channel(ch) * 127 / 10000;
    return v < 0 ? (uint8_t)(0x80 | -v) : (uint8_t)v;
}

// Turns sign and magnitude into one rising byte: -127 gives 0, -1 gives 126, 0 gives 128 and 127
// gives 255. A negative byte is inverted, which clears its sign bit and counts the magnitude down
// from 127.
uint8_t throttle_byte() {
    uint8_t b = convert_channel(THR);
    return b & 0x80 ? (uint8_t)~b : (uint8_t)(b - 128);
}

void read_flags() {
    flags = 0;
    constexpr uint8_t bits[4] = {0x01, 0x04, 0x02, 0x08}; // channels 5, 6, 7, 8
    for (unsigned i = 0; i < 4; i++)
        if (NRFFAM_Switch(4 + i)) flags |= bits[i];
}

uint8_t checksum() {
    uint8_t sum = 0, x = 0;
    for (unsigned i = 0; i + 1 < packet_len; i++) sum = (uint8_t)(sum + packet[i]), x ^= packet[i];
    return x5c ? sum : (uint8_t)(x + 0x55);
}

// The X5C trim of a control byte.
uint8_t trim(uint8_t b) {
    // A negative byte gives 64 to 95, growing with its magnitude, since its sign bit shifted down
    // adds 32; the other branch gives 63 for 0 down to 32 for 127.
    if (b & 0x80) return (uint8_t)((b >> 2) + 32);
    return (uint8_t)(((127 - (int8_t)b) >> 2) + 32);
}

// Shifting a control byte right by 2 leaves its sign and five top magnitude bits in bits 0-5, so
// bits 6 and 7 are free for the flags. An aileron byte of 0xFF with flag 0x08 gives 0xBF. Byte 9
// is left to the checksum.
void build_standard_data(uint8_t thr, uint8_t ele, uint8_t rud, uint8_t ail) {
    packet[0] = thr, packet[1] = ele, packet[2] = rud, packet[3] = ail;
    packet[4] = (uint8_t)((flags & 0x02 ? 0x80 : 0) | (flags & 0x04 ? 0x40 : 0));
    packet[5] = (uint8_t)((ele >> 2) | 0xC0);
    packet[6] = (uint8_t)((flags & 0x01 ? 0x40 : 0) | (rud >> 2));
    packet[7] = (uint8_t)((ail >> 2) | (flags & 0x08 ? 0x80 : 0));
    packet[8] = 0;
}

void build_x5c_data(uint8_t thr, uint8_t ele, uint8_t rud, uint8_t ail) {
    memset(packet, 0, sizeof(packet));
    packet[0] = thr, packet[1] = rud, packet[2] = ele ^ 0x80, packet[3] = ail;
    packet[4] = trim(rud);
    // Runs the other way from trim(): 32 at full negative, 63 just below zero, 64 at zero and 95
    // at full positive.
    packet[5] = ele & 0x80 ? (uint8_t)(((ele >> 2) ^ 0x3F) + 32) : (uint8_t)((ele >> 2) | 0x40);
    packet[6] = trim(ail);
    packet[7] = 0xAE, packet[8] = 0xA9;
    // Flag 0x01 stays in bit 0, 0x04 moves to bit 3 and 0x02 to bit 4, while the masks cut off
    // 0x08; with all flags set the byte is 0x1D.
    packet[14] = (uint8_t)((flags & 0x01) | 0x04 | (((flags >> 2) << 3) & 0x0F) |
                           (((flags >> 1) << 4) & 0x1F));
}

void build_packet(bool bind) {
    if (bind && x5c) {
        memset(packet, 0, sizeof(packet));
        // The last byte is the sum already worked out: 0xAE + 0xA9 + 0xC0 is 0x217, of which 0x17
        // remains. Hence the early return past checksum().
        packet[7] = 0xAE, packet[8] = 0xA9, packet[14] = 0xC0, packet[15] = 0x17;
        return;
    }
    if (bind) {
        for (unsigned i = 0; i < ADDRESS_LEN; i++) packet[i] = address[ADDRESS_LEN - 1 - i];
        packet[5] = packet[6] = packet[7] = 0xAA;
        packet[8] = 0;
    } else {
        read_flags();
        uint8_t thr = throttle_byte(), ele = convert_channel(ELE), rud = convert_channel(RUD),
                ail = convert_channel(AIL);
        if (x5c)
            build_x5c_data(thr, ele, rud, ail);
        else
            build_standard_data(thr, ele, rud, ail);
    }
    packet[packet_len - 1] = checksum();
}

void send_packet(bool bind) {
    build_packet(bind);
    NRF24L01_WriteReg(REG_STATUS, 0x70);
    NRF24L01_WriteReg(REG_CONFIG, 0x2E);
    NRF24L01_WriteReg(REG_RF_CH, channel_list[list_position]);
    NRF24L01_FlushTx();
    NRF24L01_WritePayload(packet, packet_len);
    // The count is tested before it grows, so the list moves on after each second packet: the five
    // bind packets use entries 0, 0, 1, 1 and 2. Wrapping from 255 to 0 keeps the parity.
    if (packet_count++ & 1) list_position = (uint8_t)((list_position + 1) % channel_list.size());
    NRFFAM_FollowPower(&tx_power);
}

// Resetting the count matters as much as the position: after five bind packets it is odd, and the
// first data channel would get one packet instead of two.
void set_list(std::span<const uint8_t> list) {
    channel_list = list;
    list_position = 0;
    packet_count = 0;
}

// Needs x5c and tx_power set beforehand, and sets packet_len to suit. The transmit address is the
// bind address at this point; symax_cb() replaces it for standard receivers.
void chip_setup() {
    NRF24L01_Initialize();
    NRF24L01_SetTxRxMode(RADIO_TX);
    NRF24L01_ReadReg(REG_STATUS);
    NRF24L01_WriteReg(0x00, 0x0C);
    NRF24L01_WriteReg(0x01, 0x00);
    NRF24L01_WriteReg(0x02, 0x3F);
    NRF24L01_WriteReg(0x03, 0x03);
    NRF24L01_WriteReg(0x04, 0xFF);
    NRF24L01_WriteReg(0x05, 8);
    NRF24L01_SetBitrate(x5c ? NRF24L01_BR_1M : NRF24L01_BR_250K);
    packet_len = x5c ? X5C_PACKET : STANDARD_PACKET;
    NRF24L01_SetPower((uint8_t)tx_power);
    NRF24L01_WriteReg(0x07, 0x70);
    NRF24L01_WriteReg(0x08, 0);
    NRF24L01_WriteReg(0x09, 0);
    for (uint8_t reg = 0x0C; reg <= 0x0F; reg++)
        NRF24L01_WriteReg(reg, (uint8_t)(0xC3 + reg - 0x0C));
    for (uint8_t reg = 0x11; reg <= 0x16; reg++) NRF24L01_WriteReg(reg, 10);
    NRF24L01_WriteReg(0x17, 0);
    NRF24L01_WriteRegisterMulti(REG_TX_ADDR, x5c ? x5c_bind_address : standard_bind_address,
                                ADDRESS_LEN);
    NRF24L01_GetStatus();
    NRF24L01_FlushTx();
    NRF24L01_GetStatus();
    NRF24L01_WriteReg(0x07, 0x0E);
    NRF24L01_ReadReg(0x00);
    NRF24L01_WriteReg(0x00, 0x0C);
    NRF24L01_WriteReg(0x00, 0x0E);
}

// One step per call, returning the microseconds to the next: the start packet, five bind packets,
// one silent period for the switch, then data without end.
uint16_t symax_cb() {
    switch (phase) {
    case PHASE_START:
        NRF24L01_FlushTx();
        NRF24L01_WriteReg(REG_RF_CH, 8);
        NRF24L01_WritePayload(first_payload, sizeof(first_payload));
        // The X5C keeps its bind address for data, so it needs no identity.
        if (!x5c) derive_identity();
        set_list(x5c ? std::span<const uint8_t>(x5c_bind_channels) : standard_bind_channels);
        phase = PHASE_BIND_FIRST;
        return 1;
    case PHASE_BIND_FIRST:
        bind_left = BIND_PACKETS - 1;
        phase = PHASE_BIND;
        send_packet(true);
        break;
    case PHASE_BIND:
        if (bind_left) {
            send_packet(true);
            bind_left--;
            break;
        }
        if (x5c) {
            set_list(x5c_data_channels);
        } else {
            // Only now may the transmit address change: the bind packets had to go out on the bind
            // address.
            derive_data_channels();
            NRF24L01_WriteRegisterMulti(REG_TX_ADDR, address, ADDRESS_LEN);
            set_list(standard_data_channels);
        }
        phase = PHASE_DATA;
        PROTOCOL_SetBindState(0);
        break;
    case PHASE_DATA: send_packet(false); break;
    }
    return PERIOD;
}

void initialize() {
    // Stopped first so that symax_cb() cannot run against a half-configured chip.
    CLOCK_StopTimer();
    tx_power = Model.tx_power;
    x5c = Model.proto_opts[OPT_X5C] != 0;
    packet_count = 0;
    flags = 0;
    chip_setup();
    phase = PHASE_START;
    PROTOCOL_SetBindState(17);
    CLOCK_StartTimer(FIRST_DELAY, symax_cb);
}

} // namespace

intptr_t SYMAX_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PCMD_INIT:
    case PCMD_BIND: initialize(); return 0;
    case PCMD_DEINIT:
    case PCMD_PROBE: CLOCK_StopTimer(); return NRF24L01_Reset() ? 1 : -1;
    case PCMD_AUTOBIND: return 1;
    case PCMD_MAX_CHANNELS: return CHANNELS;
    case PCMD_DEFAULT_CHANNELS: return DEFAULT_CHANNELS;
    case PCMD_CURRENT_ID: return Model.fixed_id;
    case PCMD_GET_OPTIONS: return reinterpret_cast<intptr_t>(symax_opts);
    case PCMD_TELEM_STATE: return PROTO_TELEM_UNSUPPORTED;
    default: return 0;
    }
}
