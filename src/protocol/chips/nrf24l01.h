#pragma once
// nRF24L01 driver (module 3): register access over the protocol SPI bus.
// Every frame answers the chip's status first; the write, payload and
// single-byte commands return it.
#include <cstdint>

#include "protocol/chips/radio_mode.h"

// One FIFO entry.
constexpr uint8_t NRF24L01_MAX_PAYLOAD = 32;

// Bit rates of NRF24L01_SetBitrate.
enum { NRF24L01_BR_1M = 0, NRF24L01_BR_2M = 1, NRF24L01_BR_250K = 2 };

void NRF24L01_Initialize();
uint8_t NRF24L01_WriteReg(uint8_t reg, uint8_t value);
uint8_t NRF24L01_WriteRegisterMulti(uint8_t reg, const uint8_t *data, uint8_t len);
uint8_t NRF24L01_ReadReg(uint8_t reg);
uint8_t NRF24L01_ReadRegisterMulti(uint8_t reg, uint8_t *data, uint8_t len);
uint8_t NRF24L01_WritePayload(const uint8_t *data, uint8_t len);
uint8_t NRF24L01_ReadPayload(uint8_t *data, uint8_t len);
uint8_t NRF24L01_FlushTx();
uint8_t NRF24L01_FlushRx();
uint8_t NRF24L01_GetStatus();
// The received payload's width, at most NRF24L01_MAX_PAYLOAD.
uint8_t NRF24L01_GetDynamicPayloadSize();
uint8_t NRF24L01_Activate(uint8_t code);
uint8_t NRF24L01_SetBitrate(uint8_t rate);
uint8_t NRF24L01_SetPower(uint8_t index);
void NRF24L01_SetTxRxMode(RadioMode mode);
// Always 1: a missing nRF24L01 cannot be told from one that answers.
int NRF24L01_Reset();

// The CRC step of the XN297 and HS6200 layers: CRC-16-CCITT, most
// significant bit first, over the top `bits` bits of byte.
uint16_t crc16_update(uint16_t crc, uint8_t byte, uint8_t bits);
uint8_t bit_reverse(uint8_t byte);
constexpr uint16_t CRC16_INITIAL = 0xB5D2;
