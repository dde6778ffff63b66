// J6Pro on the CYRF6936: one 16-byte packet of twelve 10-bit channels,
// built once a frame and sent on four hop slots (the fourth repeats the
// first); binding is a handshake with the receiver on channels 82 to 84.
#include <array>
#include <cstring>

#include "mixer/mixer.h"
#include "platform/clock.h"
#include "protocol/chips/cyrf6936.h"
#include "protocol/cyrf_sopcodes.h"
#include "protocol/protocol.h"

namespace {

// SENT_CHANNELS counts the channels taken from the mixer; build_data_packet fills the other four
// of the twelve with a constant. BIND_LEN is three head bytes plus the six of mfg.
constexpr unsigned PACKET_LEN = 16, BIND_LEN = 9, ANSWER_LEN = 15, SENT_CHANNELS = 8;
constexpr uint8_t BIND_SOP[8] = {0x62, 0xDF, 0xC1, 0x49, 0xDF, 0xB1, 0xC0, 0x49};
constexpr uint8_t DATA_CODE[16] = {0x02, 0xF9, 0x93, 0x97, 0x02, 0xFA, 0x5C, 0xE3,
                                   0x01, 0x2B, 0xF1, 0xDB, 0x01, 0x32, 0xBE, 0x6F};
constexpr uint32_t PREAMBLE = 0x333302;
constexpr uint8_t BIND_CHANNEL = 82, ANSWER_CHANNEL = 83, CONFIRM_CHANNEL = 84;
constexpr unsigned CONFIRMS = 6;
// DAVE's ten, one of its own, then the first eight with their 4-byte halves
// exchanged.
constexpr uint8_t ELEVENTH_SOP[8] = {0x82, 0xC7, 0x90, 0x36, 0x21, 0x03, 0xFF, 0x17};
constexpr std::array<std::array<uint8_t, 8>, 19> sopcodes = [] {
    std::array<std::array<uint8_t, 8>, 19> t{};
    for (unsigned i = 0; i < 10; i++)
        for (unsigned k = 0; k < 8; k++) t[i][k] = CYRF_SOPCODES[i][k];
    for (unsigned k = 0; k < 8; k++) t[10][k] = ELEVENTH_SOP[k];
    for (unsigned i = 0; i < 8; i++)
        for (unsigned k = 0; k < 8; k++) t[11 + i][k] = CYRF_SOPCODES[i][(k + 4) % 8];
    return t;
}();
constexpr uint8_t REG_TX_IRQ_STATUS = 0x04, REG_RX_CTRL = 0x05, REG_RX_IRQ_STATUS = 0x07,
                  REG_RX_COUNT = 0x09;
constexpr uint8_t TXC_IRQ = 0x02, RX_GO = 0x80, BIND_POWER = 7;

// The values between BIND_CONFIRM (3) and BIND_DONE (9) have no names: states 3 to 8 are the six
// confirmations, stepped through with state++. DATA_SLOT0 is 10 and DATA_SLOT3 is 13, so state -
// DATA_SLOT0 indexes radio_ch.
enum State : uint8_t {
    BIND_SEND,
    BIND_LISTEN,
    BIND_ANSWER,
    BIND_CONFIRM,
    BIND_DONE = BIND_CONFIRM + CONFIRMS,
    DATA_SLOT0,
    DATA_SLOT3 = DATA_SLOT0 + 3,
};

uint8_t state;
uint8_t mfg[6];
uint8_t radio_ch[4];
// Shared by both phases: while binding it holds the receiver's answer, which is sent back as the
// confirmation, and afterwards the data packet.
uint8_t packet[PACKET_LEN];

void chip_init() {
    static constexpr uint8_t setup[][2] = {
        {0x06, 0x4A}, {0x0B, 0x00}, {0x0D, 0x04}, {0x10, 0xA4}, {0x12, 0x0A}, {0x1B, 0x55},
        {0x1C, 0x05}, {0x28, 0x02}, {0x32, 0x3C}, {0x35, 0x14}, {0x39, 0x01}, {0x01, 0x10},
    };
    for (const auto &rv : setup) CYRF_WriteRegister(rv[0], rv[1]);
    CYRF_ConfigDataCode(DATA_CODE, sizeof(DATA_CODE));
    CYRF_WritePreamble(PREAMBLE);
}

// The wait is bounded at 20 status reads, so a chip that never reports completion cannot hang the
// timer callback. Running out is not reported to the caller.
void wait_transmit() {
    for (unsigned i = 0; i < 20 && !(CYRF_ReadRegister(REG_TX_IRQ_STATUS) & TXC_IRQ); i++) {
    }
}

// Leaves the bind settings for the data ones. It needs mfg already mixed with the fixed id, since
// the SOP code and the CRC seed both come from it.
void configure_data() {
    CYRF_FindBestChannels(radio_ch, 3, 5, 8, 77);
    radio_ch[3] = radio_ch[0];
    CYRF_SetTxRxMode(RADIO_TX);
    // The cast wraps the sum into 0 to 255 before the modulo; without it a negative sum would give
    // a negative index. A sum of -1 becomes 255, and 255 % 19 picks row 8.
    CYRF_ConfigSOPCode(sopcodes[(uint8_t)(mfg[0] + mfg[1] + mfg[2] + mfg[3] - mfg[5]) % 19].data());
    // Byte arithmetic: a sum below zero wraps within its byte.
    uint8_t high = (uint8_t)(mfg[2] + mfg[3] + mfg[5] - mfg[4]);
    uint8_t low = (uint8_t)(mfg[1] + mfg[5] - mfg[4]);
    CYRF_ConfigCRCSeed((uint16_t)(high << 8 | low));
    CYRF_SetPower((uint8_t)Model.tx_power);
}

void build_data_packet() {
    packet[0] = 0xAA;
    uint32_t top_bits = 0;
    for (unsigned i = 0; i < 12; i++) {
        int32_t v = 0xFF;
        if (i < SENT_CHANNELS) {
            // -10000 gives 0, 0 gives 512 and 10000 gives 1024, which the next line cuts to 1023,
            // the most ten bits hold.
            v = Channels[i] * 512 / 10000 + 512;
            v = v < 0 ? 0 : v > 1023 ? 1023 : v;
        }
        packet[1 + i] = (uint8_t)v;
        // Channel i's two high bits go to bits 2i and 2i+1. With the eight sent channels centred
        // at 512 (0x200) each adds binary 10, so bytes 13 and 14 are 0xAA and byte 15 is 0.
        top_bits |= (uint32_t)((v >> 8) & 3) << (2 * i);
    }
    packet[13] = (uint8_t)top_bits;
    packet[14] = (uint8_t)(top_bits >> 8);
    packet[15] = (uint8_t)(top_bits >> 16);
}

void send_bind_packet() {
    const uint8_t head[3] = {0x01, 0x01, 0x56};
    uint8_t bind[BIND_LEN];
    memcpy(bind, head, 3);
    memcpy(bind + 3, mfg, 6);
    CYRF_ConfigRFChannel(BIND_CHANNEL);
    CYRF_SetTxRxMode(RADIO_TX);
    CYRF_WriteDataPacketLen(bind, BIND_LEN);
}

// A 15-byte answer naming this transmitter, kept in packet.
bool read_answer() {
    uint8_t status = CYRF_ReadRegister(REG_RX_IRQ_STATUS);
    // When bit 1 shows without bit 0, a second read is merged in, so that an error bit raised just
    // after the first read still rejects the packet.
    if ((status & 0x03) == 0x02) status |= CYRF_ReadRegister(REG_RX_IRQ_STATUS);
    if ((status & 0x07) != 0x02) return false;
    CYRF_WriteRegister(REG_RX_IRQ_STATUS, 0x80);
    // The count is the chip's word: never more than the buffer holds.
    uint8_t len = CYRF_ReadRegister(REG_RX_COUNT);
    if (len != ANSWER_LEN) return false;
    CYRF_ReadDataPacketLen(packet, ANSWER_LEN);
    // Bytes 3 to 8 must repeat mfg, at the same offset the bind packet carried it. A mismatch
    // leaves foreign bytes in packet, but they are not sent: binding starts over.
    return packet[0] == 3 && memcmp(packet + 3, mfg, 6) == 0;
}

// Does one state's work per timer call and returns the delay to the next. A data frame is three
// gaps of 3550 and one of 13900, 24550 us in all.
uint16_t j6pro_cb() {
    switch (state) {
    case BIND_SEND:
        send_bind_packet();
        state = BIND_LISTEN;
        return 3000;
    case BIND_LISTEN:
        wait_transmit();
        CYRF_ConfigRFChannel(ANSWER_CHANNEL);
        CYRF_SetTxRxMode(RADIO_RX);
        CYRF_WriteRegister(REG_RX_CTRL, RX_GO);
        state = BIND_ANSWER;
        return 30000;
    case BIND_ANSWER:
        // Without a valid answer the cycle of send, listen and check repeats with no limit on
        // tries.
        if (!read_answer()) {
            state = BIND_SEND;
            return 500;
        }
        // Only the first byte changes; the other 14 go back as the receiver sent them.
        packet[0] = 5;
        CYRF_ConfigRFChannel(CONFIRM_CHANNEL);
        CYRF_SetTxRxMode(RADIO_TX);
        state = BIND_CONFIRM;
        return 2000;
    case BIND_DONE:
        PROTOCOL_SetBindState(0);
        configure_data();
        state = DATA_SLOT0;
        return 2400;
    default: break;
    }
    if (state < BIND_DONE) {
        // Nothing has been sent before the first confirmation, so only the later five wait for the
        // one ahead of them.
        if (state != BIND_CONFIRM) wait_transmit();
        CYRF_WriteDataPacketLen(packet, ANSWER_LEN);
        state++;
        return 4600;
    }
    unsigned slot = state - DATA_SLOT0;
    // Built in slot 0 only, so all four slots of a frame carry the same channel values.
    if (slot == 0) build_data_packet();
    CYRF_ConfigRFChannel(radio_ch[slot]);
    CYRF_WriteDataPacket(packet);
    wait_transmit();
    state = state == DATA_SLOT3 ? (uint8_t)DATA_SLOT0 : (uint8_t)(state + 1);
    return slot == 3 ? 13900 : 3550;
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    CYRF_Reset();
    chip_init();
    CYRF_GetMfgData(mfg);
    // The fixed id's four bytes alter mfg[0] to mfg[3]; a fixed id of 0 leaves the chip's own
    // bytes as they are.
    for (unsigned i = 0; i < 4; i++) mfg[i] ^= (uint8_t)(Model.fixed_id >> (8 * i));
    if (bind) {
        PROTOCOL_SetBindState(-1);
        // These bind settings stay until BIND_DONE, where configure_data replaces the SOP code,
        // the seed and the power.
        CYRF_ConfigSOPCode(BIND_SOP);
        CYRF_ConfigCRCSeed(0);
        CYRF_SetPower(BIND_POWER);
        state = BIND_SEND;
    } else {
        configure_data();
        state = DATA_SLOT0;
    }
    CLOCK_StartTimer(2400, j6pro_cb);
}

} // namespace

intptr_t J6PRO_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PCMD_INIT: initialize(false); return 0;
    case PCMD_BIND: initialize(true); return 0;
    case PCMD_DEINIT:
    case PCMD_PROBE: CLOCK_StopTimer(); return CYRF_Reset() ? 1 : -1;
    case PCMD_MAX_CHANNELS: return 12;
    case PCMD_DEFAULT_CHANNELS: return 6;
    case PCMD_TELEM_STATE: return PROTO_TELEM_UNSUPPORTED;
    default: return 0; // no autobind, no current id, no options
    }
}
