/*
 * Builds HS6200 packets in software and hands them to the nRF24L01 as plain payload bytes. The
 * address setter stores the address and a CRC already run over it, the configure call notes
 * whether a CRC is wanted, and the payload writer joins these into one buffer. Both therefore
 * belong before the first write, and what they set lasts until HS6200_Init clears it.
 */
#include "protocol/chips/hs6200.h"

#include <cstring>

#include "protocol/chips/nrf24l01.h"

const uint8_t hs6200_scramble[HS6200_SCRAMBLE_LEN] = {
    0x80, 0xF5, 0x3B, 0x0D, 0x6D, 0x2A, 0xF9, 0xBC, 0x51, 0x8E, 0x4C, 0xFD, 0xC1, 0x65, 0xD0};

namespace {

constexpr uint8_t REG_CONFIG = 0x00, REG_TX_ADDR = 0x10;
constexpr uint8_t CRC_BITS = 0x0C, EN_CRC = 0x08;
constexpr uint8_t NO_ACK = 0x80;

uint8_t hs6200_crc;
uint16_t hs6200_crc_init;
uint8_t hs6200_tx_addr[5];
uint8_t hs6200_address_length;
uint8_t packet_id;

uint8_t scrambled(const uint8_t *data, unsigned j) {
    return data[j] ^ hs6200_scramble[j];
}

} // namespace

void HS6200_Init() {
    hs6200_crc = 0;
    hs6200_crc_init = 0;
    memset(hs6200_tx_addr, 0, sizeof(hs6200_tx_addr));
    hs6200_address_length = 0;
    packet_id = 0;
}

void HS6200_SetTXAddr(const uint8_t *addr, uint8_t len) {
    len = len < 4 ? 4 : len > 5 ? 5 : len;
    uint8_t own[5];
    // The chip's own address serves as more preamble; the real address travels in the payload.
    memset(own, addr[len - 1] & 0x80 ? 0x55 : 0xAA, sizeof(own));
    NRF24L01_WriteRegisterMulti(REG_TX_ADDR, own, 5);
    uint16_t crc = 0xFFFF;
    for (int i = len - 1; i >= 0; i--) crc = crc16_update(crc, addr[i], 8);
    hs6200_crc_init = crc;
    memcpy(hs6200_tx_addr, addr, len);
    hs6200_address_length = len;
}

void HS6200_Configure(uint8_t flags) {
    hs6200_crc = (flags & EN_CRC) != 0;
    // The chip's CRC stays off whatever flags ask, since the CRC is appended in software.
    NRF24L01_WriteReg(REG_CONFIG, flags & (uint8_t)~CRC_BITS);
}

uint8_t HS6200_WritePayload(const uint8_t *data, uint8_t len) {
    if (len > HS6200_MAX_PAYLOAD) len = HS6200_MAX_PAYLOAD;
    uint8_t buf[32];
    unsigned n = 0;
    for (unsigned i = 0; i < hs6200_address_length; i++)
        buf[n++] = hs6200_tx_addr[hs6200_address_length - 1 - i];
    buf[n++] = hs6200_tx_addr[0];
    buf[n++] = hs6200_tx_addr[0];
    unsigned control = n;
    // Length in the top six bits, id below: len 8 with id 1 gives 0x21. The no-ack bit that
    // follows pushes the payload one bit right.
    buf[n++] = (uint8_t)((len << 2) | (packet_id & 3));
    packet_id++;
    buf[n] = NO_ACK;
    if (len) {
        buf[n++] |= (uint8_t)(scrambled(data, 0) >> 1);
        for (unsigned j = 1; j < len; j++)
            buf[n++] = (uint8_t)((scrambled(data, j) >> 1) | (scrambled(data, j - 1) << 7));
        buf[n] = (uint8_t)(scrambled(data, len - 1u) << 7);
    }
    n++;
    if (hs6200_crc) {
        uint16_t crc = hs6200_crc_init;
        for (unsigned i = control; i <= control + len; i++) crc = crc16_update(crc, buf[i], 8);
        // The last byte so far has one used bit, its top one; the CRC covers it and is then packed
        // in behind it.
        crc = crc16_update(crc, buf[control + len + 1], 1);
        uint8_t high = (uint8_t)(crc >> 8), low = (uint8_t)crc;
        buf[n - 1] |= (uint8_t)(high >> 1);
        buf[n++] = (uint8_t)((low >> 1) | (high << 7));
        buf[n++] = (uint8_t)(low << 7);
    }
    return NRF24L01_WritePayload(buf, (uint8_t)n);
}
