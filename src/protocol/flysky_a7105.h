#pragma once
// The A7105 set-up of the protocols that start from the Flysky
// configuration (Flysky, AFHDS-2A, Joysway).
#include <cstdint>
#include <span>

// The id the chip starts with (Joysway's bind id too).
constexpr uint32_t FLYSKY_CHIP_ID = 0x5475C52A;

// Resets the chip and sets it up until the set-up succeeds: the id, the
// register table (index = register, 0xFF = left as it is), standby (and
// transmit mode when tx_at_standby), the three calibrations, register
// 0x25 = vco_current, transmit mode and the model's power.
void FLYSKY_SetupChip(std::span<const uint8_t> regs, bool tx_at_standby, uint8_t vco_current);
// Flysky's register table (0x00-0x32) for its 21-byte packets.
extern const std::span<const uint8_t> FLYSKY_REGS;
