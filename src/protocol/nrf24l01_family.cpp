/*
 * Runs the radio link for protocols that are described by an NrfMember table. NRFFAM_Cmds takes
 * the commands; init and bind go to start, which derives the identity, sets up the chip and arms
 * the timer. From then on family_cb does the work: bind packets by count or until the receiver
 * answers, then data packets over the hop channels, with telemetry read in between. The running
 * state is one set of file-level variables, so one member runs at a time. The NRFFAM_ helpers for
 * ids, channels and packets also serve the members' own functions.
 */
#include "protocol/nrf24l01_family.h"

#include <algorithm>
#include <cstring>

#include "config/tx.h"
#include "mixer/mixer.h"
#include "platform/clock.h"
#include "platform/crc.h"
#include "protocol/chips/hs6200.h"
#include "protocol/chips/nrf24l01.h"
#include "protocol/chips/xn297.h"
#include "protocol/protocol.h"
#include "protocol/txid.h"

// A fixed id is stirred in byte by byte, lowest first, and four more rounds spread it through the
// state. With no fixed id the result depends on the seed alone.
uint32_t NRFFAM_Identity(uint32_t seed) {
    uint32_t s = seed;
    if (Model.fixed_id)
        for (unsigned i = 0; i < 4; i++) rand32_r(&s, (uint8_t)(Model.fixed_id >> (8 * i)));
    for (unsigned i = 0; i < 4; i++) rand32_r(&s, 0);
    return s;
}

// The byte is taken before the state is stirred with k, so the first call returns the low byte of
// the state as it came in.
uint8_t NRFFAM_TakeByte(uint32_t *state, uint8_t k) {
    uint8_t b = (uint8_t)*state;
    rand32_r(state, k);
    return b;
}

uint32_t NRFFAM_FourAndNext(uint8_t address[5]) {
    uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
    for (unsigned k = 0; k < 4; k++) address[k] = (uint8_t)(s >> (8 * k));
    rand32_r(&s, 0);
    address[4] = (uint8_t)s;
    return s;
}

// Returns the state from before the address bytes were drawn, not the one left after them.
uint32_t NRFFAM_SecondSeedAddress(uint8_t address[5]) {
    uint32_t s = NRFFAM_Identity(TXID_SECOND_SEED);
    rand32_r(&s, 0);
    uint32_t state = s;
    for (uint8_t k = 0; k < 5; k++) address[k] = NRFFAM_TakeByte(&state, k);
    return s;
}

// Without a fixed id the sum covers the whole model and transmitter data, so a change in either
// changes the id.
uint32_t NRFFAM_IdCrc() {
    if (!Model.fixed_id) return Crc(&Model, sizeof(Model)) + Crc(&Transmitter, sizeof(Transmitter));
    uint8_t b[4];
    for (unsigned i = 0; i < 4; i++) b[i] = (uint8_t)(Model.fixed_id >> (8 * i));
    return Crc(b, sizeof(b));
}

// A channel the model lacks reads as centred, and the clamp lets NRFFAM_Scale keep within lo and
// hi.
int32_t NRFFAM_Channel(unsigned ch) {
    if (ch >= PROTOCOL_ModelChannels()) return 0;
    return std::clamp<int32_t>(Channels[ch], -10000, 10000);
}

// For 0 to 255, -10000 gives 0, 0 gives 127 (the division drops the half) and 10000 gives 255.
int32_t NRFFAM_Scale(unsigned ch, int32_t lo, int32_t hi) {
    return lo + (NRFFAM_Channel(ch) + 10000) * (hi - lo) / 20000;
}

bool NRFFAM_Switch(unsigned ch) {
    return NRFFAM_Channel(ch) > 0;
}

void NRFFAM_FollowPower(TxPower *last) {
    if (*last == Model.tx_power) return;
    *last = Model.tx_power;
    NRF24L01_SetPower((uint8_t)*last);
}

