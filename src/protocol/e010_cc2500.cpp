// E010 on the CC2500: the XN297 format that the MJXq "E010" and "Phoenix"
// receivers listen to, sent from the CC2500's FIFO. Identity, packets and
// hop channels are those of MJXq in these formats, so a receiver sees the
// same from either module: 20 bind packets (3 ms) on the first hop channel,
// then a 16-byte data packet every 150 us, one hop channel after the other.
// Both formats bind the same receivers the same way.
//
// The CC2500 set up as an XN297 at 1 Mbit/s (26 MHz crystal):
// - data rate (256 + DRATE_M) * 2^DRATE_E / 2^28 * 26 MHz with DRATE_E 15,
//   DRATE_M 59: 999.76 kbit/s. The chip's documented rates stop at
//   500 kBaud; its rate registers express the XN297's rate all the same.
//   GFSK, 165 kHz deviation (DEVIATN 0x65; the XN297 family's is about
//   160 kHz at this rate), the widest receive filter (812 kHz).
// - XN297 channel n (2400 + n MHz) is CHANNR 3n: base 2400.00003 MHz,
//   spacing 333.25 kHz (CHANSPC_E 3, CHANSPC_M 164), so channel n sits
//   0.24 kHz a channel low, 18 kHz at the highest hop (73). One 1 MHz step
//   is beyond the channel spacing's range (405 kHz at most).
// - the packet handler: 4 preamble bytes 0xAA, the 16-bit sync word
//   0x71 0x0F (the XN297 preamble's first two bytes), then a fixed-length
//   packet from the FIFO with the CC2500's own length byte, address check,
//   whitening and CRC off: the XN297 frame from the preamble's last byte
//   0x55 on (address, payload and the XN297 CRC).
// - the synthesizer is calibrated once per hop channel at the start (each
//   takes longer than a packet period) and its calibration restored at
//   every hop.
// A frame takes 240 us on the air (30 bytes at 1 Mbit/s), longer than the
// 150 us period that the MJXq members are sent at: each send begins with
// the idle strobe, so on a real chip a frame still going out when the next
// is due is cut short.
#include <cstring>

#include "mixer/model.h"
#include "platform/clock.h"
#include "protocol/cc2500_common.h"
#include "protocol/chips/cc2500.h"
#include "protocol/chips/xn297.h"
#include "protocol/mjxq_identity.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/options.h"
#include "protocol/protocol.h"

