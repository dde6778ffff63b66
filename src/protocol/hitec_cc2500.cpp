// Hitec (OPTIMA, MINIMA) on the CC2500: nine channels in each of four
// packets a 22.5 ms frame on 21 calibrated hop channels, then a receive
// window for the receiver's telemetry; binding walks the receiver through
// its bind phases.
#include <cstring>

#include "mixer/mixer.h"
#include "platform/clock.h"
#include "platform/radio.h"
#include "protocol/cc2500_common.h"
#include "protocol/chips/cc2500.h"
#include "protocol/options.h"
#include "protocol/protocol.h"
#include "protocol/txid.h"
#include "services/telemetry.h"

namespace {

// Runs a timer-driven loop over one shared state: each call of `hitec_cb` does one step and
// returns the microseconds until the next. All channels in use are calibrated first; then a frame
// tunes to one, sends the same packet four times, listens, reads what arrived and moves to the
// next channel. While binding, fixed bind channels replace the hops, and valid answers advance the
// phase sent next. The end of binding leads back to calibration, because the saved values belong
// to the bind channels. `initialize` has to fill the state before the timer starts.
enum { OPT_FORMAT, OPT_FREQ_FINE };
enum { FORMAT_OPTIMA, FORMAT_MINIMA };
constexpr unsigned HOPS = 21, BIND_HOPS = 14, CHANNELS = 9, RX_BUFFER = 64;
constexpr unsigned DATA_LEN = 24, BIND_LEN = 22, TELEM_LEN = 15, ANSWER_LEN = 13;
constexpr uint8_t PHASE_FIRST = 0x72, PHASE_LAST = 0x7B;
constexpr unsigned FRAMES_AFTER_LAST_PHASE = 164, BIND_FRAMES = 444;
constexpr uint8_t SIDLE = 0x36, SRX = 0x34, SFRX = 0x3A, SCAL = 0x33, RXBYTES = 0x3B,
                  READ_BURST = 0xC0;

// The order matters: `hitec_cb` adds one after each sent packet, so LISTEN has to follow SEND_LAST
// directly. The four send steps have no case of their own and fall to the default.
enum Step : uint8_t { CALIBRATE, TUNE, SEND_FIRST, SEND_LAST = SEND_FIRST + 3, LISTEN, READ };

struct State {
    uint8_t packet[DATA_LEN];
    uint8_t address[5];
    uint8_t hops[HOPS], cal[HOPS];
    uint8_t hop; // the current channel, of the hops or the bind channels
    uint8_t step, calibrated;
    bool binding;
    uint8_t phase;
    unsigned bind_frames, frames_to_end; // frames_to_end 0: not counting
    int16_t fine;
};
State s;

int16_t opt(unsigned i) {
    return Model.proto_opts[i];
}

unsigned channel_count() {
    return s.binding ? BIND_HOPS : HOPS;
}
uint8_t channel_of(unsigned i) {
    return s.binding ? (uint8_t)(i * 10) : s.hops[i];
}

// Fills the table with 21 different even channels from 0 to 140. One band gives at most eight, and
// three bands leave room for 24, so the search can finish. Even numbers matter because the bind
// packet sends them halved: 92 goes out as 46 with nothing lost.
void make_hops(uint32_t id) {
    uint32_t v = id;
    unsigned n = 0, per_band[3] = {};
    while (n < HOPS) {
        v = v * 1664525u + 1013904223u;
        uint8_t c = (uint8_t)(((v >> 8) % 141) & 0xFE);
        unsigned band = c <= 46 ? 0 : c <= 92 ? 1 : 2;
        // Only the first n entries are searched, so zeros in the unfilled part do not rule out
        // channel 0.
        if (per_band[band] >= 8 || memchr(s.hops, c, n)) continue;
        per_band[band]++;
        s.hops[n++] = c;
    }
}

// Needs `s.fine` set beforehand, as it is written to the chip here.
void chip_init() {
    static constexpr RegValue setup[] = {
        {0x02, 0x06}, {0x00, 0x06}, {0x17, 0x0C}, {0x18, 0x18}, {0x06, 0x1E}, {0x07, 0x04},
        {0x08, 0x05}, {0x0B, 0x07}, {0x0D, 0x5C}, {0x0E, 0x4E}, {0x0F, 0xC4}, {0x10, 0x8D},
        {0x11, 0x3B}, {0x12, 0x13}, {0x13, 0x23}, {0x14, 0xF8}, {0x15, 0x47}, {0x19, 0x1D},
        {0x1A, 0x1C}, {0x1B, 0xC7}, {0x1C, 0x09}, {0x1D, 0xB2}, {0x21, 0x56}, {0x22, 0x10},
        {0x23, 0xEA}, {0x24, 0x0A}, {0x25, 0x00}, {0x26, 0x11}, {0x29, 0x59}, {0x2C, 0x88},
        {0x2D, 0x31}, {0x2E, 0x0B}, {0x03, 0x07}, {0x09, 0x00},
    };
    CC2500_Reset();
    CC2500COMMON_WriteRegisters(setup);
    CC2500_WriteReg(0x0C, (uint8_t)s.fine);
    CC2500_SetTxRxMode(RADIO_TX);
    CC2500_SetPower((int)Model.tx_power);
    CC2500_Strobe(SIDLE);
}

// One calibration a call, the channel's value kept for fast changes.
void calibrate_next() {
    CC2500_Strobe(SIDLE);
    CC2500_WriteReg(0x0A, channel_of(s.calibrated));
    CC2500_Strobe(SCAL);
    s.cal[s.calibrated] = CC2500_ReadReg(0x25);
    s.calibrated++;
}

// Replays the value saved by `calibrate_next` instead of calibrating again, so the table has to be
// complete before the first call.
void tune() {
    CC2500_Strobe(SIDLE);
    CC2500_WriteReg(0x25, s.cal[s.hop]);
    CC2500_WriteReg(0x0A, channel_of(s.hop));
    CC2500_Strobe(SFRX);
}

uint16_t channel_value(unsigned ch) {
    // A channel the model lacks is sent as 0, the centre: 7047 + 820 * 7550 / 1640 = 10822. A
    // value of 10000 gives 15536, and -10000 gives 6108.
    int32_t value = ch < PROTOCOL_ModelChannels() ? Channels[ch] : 0;
    return (uint16_t)(7047 + (value * 1024 / 10000 + 820) * 7550 / 1640);
}

void build_data_packet() {
    s.packet[0] = DATA_LEN - 1;
    memcpy(s.packet + 1, s.address, 5);
    for (unsigned ch = 0; ch < CHANNELS; ch++) {
        uint16_t v = channel_value(ch);
        s.packet[6 + 2 * ch] = (uint8_t)(v >> 8);
        s.packet[7 + 2 * ch] = (uint8_t)v;
    }
}

// Bind packets: the receiver's address bytes 1-3 where its answers carry
// them, the bind phase, the other address bytes, and in the first three
// phases seven of the hop channels each, halved.
void build_bind_packet() {
    memset(s.packet, 0, sizeof(s.packet));
    s.packet[0] = BIND_LEN - 1;
    memcpy(s.packet + 1, s.address + 1, 3);
    s.packet[4] = (uint8_t)(s.phase + (opt(OPT_FORMAT) == FORMAT_MINIMA ? 16 : 0));
    s.packet[5] = s.address[0];
    s.packet[6] = s.address[4];
    // The subtraction is unsigned: an answer of 0x70 sets phase 0x71, which wraps to a huge number
    // here and sends no hops. Phase 0x73 gives part 1, hops 7 to 13.
    unsigned part = (unsigned)(s.phase - PHASE_FIRST);
    if (part < 3)
        for (unsigned i = 0; i < 7; i++) s.packet[7 + i] = s.hops[part * 7 + i] / 2;
}

void store(unsigned n, int32_t value) {
    Telemetry.value[n] = value;
    TELEMETRY_SetUpdated(n);
}

int32_t volts(uint8_t a, uint8_t b) {
    return ((a << 8) | b) / 28 * 100;
}

int32_t signed16(uint8_t high, uint8_t low) {
    return (int16_t)(high << 8 | low);
}

void telemetry(const uint8_t *p) {
    switch (p[5]) {
    case 0x00: store(2, volts(p[10], p[11])); break;
    case 0x11: store(2, volts(p[9], p[10])); break;
    case 0x12:
        Telemetry.latitude = signed16(p[8], p[9]) * 1000 + signed16(p[6], p[7]);
        // Only the low six bits change here; the rest comes from type 0x16, which clears these six
        // until the next 0x12.
        Telemetry.time = (Telemetry.time & ~0x3Fu) | (p[10] & 0x3F);
        TELEMETRY_SetUpdated(TELEM_GPS_LAT);
        TELEMETRY_SetUpdated(TELEM_GPS_TIME);
        break;
    case 0x13:
        Telemetry.longitude = signed16(p[8], p[9]) * 1000 + signed16(p[6], p[7]);
        TELEMETRY_SetUpdated(TELEM_GPS_LONG);
        store(9, p[10] - 40);
        break;
    case 0x14:
        Telemetry.altitude = p[9] * 10 + p[8] * 2560;
        Telemetry.velocity = p[7] + p[6] * 256;
        TELEMETRY_SetUpdated(TELEM_GPS_ALT);
        TELEMETRY_SetUpdated(TELEM_GPS_SPEED);
        store(8, p[10] - 40);
        break;
    case 0x15:
        store(19, p[6]);
        store(10, p[7] + p[8] * 256);
        break;
    case 0x16:
        Telemetry.time = (uint32_t)p[6] << 26 | (uint32_t)p[7] << 22 | (uint32_t)p[8] << 17 |
                         (uint32_t)p[9] << 12 | (uint32_t)p[10] << 6;
        TELEMETRY_SetUpdated(TELEM_GPS_TIME);
        break;
    case 0x17:
        Telemetry.heading = (uint16_t)(p[6] << 8 | p[7]);
        Telemetry.satellites = p[8];
        TELEMETRY_SetUpdated(TELEM_GPS_HEADING);
        break;
    case 0x18:
        store(3, volts(p[6], p[7]));
        store(20, (p[8] + p[9] * 256 - 180) / 14 * 10);
        break;
    default: break;
    }
    // Done for known and unknown types alike. The CC2500 appends these two bytes: signal strength
    // in half-dB steps (0xE0 is -32, giving -86), then link quality below the checksum flag.
    store(6, (int8_t)p[13] / 2 - 70);
    store(5, p[14] & 0x7F);
}

bool addressed(const uint8_t *p) {
    return memcmp(p + 1, s.address + 1, 3) == 0;
}

void bind_answer(const uint8_t *p) {
    static constexpr uint8_t marks[6] = {5, 6, 7, 8, 9, 0};
    if (!addressed(p) || memcmp(p + 5, marks, 6) != 0 || (p[4] & 0xF0) != 0x70) return;
    // The next phase follows from the one in the answer, so a lost answer just repeats the current
    // phase.
    s.phase = (uint8_t)(p[4] + 1);
    // A repeated answer must not restart a countdown already running.
    if (s.phase == PHASE_LAST && !s.frames_to_end) s.frames_to_end = FRAMES_AFTER_LAST_PHASE;
}

void receive() {
    uint8_t buffer[RX_BUFFER];
    unsigned count = CC2500_ReadReg(RXBYTES | READ_BURST) & 0x7F;
    if (count > sizeof(buffer)) count = sizeof(buffer);
    if (count) CC2500_ReadData(buffer, (uint8_t)count);
    if (s.binding && count == ANSWER_LEN) bind_answer(buffer);
    // The length is tested first, so bytes that did not arrive are not looked at. Bit 7 of byte 14
    // is the chip's checksum-passed flag.
    bool good = count == TELEM_LEN && (buffer[14] & 0x80) && addressed(buffer);
    if (!s.binding && good && buffer[4] == 0 && buffer[12] == 0) telemetry(buffer);
}

// Overrides the next step and hop that READ has just set, so it has to run after them.
void end_binding() {
    s.binding = false;
    s.calibrated = 0;
    s.hop = 0;
    s.step = CALIBRATE;
    PROTOCOL_SetBindState(0);
}

// Binding ends 164 frames after the last phase, or 444 after it began.
void count_bind_frame() {
    // Runs after `receive` in the same step, so the frame that starts the countdown is already its
    // first.
    bool last = s.frames_to_end && --s.frames_to_end == 0;
    if (last || ++s.bind_frames >= BIND_FRAMES) end_binding();
}

// A frame adds up to 462 + 4 * 2736 + 4636 + 6458 = 22500 us, so changing one delay means
// adjusting another.
uint16_t hitec_cb() {
    switch (s.step) {
    case CALIBRATE:
        calibrate_next();
        if (s.calibrated == channel_count()) s.step = TUNE;
        return 2000;
    case TUNE:
        // The saved calibration values were taken at the old offset, so the whole table is redone;
        // `s.hop` is kept and hopping resumes where it stopped.
        if (s.fine != opt(OPT_FREQ_FINE)) {
            s.fine = opt(OPT_FREQ_FINE);
            CC2500_WriteReg(0x0C, (uint8_t)s.fine);
            s.calibrated = 0;
            s.step = CALIBRATE;
            return 2000;
        }
        CC2500_SetTxRxMode(RADIO_TX);
        CC2500_SetPower((int)Model.tx_power);
        tune();
        if (s.binding)
            build_bind_packet();
        else
            build_data_packet();
        s.step = SEND_FIRST;
        return 462;
    case LISTEN:
        CC2500_SetTxRxMode(RADIO_RX);
        CC2500_Strobe(SIDLE);
        CC2500_Strobe(SRX);
        s.step = READ;
        return 4636;
    case READ:
        receive();
        s.hop = (uint8_t)((s.hop + 1) % channel_count());
        s.step = TUNE;
        if (s.binding) count_bind_frame();
        return 6458;
    default:
        CC2500_Strobe(SIDLE);
        CC2500_WriteData(s.packet, s.binding ? BIND_LEN : DATA_LEN);
        s.step++;
        return 2736;
    }
}

void initialize(bool bind) {
    // Stopped first because the callback works on `s`, which is wiped next.
    CLOCK_StopTimer();
    s = State{};
    uint32_t id = TXID_Hash(TXID_SECOND_SEED);
    for (unsigned i = 0; i < 4; i++) s.address[i] = (uint8_t)(id >> (24 - 8 * i));
    // The last byte reuses two nibbles of the id: 0x12345678 gives the address 12 34 56 78 58.
    s.address[4] = (uint8_t)(((id >> 12) & 0x0F) << 4 | (id & 0x0F));
    make_hops(id);
    s.fine = opt(OPT_FREQ_FINE);
    s.binding = bind;
    s.phase = PHASE_FIRST;
    chip_init();
    if (bind) PROTOCOL_SetBindState(-1);
    CLOCK_StartTimer(10000, hitec_cb);
}

} // namespace

intptr_t Hitec_Cmds(enum ProtoCmds cmd) {
    intptr_t answer;
    if (CC2500COMMON_LifeCycle(cmd, initialize, &answer)) return answer;
    switch (cmd) {
    case PCMD_MAX_CHANNELS:
    case PCMD_DEFAULT_CHANNELS: return 8;
    case PCMD_GET_OPTIONS: return reinterpret_cast<intptr_t>(hitec_opts);
    case PCMD_TELEM_STATE: return PROTO_TELEM_ON;
    case PCMD_TELEM_TYPE: return TELEM_FRSKY;
    default: return 0;
    }
}
