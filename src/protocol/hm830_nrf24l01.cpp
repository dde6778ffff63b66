// HM830 on the nRF24L01 at 1 Mbit/s: bind packets on channel 8 every
// 20000 us until the receiver acknowledges, then a 7-byte packet every
// 14000 us over a fixed list of channels.
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"

namespace {

constexpr uint8_t BIND_CHANNEL = 8;
constexpr uint8_t channels[5] = {0x0C, 0x1E, 0x30, 0x42, 0x54};

void identity(NrfIdentity *id) {
    uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
    const uint8_t a[5] = {(uint8_t)s, (uint8_t)(s >> 8), (uint8_t)(s >> 16), 0xEE, 0xC2};
    for (unsigned k = 0; k < 5; k++) id->address[k] = a[k];
    for (unsigned k = 0; k < 5; k++) id->hops[k] = channels[k];
    id->hop_count = 5;
    id->bind_channel = BIND_CHANNEL;
}

uint16_t period() {
    return PROTOCOL_Binding() ? 20000 : 14000;
}

const NrfMember hm830 = {
    NRF_PLAIN, NRF24L01_BR_1M,  5,      7, 0, -1, 14000, 5, 5, true, -1, nullptr, identity, period,
    nullptr,   NRFFAM_Answered, nullptr};

} // namespace

intptr_t HM830_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(hm830, cmd);
}
