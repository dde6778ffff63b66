// V911S on the nRF24L01 in the XN297 format at 250 kbit/s: bind packets on
// Bind, then a 16-byte packet every 100 us over eight channels, starting at
// an offset of 0...3 in them.
#include "platform/crc.h"
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"

namespace {

void identity(NrfIdentity *id) {
    uint32_t next = NRFFAM_FourAndNext(id->address);
    unsigned r = id->address[0] % 5, offset = next & 3;
    uint8_t channels[8];
    for (unsigned k = 0; k < 8; k++) channels[k] = (uint8_t)(5 * k + 16 + r);
    if (r == 0) channels[0]++;
    for (unsigned k = 0; k < 8; k++) id->hops[k] = channels[(k + offset) % 8];
    id->hop_count = 8;
}

// Binding sends a packet every 300 us.
uint16_t period() {
    return PROTOCOL_Binding() ? 300 : 100;
}

const NrfMember v911s = {
    NRF_XN297, NRF24L01_BR_250K, 5,        16,     20,      22,      100,    5, 5, false,
    -1,        nullptr,          identity, period, nullptr, nullptr, nullptr};

} // namespace

intptr_t V911S_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(v911s, cmd);
}
