// FQ777 on the nRF24L01 at 250 kbit/s. Its receivers listen for another
// chip's air format ("SSV"): a 5-byte address, a length byte, that many
// payload bytes and a CRC-16 (CCITT, from all ones, over the rest, high byte
// first), every byte sent least significant bit first. The nRF24L01 sends
// that whole frame as its payload, each byte bit-reversed, behind a fixed
// 3-byte address that stands for the format's sync word, with its own CRC
// off. Twenty bind packets (40 ms) to the bind address at every start, then
// data packets to the id over a fixed list of four channels, one every
// 2000 us.
#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/options.h"

namespace {

constexpr uint8_t REG_CONFIG = 0x00, REG_EN_AA = 0x01, REG_EN_RXADDR = 0x02, REG_SETUP_AW = 0x03,
                  REG_SETUP_RETR = 0x04, REG_RF_CH = 0x05, REG_STATUS = 0x07, REG_TX_ADDR = 0x10,
                  REG_DYNPD = 0x1C, REG_FEATURE = 0x1D;
constexpr uint8_t CONFIG_TX_NO_CRC = 0x02; // powered up, transmitting
constexpr uint8_t SYNC[3] = {0x5B, 0x91, 0xD3};
constexpr uint8_t BIND_ADDRESS[5] = {0xE7, 0xE7, 0xE7, 0xE7, 0x67};
constexpr uint8_t hops[4] = {0x0C, 0x22, 0x39, 0x47};
constexpr uint8_t BIND_MARK = 0xA5, DATA_MARK = 0x5A;
constexpr uint8_t BIND_PACKETS = 20, MAX_CHANNELS = 10;
constexpr uint16_t PERIOD = 2000;
constexpr int32_t BIND_MS = 40;

// Address, length byte, payload (the mark, at most the id or MAX_CHANNELS
// values, a sum) and CRC.
constexpr uint8_t MAX_PAYLOAD = 1 + std::max<uint8_t>(5, MAX_CHANNELS) + 1;
constexpr uint8_t MAX_FRAME = 5 + 1 + MAX_PAYLOAD + 2;
static_assert(MAX_FRAME <= NRF24L01_MAX_PAYLOAD);

uint8_t id[5];
uint8_t bind_left, hop;
TxPower power;

void derive_id() {
    uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
    const uint8_t bytes[5] = {(uint8_t)(s >> 8), (uint8_t)s, 0x00, 0xE7, 0x67};
    memcpy(id, bytes, sizeof(id));
}

// The payload ends with the 8-bit sum of the bytes before it; its length.
uint8_t seal(uint8_t *payload, uint8_t len) {
    uint8_t sum = 0;
    for (unsigned i = 0; i < len; i++) sum = (uint8_t)(sum + payload[i]);
    payload[len] = sum;
    return (uint8_t)(len + 1);
}

uint8_t bind_payload(uint8_t *payload) {
    payload[0] = BIND_MARK;
    memcpy(payload + 1, id, sizeof(id));
    return seal(payload, 1 + sizeof(id));
}

uint8_t data_payload(uint8_t *payload) {
    payload[0] = DATA_MARK;
    unsigned channels = std::min<unsigned>(PROTOCOL_ModelChannels(), MAX_CHANNELS);
    for (unsigned ch = 0; ch < channels; ch++) payload[1 + ch] = (uint8_t)NRFFAM_Scale(ch, 0, 255);
    return seal(payload, (uint8_t)(1 + channels));
}

// The frame to `address` around the payload, as the nRF24L01 sends it.
void send(uint8_t channel, const uint8_t address[5], bool bind) {
    uint8_t frame[MAX_FRAME];
    memcpy(frame, address, 5);
    uint8_t len = bind ? bind_payload(frame + 6) : data_payload(frame + 6);
    frame[5] = len;
    uint8_t n = (uint8_t)(6 + len);
    uint16_t crc = 0xFFFF;
    for (unsigned i = 0; i < n; i++) crc = crc16_update(crc, frame[i], 8);
    frame[n++] = (uint8_t)(crc >> 8);
    frame[n++] = (uint8_t)crc;
    for (unsigned i = 0; i < n; i++) frame[i] = bit_reverse(frame[i]);
    NRF24L01_WriteReg(REG_RF_CH, channel);
    NRF24L01_WriteReg(REG_STATUS, 0x70);
    NRF24L01_FlushTx();
    NRF24L01_WritePayload(frame, n);
    NRFFAM_FollowPower(&power);
}

uint16_t fq777_cb() {
    if (bind_left) {
        send(hops[0], BIND_ADDRESS, true);
        if (--bind_left == 0) PROTOCOL_SetBindState(0);
    } else {
        send(hops[hop], id, false);
        hop = (uint8_t)((hop + 1) % sizeof(hops));
    }
    return PERIOD;
}

void chip_setup() {
    NRF24L01_Initialize();
    NRF24L01_SetTxRxMode(RADIO_TX);
    NRF24L01_WriteReg(REG_EN_AA, 0);
    NRF24L01_WriteReg(REG_EN_RXADDR, 1);
    NRF24L01_WriteReg(REG_SETUP_AW, sizeof(SYNC) - 2);
    NRF24L01_WriteReg(REG_SETUP_RETR, 0);
    NRF24L01_WriteReg(REG_DYNPD, 0);
    NRF24L01_WriteReg(REG_FEATURE, 0);
    NRF24L01_SetBitrate(NRF24L01_BR_250K);
    NRF24L01_SetPower((uint8_t)power);
    NRF24L01_WriteRegisterMulti(REG_TX_ADDR, SYNC, sizeof(SYNC));
    NRF24L01_WriteReg(REG_CONFIG, CONFIG_TX_NO_CRC);
}

void start() {
    CLOCK_StopTimer();
    power = Model.tx_power;
    derive_id();
    chip_setup();
    bind_left = BIND_PACKETS, hop = 0;
    PROTOCOL_SetBindState(BIND_MS);
    CLOCK_StartTimer(PERIOD, fq777_cb);
}

// The command answers are the family's; only the schedule is its own.
const NrfMember answers = {
    NRF_PLAIN,    NRF24L01_BR_250K, 3,      0,  BIND_PACKETS, BIND_MS, PERIOD,
    MAX_CHANNELS, MAX_CHANNELS,     true,   -1, fq777_opts,   nullptr, nullptr,
    nullptr,      nullptr,          nullptr};

} // namespace

intptr_t FQ777_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PCMD_INIT:
    case PCMD_BIND: start(); return 0;
    default: return NRFFAM_Cmds(answers, cmd);
    }
}
