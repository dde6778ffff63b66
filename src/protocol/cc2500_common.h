#pragma once
// What the protocols on the CC2500 share: register tables written in
// order, and the life-cycle answers of their command functions.
#include <cstdint>
#include <span>

#include "protocol/protocol.h"

struct RegValue {
    uint8_t reg, value;
};
void CC2500COMMON_WriteRegisters(std::span<const RegValue> table);

// Start (binding or not), stop and probe, and the model's fixed id as the
// id in use: true with *answer set when cmd is one of these.
bool CC2500COMMON_LifeCycle(enum ProtoCmds cmd, void (*init)(bool bind), intptr_t *answer);
