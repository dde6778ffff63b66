#pragma once
// What the two Flysky protocols of the A7105 share: the chip's set-up.
#include <cstdint>
#include <span>

// The bind id both protocols give the chip.
constexpr uint32_t FLYSKY_CHIP_ID = 0x5475C52A;

// Resets the chip and sets it up until the set-up succeeds: the id, the
// register table (index = register, 0xFF = left as it is), standby (and
// transmit mode when tx_at_standby), the three calibrations, register
// 0x25 = vco_current, transmit mode and the model's power.
void FLYSKY_SetupChip(std::span<const uint8_t> regs, bool tx_at_standby, uint8_t vco_current);