namespace {

// Option 0, the format, changes nothing on the air.
constexpr unsigned OPT_FREQ_FINE = 1;
constexpr uint8_t ADDRESS_LEN = 5, PAYLOAD_LEN = 16, BIND_PACKETS = 20;
constexpr unsigned FRAME_LEN = 1 + ADDRESS_LEN + PAYLOAD_LEN + 2; // 0x55, ..., CRC
constexpr unsigned CC2500_FIFO = 64;
static_assert(FRAME_LEN <= CC2500_FIFO);
constexpr uint16_t PERIOD = 150, FIRST_DELAY = 1000;
constexpr int32_t BIND_MS = 3;
constexpr uint8_t CHANNR_PER_CHANNEL = 3;
constexpr uint8_t REG_FSCTRL0 = 0x0C;

struct State {
    NrfIdentity id;
    Xn297Link link;
    uint8_t cal[NRFFAM_MAX_HOPS][3]; // of each hop channel
    uint8_t packet[PAYLOAD_LEN];
    uint8_t bind_left;
    uint8_t hop;
    TxPower power;
    int16_t fine;
};
State s;

void write_fine() {
    CC2500_WriteReg(REG_FSCTRL0, (uint8_t)s.fine);
}

void chip_setup() {
    // clang-format off
    static constexpr RegValue setup[] = {
        {0x03, 0x07},                             // FIFO thresholds
        {0x04, 0x71}, {0x05, 0x0F},               // sync word
        {0x06, (uint8_t)FRAME_LEN},               // packet length
        {0x07, 0x00}, {0x08, 0x00},               // fixed length; nothing added or checked
        {0x09, 0x00}, {0x0A, 0x00},               // address, channel
        {0x0B, 0x10},                             // intermediate frequency 406 kHz
        {0x0D, 0x5C}, {0x0E, 0x4E}, {0x0F, 0xC5}, // 2400 MHz
        {0x10, 0x0F}, {0x11, 0x3B},               // 812 kHz filter; data rate
        {0x12, 0x12},                             // GFSK, 16-bit sync word
        {0x13, 0x23}, {0x14, 0xA4},               // 4 preamble bytes; channel spacing
        {0x15, 0x65},                             // deviation
        {0x16, 0x07}, {0x17, 0x00},               // clear to send; idle after a packet
        {0x18, 0x08},                             // no calibration of its own
        {0x19, 0x1D}, {0x1A, 0x1C},               // frequency and bit synchronisation
        {0x1B, 0xC7}, {0x1C, 0x00}, {0x1D, 0xB2}, // gain control
        {0x21, 0x56}, {0x22, 0x10},               // front end: power table entry 0
        {0x23, 0xEA}, {0x24, 0x0A}, {0x25, 0x00}, {0x26, 0x11}, // calibration
        {0x2C, 0x88}, {0x2D, 0x31}, {0x2E, 0x0B}, // test settings
    };
    // clang-format on
    CC2500COMMON_SetUp(setup, write_fine);
}

uint8_t channel_register(unsigned hop) {
    return (uint8_t)(s.id.hops[hop] * CHANNR_PER_CHANNEL);
}

void send(unsigned hop) {
    uint8_t frame[CC2500_FIFO];
    unsigned n = XN297_BuildFrame(s.link, true, s.packet, PAYLOAD_LEN, frame, sizeof(frame));
    CC2500COMMON_Tune(channel_register(hop), s.cal[hop]);
    CC2500_WriteData(frame, (uint8_t)n);
}

// The model's power and the frequency trim as they are now.
void follow_model() {
    if (s.power != Model.tx_power) {
        s.power = Model.tx_power;
        CC2500_SetPower((int)s.power);
    }
    if (s.fine != Model.proto_opts[OPT_FREQ_FINE]) {
        s.fine = Model.proto_opts[OPT_FREQ_FINE];
        write_fine();
    }
}

uint16_t e010_cb() {
    follow_model();
    if (s.bind_left) {
        NRFFAM_BindPacket(s.packet, PAYLOAD_LEN, s.id.address, ADDRESS_LEN);
        send(0);
        if (--s.bind_left == 0) PROTOCOL_SetBindState(0);
        return PERIOD;
    }
    NRFFAM_DataPacket(s.packet, PAYLOAD_LEN);
    send(s.hop);
    s.hop = (uint8_t)((s.hop + 1) % s.id.hop_count);
    return PERIOD;
}

// Every start binds.
void initialize(bool) {
    CLOCK_StopTimer();
    s = State{};
    s.power = Model.tx_power;
    s.fine = Model.proto_opts[OPT_FREQ_FINE];
    MJXQID_E010(&s.id);
    s.link = Xn297Link{ADDRESS_LEN, {}, true, true}; // whitened, with the CRC
    memcpy(s.link.addr, s.id.address, ADDRESS_LEN);
    chip_setup();
    for (unsigned k = 0; k < s.id.hop_count; k++)
        CC2500COMMON_Calibrate(channel_register(k), s.cal[k]);
    s.bind_left = BIND_PACKETS;
    PROTOCOL_SetBindState(BIND_MS);
    CLOCK_StartTimer(FIRST_DELAY, e010_cb);
}

} // namespace

intptr_t E010_Cmds(enum ProtoCmds cmd) {
    return CC2500COMMON_SendOnlyCmds(cmd, initialize, {true, 8, e010_opts});
}
