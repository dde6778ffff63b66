#pragma once
// CYRF6936 driver (module 0): register access over the protocol SPI bus.
#include <cstdint>

#include "protocol/chips/radio_mode.h"

void CYRF_WriteRegister(uint8_t reg, uint8_t value);
uint8_t CYRF_ReadRegister(uint8_t reg);
void CYRF_WriteRegisterMulti(uint8_t reg, const uint8_t *data, uint8_t len);
void CYRF_ReadRegisterMulti(uint8_t reg, uint8_t *data, uint8_t len);
// 1 when the chip answered its reset.
int CYRF_Reset();
void CYRF_GetMfgData(uint8_t *data);
void CYRF_SetTxRxMode(RadioMode mode);
void CYRF_ConfigRFChannel(uint8_t ch);
void CYRF_SetPower(uint8_t index);
void CYRF_ConfigCRCSeed(uint16_t seed);
void CYRF_ConfigSOPCode(const uint8_t *code);
void CYRF_ConfigDataCode(const uint8_t *code, uint8_t len);
void CYRF_WritePreamble(uint32_t preamble);
void CYRF_StartReceive();
void CYRF_ReadDataPacketLen(uint8_t *data, uint8_t len);
void CYRF_WriteDataPacketLen(const uint8_t *data, uint8_t len);
void CYRF_WriteDataPacket(const uint8_t *data);
uint8_t CYRF_ReadRSSI(uint32_t dummy_read);
// The count quietest channels from lowest to highest - 1, at least spacing
// apart, into buf.
void CYRF_FindBestChannels(uint8_t *buf, uint8_t count, uint8_t spacing, uint8_t lowest,
                           uint8_t highest);
