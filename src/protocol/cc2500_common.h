#pragma once
// What the protocols on the CC2500 share: register tables written in
// order, calibrated hop channels, and the answers of their command
// functions.
#include <cstdint>
#include <span>

#include "protocol/protocol.h"

struct RegValue {
    uint8_t reg, value;
};
void CC2500COMMON_WriteRegisters(std::span<const RegValue> table);
// The chip from reset: the table's registers, the protocol's tuning (may be
// null), then transmit at the model's power, idle.
void CC2500COMMON_SetUp(std::span<const RegValue> table, void (*tune)());

// The synthesizer calibrated on a channel (from idle, 900 us): its three
// calibration registers (FSCAL3-1) into cal, so that a later hop to the
// channel needs no calibration of its own.
void CC2500COMMON_Calibrate(uint8_t channel, uint8_t cal[3]);
// Idle, the channel's calibration back, the channel set.
void CC2500COMMON_Tune(uint8_t channel, const uint8_t cal[3]);

// Start (binding or not), stop and probe, and the model's fixed id as the
// id in use: true with *answer set when cmd is one of these.
bool CC2500COMMON_LifeCycle(enum ProtoCmds cmd, void (*init)(bool bind), intptr_t *answer);

// The whole command function of a protocol that only sends: the life cycle
// above, then its bind rule, channel counts and options; no telemetry.
struct Cc2500SendOnly {
    bool autobind;
    uint8_t channels; // most and default
    const char *const *options;
};
intptr_t CC2500COMMON_SendOnlyCmds(enum ProtoCmds cmd, void (*init)(bool bind),
                                   const Cc2500SendOnly &answers);
