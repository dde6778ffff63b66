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
// The same with Flysky's register table, its FIFO's end moved for packets
// of packet_len bytes.
void FLYSKY_SetupChipFor(uint8_t packet_len);
