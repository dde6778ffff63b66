#pragma once
// A7105 driver (module 1): register access over the protocol SPI bus, reads
// on its three-wire line.
#include <cstdint>

#include "protocol/chips/radio_mode.h"

void A7105_WriteReg(uint8_t reg, uint8_t value);
uint8_t A7105_ReadReg(uint8_t reg);
void A7105_Strobe(uint8_t cmd);
// 1 when the chip answered its reset.
int A7105_Reset();
void A7105_WriteID(uint32_t id);
void A7105_WriteData(const uint8_t *data, uint8_t len, uint8_t channel);
void A7105_ReadData(uint8_t *data, uint8_t len);
void A7105_SetTxRxMode(RadioMode mode);
void A7105_SetPower(int index);
void A7105_AdjustLOBaseFreq(int16_t offset);
// One calibration step: writes the calibration register (0x02) and waits
// up to 500 ms for the chip to clear it. 0 when the wait ran out or, with
// a non-zero mask, a bit of the mask is set in error_reg afterwards.
int A7105_Calibrate(uint8_t start, uint8_t error_reg, uint8_t error_mask);
