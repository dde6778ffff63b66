#pragma once
// What the nRF24L01 toy protocols share: the identity hash over the fixed
// id, the channel reading, the auxiliary switches and the output power that
// follows the model.
#include <cstdint>
#include <span>

#include "mixer/model.h"
#include "protocol/protocol.h"

// The hash state from the seed, fed with the fixed id's bytes (least
// significant first) when it is set, then stepped four times with 0.
uint32_t NRFFAM_Identity(uint32_t seed);
// The state's low byte, then one step with input k.
uint8_t NRFFAM_TakeByte(uint32_t *state, uint8_t k);
// Address bytes 0-3 = the identity state's bytes, least significant first,
// byte 4 = the low byte of the state one step on; that next state.
uint32_t NRFFAM_FourAndNext(uint8_t address[5]);
// The identity from the second seed: fed with the fixed id when it is set,
// then stepped five times with 0 (S); address byte k = the state's low byte
// before a step with input k. Returns S.
uint32_t NRFFAM_SecondSeedAddress(uint8_t address[5]);
// The CRC-32 of the fixed id's four bytes (least significant first), or
// without a fixed id the sum of those of the model and transmitter records.
uint32_t NRFFAM_IdCrc();
// Output channel ch (from 0) clamped to -10000...+10000; 0 past the model's
// channel count.
int32_t NRFFAM_Channel(unsigned ch);
// The channel mapped linearly onto lo...hi (hi below lo inverts it).
int32_t NRFFAM_Scale(unsigned ch, int32_t lo, int32_t hi);
// An auxiliary switch: on when the channel is above 0.
bool NRFFAM_Switch(unsigned ch);
// Sets the nRF24L01's power when the model's power is not *last any more.
void NRFFAM_FollowPower(TxPower *last);

// The members whose packets only their rate, length, timing, identity and
// channels define share one schedule: a fixed count of bind packets on the
// first hop channel (or bind packets until the receiver answers), then one
// data packet per period, hopping every packet.
// The packet bytes are the family's own: a bind packet is 0xA5, the address
// and zeros, a data packet 0x5A and the channels on 0...255; the last byte
// of both is the 8-bit sum of the others.

// The family's packets of len bytes (taken within 3...NRFFAM_MAX_PACKET),
// for the members on other chips that speak it too.
void NRFFAM_BindPacket(uint8_t *packet, uint8_t len, const uint8_t *address, uint8_t address_len);
void NRFFAM_DataPacket(uint8_t *packet, uint8_t len);

// NRF_XN297_ENHANCED: the XN297's enhanced packets (length field, packet id).
enum NrfLayer : uint8_t { NRF_PLAIN, NRF_XN297, NRF_XN297_ENHANCED, NRF_HS6200 };

constexpr unsigned NRFFAM_MAX_HOPS = 20, NRFFAM_MAX_PACKET = 32; // one FIFO entry

struct NrfIdentity {
    uint8_t address[5];
    uint8_t hops[NRFFAM_MAX_HOPS];
    uint8_t hop_count;         // at least 1
    int16_t bind_channel = -1; // -1: the first hop channel
};

// What a member exchanges with its receiver in the data phase besides the
// data packets.
struct NrfReceiver {
    // A telemetry answer as read (CRC checked, unscrambled), at most one
    // FIFO entry long.
    void (*answer)(const uint8_t *data, uint8_t len);
    bool (*on)(); // null: always listening
    // After every listen_every-th data packet the receiver stays open until
    // the next call; with ack_payloads (plain layer) every packet is sent
    // with auto-acknowledge instead and its acknowledge payload read.
    uint8_t listen_every;
    bool ack_payloads;
    // A packet in place of the next data packet: bytes 0 ... len - 2 (the
    // sum follows); false sends the data packet. Null: none.
    bool (*other_packet)(uint8_t *packet, uint8_t len);
};

struct NrfMember {
    NrfLayer layer;
    uint8_t rate; // NRF24L01_BR_*
    uint8_t address_len;
    uint8_t payload_len; // taken within 3...NRFFAM_MAX_PACKET
    uint8_t bind_packets;
    int32_t bind_state; // PROTOCOL_SetBindState's argument while binding
    uint16_t period;    // of the data packets (and the bind packets)
    uint8_t max_channels, default_channels;
    bool autobind;
    int8_t rebind_option; // the option whose 1 ("Yes") binds on PCMD_INIT; -1 none
    const char *const *options;
    void (*identity)(NrfIdentity *id);
    uint16_t (*period_of)(); // null: `period`
    uint8_t (*rate_of)();    // null: `rate`
    // Members that bind until their receiver answers (bind_packets 0): a
    // bind packet, then the receiver listens for payload_len bytes (XN297:
    // CRC checked) until the next call; true ends binding, after which the
    // identity is derived again.
    bool (*reply)(const uint8_t *data, uint8_t len);
    // Payload bytes through the member's scrambling (both directions); null:
    // none.
    void (*scramble)(uint8_t *data, uint8_t len);
    bool unwhitened = false;           // XN297 without its data whitening
    uint8_t (*payload_of)() = nullptr; // null: `payload_len`
    // A packet period made of several callbacks: their delays in turn, the
    // packet going out on the first; empty: one packet per `period`.
    std::span<const uint16_t> steps = {};
    const NrfReceiver *receiver = nullptr;
};

intptr_t NRFFAM_Cmds(const NrfMember &member, enum ProtoCmds cmd);

// The first byte of every receiver's answer, and of a packet that sets the
// receiver up (in place of a data packet).
constexpr uint8_t NRFFAM_ANSWER_MARK = 0xA6, NRFFAM_CONFIG_MARK = 0xA7;
// An answer that only says the receiver is there.
bool NRFFAM_Answered(const uint8_t *data, uint8_t len);
