// ESky on the nRF24L01: 4-byte addresses (3 id bytes and 0xBB) at 1 Mbit/s,
// bind packets on channel 50 on Bind, then a 13-byte packet every 3333 us,
// three on each of two channels in turn.
#include "config/tx.h"
#include "platform/crc.h"
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"

namespace {

constexpr uint8_t BIND_CHANNEL = 50;

uint32_t tx_id() {
    if (Model.fixed_id) return Model.fixed_id * 65537u ^ PROTOCOL_ID_SEED;
    return (Crc(&Model, sizeof(Model)) + Crc(&Transmitter, sizeof(Transmitter))) % 999999;
}

void identity(NrfIdentity *id) {
    uint32_t tx = tx_id();
    const uint8_t a[4] = {(uint8_t)(tx >> 16), (uint8_t)(tx >> 8), (uint8_t)tx, 0xBB};
    for (unsigned k = 0; k < 4; k++) id->address[k] = a[k];
    uint32_t r = tx % 74; // the transmitter's fixed draw of 0...73
    auto c1 = (uint8_t)((5 * r + 37) % 74 + 10), c2 = (uint8_t)(5 * r % 74 + 10);
    id->bind_channel = BIND_CHANNEL;
    for (unsigned k = 0; k < 6; k++) id->hops[k] = k < 3 ? c1 : c2;
    id->hop_count = 6;
}

const NrfMember esky = {NRF_PLAIN, NRF24L01_BR_1M, 4,  13,      20,       3333,    3333,    6,
                        6,         false,          -1, nullptr, identity, nullptr, nullptr, nullptr,
                        nullptr};

} // namespace

intptr_t ESKY_Cmds(enum ProtoCmds cmd) {
    // No reset of the module on stop and probe.
    if (cmd == PCMD_DEINIT || cmd == PCMD_PROBE) return 0;
    return NRFFAM_Cmds(esky, cmd);
}
