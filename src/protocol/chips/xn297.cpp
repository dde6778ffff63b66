/*
 * Turns payloads into XN297 frames that the nRF24L01 carries as raw bytes, and turns received
 * bytes back. The setters keep addresses, whitening and CRC choice in file state for the read and
 * write calls; XN297_BuildFrame takes the same facts as an argument and touches no state.
 * XN297_SetTXAddr sets the address length that the receive side also counts from, so it belongs
 * before XN297_SetRXAddr, as does the whitening mode. Payload bytes are reversed, then whitened,
 * then run through the CRC.
 */
#include "protocol/chips/xn297.h"

#include <cstring>

#include "protocol/chips/nrf24l01.h"

const uint8_t xn297_scramble[XN297_SCRAMBLE_LEN] = {
    0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88,
    0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62, 0x97, 0xD5, 0x0B, 0x79, 0xCA, 0xCC,
    0x1B, 0x5D, 0x19, 0x10, 0x24, 0xD3, 0xDC, 0x3F, 0x8E, 0xC5, 0x2F};

const uint16_t xn297_crc_xorout_scrambled[XN297_XOROUT_LEN] = {
    0x0000, 0x3448, 0x9BA7, 0x8BBB, 0x85E1, 0x3E8C, 0x451E, 0x18E6, 0x6B24, 0xE7AB,
    0x3828, 0x814B, 0xD461, 0xF494, 0x2503, 0x691D, 0xFE8B, 0x9BA7, 0x8B17, 0x2920,
    0x8B5F, 0x61B1, 0xD391, 0x7401, 0x2138, 0x129F, 0xB3A0, 0x2988};

const uint16_t xn297_crc_xorout[XN297_XOROUT_LEN] = {
    0x0000, 0x3D5F, 0xA6F1, 0x3A23, 0xAA16, 0x1CAF, 0x62B2, 0xE0EB, 0x0821, 0xBE07,
    0x5F1A, 0xAF15, 0x4F0A, 0xAD24, 0x5E48, 0xED34, 0x068C, 0xF2C9, 0x1852, 0xDF36,
    0x129D, 0xB17C, 0xD5F5, 0x70D7, 0xB798, 0x5133, 0x67DB, 0xD94E};

namespace {

constexpr uint8_t REG_CONFIG = 0x00, REG_SETUP_AW = 0x03, REG_RX_ADDR_P0 = 0x0A, REG_TX_ADDR = 0x10;
constexpr uint8_t CRC_BITS = 0x0C, EN_CRC = 0x08;
constexpr unsigned MAX_PAYLOAD = 32; // the nRF24L01's FIFO entry
constexpr uint8_t own_address[6] = {0x55, 0x0F, 0x71, 0x0C, 0x00, 0x00};

uint8_t xn297_scramble_enabled;
uint8_t xn297_addr_len;
uint8_t xn297_tx_addr[5];
uint8_t xn297_rx_addr[5];
uint8_t xn297_crc;
uint8_t packet_id; // of enhanced packets, 0...3

uint8_t clamp_len(uint8_t len) {
    return len < 3 ? 3 : len > 5 ? 5 : len;
}

uint8_t whiten(uint8_t byte, unsigned k, bool on) {
    // Address and payload share one running index k; bytes past the table's end go out unwhitened.
    return on && k < XN297_SCRAMBLE_LEN ? byte ^ xn297_scramble[k] : byte;
}

uint8_t whiten(uint8_t byte, unsigned k) {
    return whiten(byte, k, xn297_scramble_enabled);
}

unsigned prefix_len() {
    // With a 3-byte address the chip's own address has no place for the closing 0x55, so the
    // payload must start with it.
    return xn297_addr_len < 4 ? 1 : 0;
}

// The optional 0x55 and the address, last byte first, whitened from index 0.
unsigned put_address(const Xn297Link &link, bool lead, uint8_t *buf) {
    unsigned n = 0;
    if (lead) buf[n++] = XN297_PREAMBLE_END;
    for (unsigned i = 0; i < link.addr_len; i++)
        buf[n++] = whiten(link.addr[link.addr_len - 1 - i], i, link.scramble);
    return n;
}

unsigned head_len(const Xn297Link &link, bool lead) {
    return (lead ? 1u : 0u) + link.addr_len;
}

// The transmit side of the layer's state.
Xn297Link tx_link() {
    Xn297Link link{xn297_addr_len, {}, xn297_scramble_enabled != 0, xn297_crc != 0};
    memcpy(link.addr, xn297_tx_addr, sizeof(link.addr));
    return link;
}

uint16_t crc_over(const uint8_t *buf, unsigned from, unsigned to) {
    uint16_t crc = CRC16_INITIAL;
    for (unsigned i = from; i < to; i++) crc = crc16_update(crc, buf[i], 8);
    return crc;
}

uint8_t fit(uint8_t len, unsigned room) {
    return len > room ? (uint8_t)room : len;
}

// Received bytes back to the sender's: bit order, then the whitening.
void unwhiten(uint8_t *data, uint8_t len) {
    for (unsigned i = 0; i < len; i++) {
        // The chip has already taken the address off, so payload whitening resumes at index
        // addr_len.
        unsigned k = xn297_addr_len + i;
        data[i] = bit_reverse(data[i]);
        if (xn297_scramble_enabled && k < XN297_SCRAMBLE_LEN)
            data[i] ^= bit_reverse(xn297_scramble[k]);
    }
}

} // namespace

