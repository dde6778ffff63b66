// NCC1701 on the nRF24L01: 5-byte addresses at 250 kbit/s; bind packets
// until the receiver answers with its two channels (each 0...125, or the
// answer is refused), then a 16-byte packet every 10333 us on them, the
// receiver heard after every fourth (FrSky layout). Every payload passes
// through the protocol's scrambling, both ways.
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/nrf24l01_telemetry.h"
#include "services/telemetry.h"

namespace {

constexpr uint8_t BIND_CHANNEL = 4, MAX_CHANNEL = 125;
constexpr uint8_t keystream[16] = {0x5B, 0x2E, 0x91, 0xC4, 0x07, 0x7A, 0xE3, 0x38,
                                   0xAD, 0x16, 0x6F, 0xB2, 0x49, 0xD0, 0x85, 0x1C};

uint8_t rx_channels[2];
bool answered;

void identity(NrfIdentity *id) {
    NRFFAM_FourAndNext(id->address);
    if (!answered) {
        id->hops[0] = BIND_CHANNEL;
        id->hop_count = 1;
        return;
    }
    id->hops[0] = rx_channels[0], id->hops[1] = rx_channels[1];
    id->hop_count = 2;
}

void scramble(uint8_t *data, uint8_t len) {
    for (unsigned i = 0; i < len && i < sizeof(keystream); i++) data[i] ^= keystream[i];
}

// The answer: the mark, then the two channels.
bool reply(const uint8_t *data, uint8_t len) {
    if (len < 3 || data[0] != NRFFAM_ANSWER_MARK) return false;
    if (data[1] > MAX_CHANNEL || data[2] > MAX_CHANNEL) return false;
    rx_channels[0] = data[1], rx_channels[1] = data[2];
    answered = true;
    return true;
}

uint16_t period() {
    return PROTOCOL_Binding() ? 2000 : 10333;
}

const NrfReceiver receiver = {NRFTELEM_Frsky, nullptr, 4, false, nullptr};
const NrfMember ncc1701 = {
    NRF_PLAIN, NRF24L01_BR_250K, 5,      16,      0,     -1,       10333, 5,       5,  true,     -1,
    nullptr,   identity,         period, nullptr, reply, scramble, false, nullptr, {}, &receiver};

} // namespace

intptr_t NCC1701_Cmds(enum ProtoCmds cmd) {
    if (cmd == PCMD_INIT || cmd == PCMD_BIND) answered = false;
    if (cmd == PCMD_TELEM_STATE) return PROTO_TELEM_ON;
    if (cmd == PCMD_TELEM_TYPE) return TELEM_FRSKY;
    return NRFFAM_Cmds(ncc1701, cmd);
}
