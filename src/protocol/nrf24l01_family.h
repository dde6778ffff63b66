#pragma once
// What the nRF24L01 toy protocols share: the identity hash over the fixed
// id, the channel reading, the auxiliary switches and the output power that
// follows the model.
#include <cstdint>

#include "mixer/model.h"

// The hash state from the seed, fed with the fixed id's bytes (least
// significant first) when it is set, then stepped four times with 0.
uint32_t NRFFAM_Identity(uint32_t seed);
// The state's low byte, then one step with input k.
uint8_t NRFFAM_TakeByte(uint32_t *state, uint8_t k);
// Output channel ch (from 0) clamped to -10000...+10000; 0 past the model's
// channel count.
int32_t NRFFAM_Channel(unsigned ch);
// The channel mapped linearly onto lo...hi (hi below lo inverts it).
int32_t NRFFAM_Scale(unsigned ch, int32_t lo, int32_t hi);
// An auxiliary switch: on when the channel is above 0.
bool NRFFAM_Switch(unsigned ch);
// Sets the nRF24L01's power when the model's power is not *last any more.
void NRFFAM_FollowPower(TxPower *last);