void XN297_Init() {
    xn297_scramble_enabled = 1;
    xn297_addr_len = 0;
    memset(xn297_tx_addr, 0, sizeof(xn297_tx_addr));
    memset(xn297_rx_addr, 0, sizeof(xn297_rx_addr));
    xn297_crc = 0;
    packet_id = 0;
}

void XN297_SetTXAddr(const uint8_t *addr, uint8_t len) {
    len = clamp_len(len);
    xn297_addr_len = len;
    NRF24L01_WriteReg(REG_SETUP_AW, (uint8_t)(len - 2));
    // The chip sends its address last byte first, so 4 or 5 bytes end in 0x71 0x0F 0x55. With 3,
    // starting one byte later gives 0x0C 0x71 0x0F, and the 0x55 comes from the payload.
    NRF24L01_WriteRegisterMulti(REG_TX_ADDR, own_address + (len == 3 ? 1 : 0), 5);
    memcpy(xn297_tx_addr, addr, len);
}

void XN297_SetRXAddr(const uint8_t *addr, uint8_t len) {
    len = clamp_len(len);
    memcpy(xn297_rx_addr, addr, len);
    uint8_t reg[5] = {};
    memcpy(reg, addr, len);
    // The chip compares whitened bits, so the register gets the whitened address; the last byte is
    // sent first and takes index 0. An address length still at 0 leaves it plain.
    for (unsigned i = 0; i < xn297_addr_len && i < 5; i++)
        if (xn297_scramble_enabled) reg[i] ^= xn297_scramble[xn297_addr_len - 1 - i];
    NRF24L01_WriteReg(REG_SETUP_AW, (uint8_t)(len - 2));
    NRF24L01_WriteRegisterMulti(REG_RX_ADDR_P0, reg, 5);
}

void XN297_Configure(uint8_t flags) {
    // The flag is kept for the software CRC and masked from the chip: 0x0E is written as 0x02.
    xn297_crc = (flags & EN_CRC) != 0;
    NRF24L01_WriteReg(REG_CONFIG, flags & (uint8_t)~CRC_BITS);
}

void XN297_SetScrambledMode(uint8_t on) {
    xn297_scramble_enabled = on;
}

unsigned XN297_BuildFrame(const Xn297Link &link, bool lead, const uint8_t *data, uint8_t len,
                          uint8_t *out, unsigned room) {
    unsigned check = link.crc ? 2 : 0;
    // Turning away a room too small for address and CRC keeps the unsigned subtraction below from
    // wrapping.
    if (link.addr_len > sizeof(link.addr) || room < head_len(link, lead) + check) return 0;
    unsigned n = put_address(link, lead, out);
    unsigned start = lead ? 1 : 0;
    // What does not fit the room is left out, and with the CRC what its
    // table has no entry for.
    len = fit(len, room - n - check);
    // With a 3-byte address 27 bytes may pass, reaching entry 3 + 27 - 3 = 27, the last.
    if (link.crc) len = fit(len, XN297_XOROUT_LEN + 2u - link.addr_len);
    for (unsigned i = 0; i < len; i++)
        out[n++] = whiten(bit_reverse(data[i]), link.addr_len + i, link.scramble);
    if (link.crc) {
        // Before an address is set the count starts at the table's first entry.
        unsigned entry = link.addr_len + len < 3 ? 0 : link.addr_len + len - 3u;
        // The CRC starts behind the lead byte and runs over the whitened bytes. The XOR value
        // depends on the total length: 5 address and 15 payload bytes use entry 17.
        uint16_t crc = crc_over(out, start, n);
        crc ^= link.scramble ? xn297_crc_xorout_scrambled[entry] : xn297_crc_xorout[entry];
        out[n++] = (uint8_t)(crc >> 8);
        out[n++] = (uint8_t)crc;
    }
    return n;
}

uint8_t XN297_WritePayload(const uint8_t *data, uint8_t len) {
    uint8_t buf[MAX_PAYLOAD];
    // A 5-byte address leaves the most room in the chip's FIFO entry: 25
    // bytes, entry 27.
    static_assert(5 - 3 + (MAX_PAYLOAD - 5 - 2) < XN297_XOROUT_LEN);
    unsigned n = XN297_BuildFrame(tx_link(), prefix_len() != 0, data, len, buf, MAX_PAYLOAD);
    return NRF24L01_WritePayload(buf, (uint8_t)n);
}

uint8_t XN297_ReadPayload(uint8_t *data, uint8_t len) {
    len = fit(len, MAX_PAYLOAD);
    uint8_t status = NRF24L01_ReadPayload(data, len);
    unwhiten(data, len);
    return status;
}

