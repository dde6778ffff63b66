#pragma once
// The radio bus: no chip is connected, so every transfer echoes.
#include <cstdint>

uint8_t PROTOSPI_xfer(uint8_t byte);
uint8_t PROTOSPI_read3wire();
int CYRF_Reset();
int A7105_Reset();
int CC2500_Reset();
int SPI_ConfigSwitch(unsigned mask, unsigned value);
int SPI_ProtoGetPinConfig(int module, int state);