namespace {

constexpr uint8_t BIND_MARK = 0xA5, DATA_MARK = 0x5A;

uint8_t packet_len(uint8_t len) {
    // Three bytes is the least that holds the mark, one byte of content and the sum.
    return std::clamp<uint8_t>(len, 3, NRFFAM_MAX_PACKET);
}

void seal(uint8_t *packet, uint8_t len) {
    uint8_t sum = 0;
    for (unsigned i = 0; i + 1 < len; i++) sum = (uint8_t)(sum + packet[i]);
    packet[len - 1] = sum;
}

} // namespace

void NRFFAM_BindPacket(uint8_t *packet, uint8_t len, const uint8_t *address, uint8_t address_len) {
    len = packet_len(len);
    memset(packet, 0, len);
    packet[0] = BIND_MARK;
    // Address bytes that would reach the last byte are dropped, as seal puts the sum there.
    for (unsigned i = 0; i < address_len && 1 + i + 1 < len; i++) packet[1 + i] = address[i];
    seal(packet, len);
}

void NRFFAM_DataPacket(uint8_t *packet, uint8_t len) {
    len = packet_len(len);
    memset(packet, 0, len);
    packet[0] = DATA_MARK;
    // The mark and the sum take two bytes, so a 16-byte packet has room for 14 channels.
    // packet_len's minimum of 3 keeps the subtraction from wrapping.
    unsigned channels = std::min<unsigned>(PROTOCOL_ModelChannels(), len - 2u);
    for (unsigned ch = 0; ch < channels; ch++) packet[1 + ch] = (uint8_t)NRFFAM_Scale(ch, 0, 255);
    seal(packet, len);
}

