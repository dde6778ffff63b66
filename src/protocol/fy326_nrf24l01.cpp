// FY326 on the nRF24L01 at 250 kbit/s: bind packets until the receiver
// answers, then a 15-byte packet every 1500 us over five channels ("FY319":
// one channel five times).
#include "platform/crc.h"
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/options.h"

namespace {

// Derives the radio address, hop channels and packet interval of this protocol and hands them to
// the shared nRF24L01 family code through one constant table. The command entry only forwards to
// that code, passing the table along. The interval depends on whether binding is still going on,
// so it is computed on request instead of being fixed.
constexpr int FY319 = 1;

void identity(NrfIdentity *id) {
    uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
    uint8_t tx[4] = {(uint8_t)s, (uint8_t)(s >> 8), (uint8_t)(s >> 16), 0};
    rand32_r(&s, 0);
    tx[3] = (uint8_t)s;
    const uint8_t a[5] = {tx[0], tx[1], tx[2], tx[3], 0x15};
    for (unsigned k = 0; k < 5; k++) id->address[k] = a[k];
    // Each entry lies in its own block of sixteen channels, so the five never coincide: tx[0] =
    // 0xA7 gives 7 and 26 for the first two.
    const uint8_t h[5] = {(uint8_t)(tx[0] & 15), (uint8_t)((tx[0] >> 4) | 0x10),
                          (uint8_t)((tx[1] & 15) | 0x20), (uint8_t)((tx[1] >> 4) | 0x30),
                          (uint8_t)((tx[2] >> 4) | 0x40)};
    for (unsigned k = 0; k < 5; k++)
        id->hops[k] = Model.proto_opts[0] == FY319 ? (uint8_t)(tx[0] & 0x7F) : h[k];
    id->hop_count = 5;
}

uint16_t period() {
    return PROTOCOL_Binding() ? 300 : 1500;
}

const NrfMember fy326 = {NRF_PLAIN, NRF24L01_BR_250K,
                         5,         15,
                         0,         -1,
                         1500,      11,
                         11,        true,
                         -1,        fy326_opts,
                         identity,  period,
                         nullptr,   NRFFAM_Answered,
                         nullptr};

} // namespace

intptr_t FY326_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(fy326, cmd);
}
