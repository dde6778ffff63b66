#pragma once
// CC2500 driver (module 2): register access over the protocol SPI bus.
#include <cstdint>

#include "protocol/chips/radio_mode.h"

void CC2500_WriteReg(uint8_t reg, uint8_t value);
uint8_t CC2500_ReadReg(uint8_t reg);
void CC2500_WriteRegisterMulti(uint8_t reg, const uint8_t *data, uint8_t len);
void CC2500_ReadRegisterMulti(uint8_t reg, uint8_t *data, uint8_t len);
uint8_t CC2500_Strobe(uint8_t cmd);
// 1 when the chip answered its reset.
int CC2500_Reset();
void CC2500_WriteData(const uint8_t *data, uint8_t len);
void CC2500_ReadData(uint8_t *data, uint8_t len);
void CC2500_SetTxRxMode(RadioMode mode);
void CC2500_SetPower(int index);