namespace {

constexpr uint8_t REG_CONFIG = 0x00, REG_EN_AA = 0x01, REG_EN_RXADDR = 0x02, REG_SETUP_AW = 0x03,
                  REG_SETUP_RETR = 0x04, REG_RF_CH = 0x05, REG_STATUS = 0x07, REG_TX_ADDR = 0x10,
                  REG_FIFO_STATUS = 0x17, REG_DYNPD = 0x1C, REG_FEATURE = 0x1D;
constexpr uint8_t REG_RX_ADDR_P0 = 0x0A, REG_RX_PW_P0 = 0x11;
constexpr uint8_t CONFIG_TX_CRC = 0x0E; // powered up, transmitting, 2-byte CRC
constexpr uint8_t PRIM_RX = 0x01, RX_DR = 0x40, RX_EMPTY = 0x01;
constexpr uint8_t ACTIVATE_FEATURES = 0x73, EN_DPL_ACK_PAY = 0x06, RX_FIFO = 3;

// Only the pointer is kept, and the timer callback goes on using it, so the member must outlive
// the run.
const NrfMember *member;
NrfIdentity identity;
uint8_t packet[NRFFAM_MAX_PACKET];
uint8_t bind_left;
uint8_t hop;
uint8_t step; // within the member's steps
TxPower power;
bool waiting;   // binding until the receiver answers
bool listening; // the receiver is open for the answer
bool hearing;   // the receiver is open for telemetry
uint8_t data_count;

uint8_t payload_len() {
    return packet_len(member->payload_of ? member->payload_of() : member->payload_len);
}

void build_bind() {
    NRFFAM_BindPacket(packet, payload_len(), identity.address, member->address_len);
}

void build_data() {
    NRFFAM_DataPacket(packet, payload_len());
}

void write_payload() {
    // Scrambles packet in place, so the buffer must be built afresh before each send.
    if (member->scramble) member->scramble(packet, payload_len());
    switch (member->layer) {
    case NRF_PLAIN: NRF24L01_WritePayload(packet, payload_len()); break;
    case NRF_XN297: XN297_WritePayload(packet, payload_len()); break;
    case NRF_XN297_ENHANCED: XN297_WriteEnhancedPayload(packet, payload_len(), 1, 0); break;
    case NRF_HS6200: HS6200_WritePayload(packet, payload_len()); break;
    }
}

void send(uint8_t channel) {
    NRF24L01_WriteReg(REG_RF_CH, channel);
    // Clears the three interrupt flags, the received one included, so anything waiting must be
    // read before send is called. The flush keeps an unsent payload from going out ahead of this
    // one.
    NRF24L01_WriteReg(REG_STATUS, 0x70);
    NRF24L01_FlushTx();
    write_payload();
    NRFFAM_FollowPower(&power);
}

uint16_t period() {
    return member->period_of ? member->period_of() : member->period;
}

void configure(uint8_t config) {
    switch (member->layer) {
    case NRF_PLAIN: NRF24L01_WriteReg(REG_CONFIG, config); break;
    case NRF_XN297:
    case NRF_XN297_ENHANCED: XN297_Configure(config); break;
    case NRF_HS6200: HS6200_Configure(config); break;
    }
}

void set_mode(RadioMode mode) {
    NRF24L01_SetTxRxMode(mode);
    // Written after the mode switch so that the CONFIG value of the member's layer is the one that
    // stays.
    configure(mode == RADIO_RX ? CONFIG_TX_CRC | PRIM_RX : CONFIG_TX_CRC);
}

// RX_DR, or an entry still in the FIFO (an acknowledge payload whose flag
// the switch to receiving cleared).
bool received() {
    return (NRF24L01_ReadReg(REG_STATUS) & RX_DR) ||
           !(NRF24L01_ReadReg(REG_FIFO_STATUS) & RX_EMPTY);
}

// A packet of the member's length from the receiver, when one came in whole
// (XN297: its CRC holds), unscrambled.
bool read_answer(uint8_t *reply) {
    if (!received()) return false;
    uint8_t len = payload_len();
    bool whole = true;
    if (member->layer == NRF_XN297)
        whole = XN297_ReadPayloadChecked(reply, len);
    else if (member->layer == NRF_XN297_ENHANCED)
        whole = XN297_ReadEnhancedPayload(reply, len) == len;
    else
        NRF24L01_ReadPayload(reply, len);
    // Flag and FIFO are cleared even when the check failed, or the same bad packet would be found
    // again at the next look.
    NRF24L01_WriteReg(REG_STATUS, RX_DR);
    NRF24L01_FlushRx();
    if (whole && member->scramble) member->scramble(reply, len);
    return whole;
}

// The receiver's bind answer, when one came in whole.
bool took_reply() {
    uint8_t reply[NRFFAM_MAX_PACKET] = {};
    // The member's reply is called without a null check because waiting, which leads here, is set
    // only for members that have one.
    return read_answer(reply) && member->reply(reply, payload_len());
}

bool telemetry_on() {
    const NrfReceiver *r = member->receiver;
    return r && r->answer && (!r->on || r->on());
}

bool acknowledge_payloads() {
    return telemetry_on() && member->receiver->ack_payloads && member->layer == NRF_PLAIN;
}

// The acknowledge payloads the last packets brought, each capped to its
// buffer.
void read_acknowledge_payloads() {
    if (!(NRF24L01_ReadReg(REG_STATUS) & RX_DR)) return;
    // The bound of three, the depth of the chip's receive FIFO, ends the loop even if the empty
    // flag never shows.
    for (unsigned i = 0; i < RX_FIFO && !(NRF24L01_ReadReg(REG_FIFO_STATUS) & RX_EMPTY); i++) {
        uint8_t payload[NRFFAM_MAX_PACKET] = {};
        uint8_t len = std::min<uint8_t>(NRF24L01_GetDynamicPayloadSize(), NRFFAM_MAX_PACKET);
        NRF24L01_ReadPayload(payload, len);
        if (len) member->receiver->answer(payload, len);
    }
    NRF24L01_WriteReg(REG_STATUS, RX_DR);
}

// What came in since the last call: the acknowledge payloads, or the
// answer while the receiver was open.
void take_telemetry() {
    if (acknowledge_payloads()) {
        read_acknowledge_payloads();
        return;
    }
    if (!hearing) return;
    hearing = false;
    uint8_t reply[NRFFAM_MAX_PACKET] = {};
    if (read_answer(reply)) member->receiver->answer(reply, payload_len());
    // Back to transmitting whether or not an answer came, since the data packet follows at once.
    set_mode(RADIO_TX);
}

void build_next_data() {
    const NrfReceiver *r = member->receiver;
    if (!r || !r->other_packet) return build_data();
    memset(packet, 0, sizeof(packet));
    // The member may decline, and the usual data packet is built instead. If it accepts, it must
    // leave the last byte free, because seal overwrites it.
    if (!r->other_packet(packet, payload_len())) return build_data();
    seal(packet, payload_len());
}

// One data packet, then the receiver opened when telemetry is due.
void send_data() {
    // Has to come first: send clears the received flag that the telemetry check relies on.
    take_telemetry();
    build_next_data();
    send(identity.hops[hop]);
    hop = (uint8_t)((hop + 1) % identity.hop_count);
    data_count++;
    const NrfReceiver *r = member->receiver;
    if (!acknowledge_payloads() && telemetry_on() && r->listen_every &&
        data_count % r->listen_every == 0) {
        set_mode(RADIO_RX);
        hearing = true;
    }
}

void set_address();

uint8_t bind_channel() {
    // A negative bind_channel means the member has none of its own, and the first hop channel
    // serves.
    return identity.bind_channel >= 0 ? (uint8_t)identity.bind_channel : identity.hops[0];
}

// One step of binding until the receiver answers: the answer looked at,
// else another bind packet and the receiver opened.
bool wait_for_receiver() {
    if (listening) {
        listening = false;
        bool answered = took_reply();
        set_mode(RADIO_TX);
        if (answered) {
            waiting = false;
            // Asked again because the answer may have changed what it yields: NCC1701 has its two
            // data channels only now. The address and the rate are then written anew.
            member->identity(&identity);
            set_address();
            if (member->rate_of) NRF24L01_SetBitrate(member->rate_of());
            PROTOCOL_SetBindState(0);
            // False lets packet_step go on and send the first data packet in the same call.
            return false;
        }
    }
    build_bind();
    send(bind_channel());
    set_mode(RADIO_RX);
    listening = true;
    return true;
}

void set_address() {
    const uint8_t *a = identity.address;
    switch (member->layer) {
    case NRF_PLAIN:
        // The register holds the address length less two: 5 bytes are written as 3.
        NRF24L01_WriteReg(REG_SETUP_AW, (uint8_t)(member->address_len - 2));
        NRF24L01_WriteRegisterMulti(REG_TX_ADDR, a, member->address_len);
        NRF24L01_WriteRegisterMulti(REG_RX_ADDR_P0, a, member->address_len);
        NRF24L01_WriteReg(REG_RX_PW_P0, payload_len());
        break;
    case NRF_XN297:
    case NRF_XN297_ENHANCED:
        XN297_SetScrambledMode(!member->unwhitened);
        XN297_SetTXAddr(a, member->address_len);
        XN297_SetRXAddr(a, member->address_len);
        // The two extra bytes make room for the XN297 CRC, which the chip sees as payload.
        NRF24L01_WriteReg(REG_RX_PW_P0, (uint8_t)(payload_len() + 2));
        break;
    case NRF_HS6200: HS6200_SetTXAddr(a, member->address_len); break;
    }
    configure(CONFIG_TX_CRC);
}

// One packet: a look at the receiver's answer, a bind or a data packet.
uint16_t packet_step() {
    if (waiting && wait_for_receiver()) return period();
    if (bind_left) {
        build_bind();
        send(bind_channel());
        // The bind state ends with the last bind packet; the next call sends data.
        if (--bind_left == 0) PROTOCOL_SetBindState(0);
        return period();
    }
    send_data();
    return period();
}

uint16_t family_cb() {
    // A member with steps sends in step 0 only, and the other steps are plain waits. The delays
    // then come from the list, and the period packet_step returns is ignored.
    if (member->steps.empty()) return packet_step();
    uint8_t now = step;
    step = (uint8_t)((step + 1) % member->steps.size());
    if (now == 0) packet_step();
    return member->steps[now];
}

void chip_setup() {
    NRF24L01_Initialize();
    NRF24L01_SetTxRxMode(RADIO_TX);
    bool acks = acknowledge_payloads();
    NRF24L01_WriteReg(REG_EN_AA, acks ? 1 : 0);
    NRF24L01_WriteReg(REG_EN_RXADDR, 1);
    NRF24L01_WriteReg(REG_SETUP_RETR, 0);
    // The nRF24L01 takes writes to DYNPD and FEATURE only after this activation, so it must
    // precede both.
    if (acks) NRF24L01_Activate(ACTIVATE_FEATURES);
    NRF24L01_WriteReg(REG_DYNPD, acks ? 1 : 0);
    NRF24L01_WriteReg(REG_FEATURE, acks ? EN_DPL_ACK_PAY : 0);
    NRF24L01_SetBitrate(member->rate_of ? member->rate_of() : member->rate);
    NRF24L01_SetPower((uint8_t)power);
    set_address();
}

// The order matters: the timer stops before shared state changes, and member, power and identity
// are set before chip_setup, which reads them. The timer starts again last, when all counters are
// reset.
void start(const NrfMember &m, bool bind) {
    CLOCK_StopTimer();
    member = &m;
    power = Model.tx_power;
    identity = NrfIdentity{};
    m.identity(&identity);
    // A count of 0 would make send_data divide by zero, and one above the maximum would read past
    // hops.
    if (identity.hop_count == 0 || identity.hop_count > NRFFAM_MAX_HOPS) identity.hop_count = 1;
    chip_setup();
    hop = 0, step = 0;
    bind_left = bind ? m.bind_packets : 0;
    // Waiting for an answer applies only to a member with a reply function and no bind packet
    // count, so bind_left and waiting are never both set.
    waiting = bind && m.reply && !m.bind_packets;
    listening = hearing = false;
    data_count = 0;
    if (bind_left || waiting) PROTOCOL_SetBindState(waiting ? -1 : m.bind_state);
    CLOCK_StartTimer(1000, family_cb);
}

bool binds_on_init(const NrfMember &m) {
    // A negative rebind_option means the member has no such option; the test also keeps it from
    // being used as an index.
    return m.autobind || (m.rebind_option >= 0 && Model.proto_opts[m.rebind_option] == 1);
}

} // namespace

intptr_t NRFFAM_Cmds(const NrfMember &m, enum ProtoCmds cmd) {
    switch (cmd) {
    case PCMD_INIT: start(m, binds_on_init(m)); return 0;
    case PCMD_BIND: start(m, true); return 0;
    case PCMD_DEINIT:
    case PCMD_PROBE: CLOCK_StopTimer(); return NRF24L01_Reset() ? 1 : -1;
    case PCMD_AUTOBIND: return m.autobind;
    case PCMD_MAX_CHANNELS: return m.max_channels;
    case PCMD_DEFAULT_CHANNELS: return m.default_channels;
    case PCMD_CURRENT_ID: return Model.fixed_id;
    case PCMD_GET_OPTIONS: return reinterpret_cast<intptr_t>(m.options);
    case PCMD_TELEM_STATE: return PROTO_TELEM_UNSUPPORTED;
    default: return 0;
    }
}

// A reply function for members whose answer brings nothing but the mark; it stores nothing.
bool NRFFAM_Answered(const uint8_t *data, uint8_t len) {
    return len >= 1 && data[0] == NRFFAM_ANSWER_MARK;
}
