#pragma once
// The XN297 layer over the nRF24L01: the XN297's address preamble, data
// whitening, bit order and CRC, so that the nRF24L01 can talk to receivers
// built on it.
#include <cstdint>

// Whitening on, no address, no CRC, packet id 0; the nRF24L01's start.
void XN297_Init();
void XN297_SetTXAddr(const uint8_t *addr, uint8_t len);
void XN297_SetRXAddr(const uint8_t *addr, uint8_t len);
void XN297_Configure(uint8_t flags);
void XN297_SetScrambledMode(uint8_t on);
uint8_t XN297_WritePayload(const uint8_t *data, uint8_t len);
uint8_t XN297_ReadPayload(uint8_t *data, uint8_t len);
// Reads len bytes and the CRC after them; false (data untouched) when the
// CRC over the receive address and the bytes does not match.
bool XN297_ReadPayloadChecked(uint8_t *data, uint8_t len);
uint8_t XN297_WriteEnhancedPayload(const uint8_t *data, uint8_t len, uint8_t noack,
                                   uint16_t crc_xor);
// The received length field.
uint8_t XN297_ReadEnhancedPayload(uint8_t *data, uint8_t len);

constexpr unsigned XN297_SCRAMBLE_LEN = 35, XN297_XOROUT_LEN = 28;
extern const uint8_t xn297_scramble[XN297_SCRAMBLE_LEN];
extern const uint16_t xn297_crc_xorout_scrambled[XN297_XOROUT_LEN];
extern const uint16_t xn297_crc_xorout[XN297_XOROUT_LEN];