bool XN297_ReadPayloadChecked(uint8_t *data, uint8_t len) {
    // The CRC follows the payload in the FIFO entry, and its table entry
    // must exist.
    len = fit(fit(len, MAX_PAYLOAD - 2u), XN297_XOROUT_LEN - 1u + 3u - clamp_len(xn297_addr_len));
    uint8_t raw[MAX_PAYLOAD];
    NRF24L01_ReadPayload(raw, (uint8_t)(len + 2));
    uint16_t crc = CRC16_INITIAL;
    // The sender's CRC began with the whitened address, which the chip does not deliver, so it is
    // rebuilt here from the receive address.
    for (unsigned i = 0; i < xn297_addr_len; i++)
        crc = crc16_update(crc, whiten(xn297_rx_addr[xn297_addr_len - 1 - i], i), 8);
    // raw is still whitened and bit-reversed here, as the CRC needs.
    for (unsigned i = 0; i < len; i++) crc = crc16_update(crc, raw[i], 8);
    unsigned entry = clamp_len(xn297_addr_len) - 3u + len;
    crc ^= xn297_scramble_enabled ? xn297_crc_xorout_scrambled[entry] : xn297_crc_xorout[entry];
    if (crc != (uint16_t)(raw[len] << 8 | raw[len + 1])) return false;
    memcpy(data, raw, len);
    unwhiten(data, len);
    return true;
}

uint8_t XN297_WriteEnhancedPayload(const uint8_t *data, uint8_t len, uint8_t noack,
                                   uint16_t crc_xor) {
    uint8_t buf[MAX_PAYLOAD];
    unsigned n = put_address(tx_link(), prefix_len() != 0, buf);
    unsigned k = xn297_addr_len;
    len = fit(len, MAX_PAYLOAD - n - 2 - (xn297_crc ? 2 : 0));
    // For an empty payload nothing is sent and the packet id does not advance.
    if (!len) return 0;
    // Seven bits of length, two of id, one no-ack: before whitening, len 8 with id 2 gives 0x11
    // and a clear top bit in the next byte.
    buf[n++] = whiten((uint8_t)((len << 1) | (packet_id >> 1)), k++);
    buf[n++] =
        whiten((uint8_t)((packet_id << 7) | ((noack & 1) << 6) | (bit_reverse(data[0]) >> 2)), k++);
    for (unsigned i = 0; i + 1 < len; i++)
        buf[n++] =
            whiten((uint8_t)((bit_reverse(data[i]) << 6) | (bit_reverse(data[i + 1]) >> 2)), k++);
    uint8_t last = (uint8_t)(bit_reverse(data[len - 1]) << 6);
    // Whitening touches the two used bits; the six below must stay zero for the CRC step and for
    // the CRC bits placed there.
    if (xn297_scramble_enabled && k < XN297_SCRAMBLE_LEN) last ^= xn297_scramble[k] & 0xC0;
    buf[n++] = last;
    if (xn297_crc) {
        uint16_t crc = crc_over(buf, prefix_len(), n - 1);
        crc = crc16_update(crc, buf[n - 1], 2);
        crc ^= crc_xor;
        // The CRC starts two bits into this byte: 0xABCD adds 0x2A here, then 0xF3 and 0x40
        // follow.
        buf[n - 1] |= (uint8_t)(crc >> 10);
        buf[n++] = (uint8_t)(((crc & 0xFF) >> 2) | ((crc >> 8) << 6));
        buf[n++] = (uint8_t)(crc << 6);
    }
    packet_id = (uint8_t)((packet_id + 1) & 3);
    return NRF24L01_WritePayload(buf, (uint8_t)n);
}

uint8_t XN297_ReadEnhancedPayload(uint8_t *data, uint8_t len) {
    uint8_t raw[MAX_PAYLOAD];
    // Payload byte i needs the table up to index addr_len + i + 2, and the
    // FIFO entry holds len + 2 bytes.
    len = fit(fit(len, XN297_SCRAMBLE_LEN - xn297_addr_len - 2u), MAX_PAYLOAD - 2u);
    NRF24L01_ReadPayload(raw, (uint8_t)(len + 2));
    const uint8_t *s = xn297_scramble + xn297_addr_len;
    uint8_t first = xn297_scramble_enabled ? raw[0] ^ s[0] : raw[0];
    for (unsigned i = 0; i < len; i++) {
        // Skipping the ten header bits leaves a payload byte across two raw ones; the whitening is
        // cut at the same offset.
        data[i] = bit_reverse((uint8_t)((raw[i + 1] << 2) | (raw[i + 2] >> 6)));
        if (xn297_scramble_enabled)
            data[i] ^= bit_reverse((uint8_t)((s[i + 1] << 2) | (s[i + 2] >> 6)));
    }
    // This is the sender's 7-bit length, 0 to 127, which can differ from the number of bytes
    // stored.
    return first >> 1;
}
