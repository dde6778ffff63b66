#pragma once
// Transmitter identities: the shift-register hash of this transmitter's
// serial number and the model's fixed id, so that two transmitters, or two
// models with different fixed ids, bind different receivers.
#include <cstdint>

#include "protocol/protocol.h"

// The hash seeds: the one most protocols share, and the second one that
// some protocols start from so that their ids differ from the others'.
constexpr uint32_t TXID_COMMON_SEED = PROTOCOL_ID_SEED, TXID_SECOND_SEED = 0x5A27C9B3u;

// The seed after the twelve serial-number bytes.
uint32_t TXID_Serial(uint32_t seed);
// Feeds the model's fixed id, least significant byte first; with
// only_when_set a fixed id of 0 feeds nothing.
void TXID_FeedFixedId(uint32_t *state, bool only_when_set);
// Serial number, fixed id (always fed) and one step with 0.
uint32_t TXID_Hash(uint32_t seed);
