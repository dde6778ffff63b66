// YD717 on the nRF24L01: 5-byte addresses at 1 Mbit/s on channel 60; bind
// packets every 1000 us until the receiver answers, then a packet every
// 500 us (8 bytes, 9 for "Ni Hui" and "SymaX4").
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/options.h"

namespace {

enum Format { YD717, SKY_WALKER, XINXUN, NI_HUI, SYMAX4 };
constexpr uint8_t CHANNEL = 60;

void identity(NrfIdentity *id) {
    uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
    const uint8_t a[5] = {(uint8_t)(s >> 24), (uint8_t)(s >> 16), (uint8_t)(s >> 8), (uint8_t)s,
                          0xC1};
    for (unsigned k = 0; k < 5; k++) id->address[k] = a[k];
    id->hops[0] = CHANNEL;
    id->hop_count = 1;
}

uint16_t period() {
    return PROTOCOL_Binding() ? 1000 : 500;
}

const NrfMember yd717 = {
    NRF_PLAIN, NRF24L01_BR_1M,  5,      8, 0, -1, 500, 9, 5, true, -1, yd717_opts, identity, period,
    nullptr,   NRFFAM_Answered, nullptr};
const NrfMember yd717_long = {
    NRF_PLAIN, NRF24L01_BR_1M,  5,      9, 0, -1, 500, 9, 5, true, -1, yd717_opts, identity, period,
    nullptr,   NRFFAM_Answered, nullptr};

} // namespace

intptr_t YD717_Cmds(enum ProtoCmds cmd) {
    Format f = (Format)Model.proto_opts[0];
    return NRFFAM_Cmds(f == NI_HUI || f == SYMAX4 ? yd717_long : yd717, cmd);
}
