#pragma once
// The XN297 layer over the nRF24L01: the XN297's address preamble, data
// whitening, bit order and CRC, so that the nRF24L01 can talk to receivers
// built on it.
#include <cstdint>

// The XN297's preamble on the air is 0x71 0x0F 0x55; a chip sending the
// format puts what its own preamble and sync (or address) do not cover in
// front of the frame.
constexpr uint8_t XN297_PREAMBLE_END = 0x55;

// What a frame is built from: the address (sent last byte first), the data
// whitening and the CRC.
struct Xn297Link {
    uint8_t addr_len; // 3...5 (0 before an address is set)
    uint8_t addr[5];
    bool scramble;
    bool crc;
};
// The frame of len payload bytes into out (room bytes): with lead the
// preamble's last byte first, then the address, the payload in the XN297's
// bit order, both whitened when on, and the CRC over address and payload.
// Payload that does not fit the room (or the CRC's table) is left out; the
// frame's length.
unsigned XN297_BuildFrame(const Xn297Link &link, bool lead, const uint8_t *data, uint8_t len,
                          uint8_t *out, unsigned room);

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
