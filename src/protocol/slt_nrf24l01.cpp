// SLT on the nRF24L01: 4-byte addresses (the id) at 250 kbit/s, bind packets
// at every start, then one packet per 20 ms cycle of two callbacks (the
// packet, 1000 us, 19000 us) over fifteen channels; the payload's length
// depends on the format.
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/options.h"

namespace {

constexpr unsigned OPT_FORMAT = 0;
enum Format { V1, V2, Q100, Q200, MR100, FORMATS };
// The mark, the channels the format carries and the sum.
constexpr uint8_t payloads[FORMATS] = {7, 11, 11, 11, 15};
constexpr uint16_t steps[2] = {1000, 19000};
constexpr uint8_t HOPS = 15, STEP = 7;
static_assert(HOPS <= NRFFAM_MAX_HOPS);

// Taken with the identity, so that a format changed on the options page
// changes hops and payload together, at the next start.
unsigned chosen_format = V1;

unsigned format() {
    return chosen_format;
}

void choose_format() {
    unsigned f = (unsigned)Model.proto_opts[OPT_FORMAT];
    chosen_format = f < FORMATS ? f : (unsigned)V1;
}

// Six bits of b from bit 2j on, wrapping round the byte: the four windows of
// a byte hold each of its bits at least twice.
uint8_t window(uint8_t b, unsigned j) {
    unsigned shift = 2 * j;
    return (uint8_t)(((b >> shift) | (b << (8 - shift))) & 0x3F);
}

// Channel i from window i mod 4 of id byte i / 4 (the last byte gives three),
// plus 3 on the first two bytes and 16 on the last two, so at most 79. One
// already taken, or at or above the format's limit, moves on by 7 modulo
// the limit; 7 and the limits (80, 45) share no factor, so every channel
// below the limit comes round before the search could end.
void spread_hops(const uint8_t id[4], uint8_t *hops) {
    const unsigned limit = format() == Q200 ? 45 : 80;
    bool taken[80] = {};
    for (unsigned i = 0; i < HOPS; i++) {
        unsigned byte = i / 4;
        unsigned c = window(id[byte], i % 4) + (byte < 2 ? 3u : 16u);
        while (c >= limit || taken[c]) c = (c + STEP) % limit;
        taken[c] = true;
        hops[i] = (uint8_t)c;
    }
}

void identity(NrfIdentity *id) {
    choose_format();
    uint32_t s = NRFFAM_Identity(PROTOCOL_ID_SEED);
    for (unsigned k = 0; k < 4; k++) id->address[k] = (uint8_t)(s >> (24 - 8 * k));
    spread_hops(id->address, id->hops);
    id->hop_count = HOPS;
}

uint8_t payload() {
    return payloads[format()];
}

const NrfMember slt = {
    NRF_PLAIN, NRF24L01_BR_250K, 4,       7,       20,      -1,      20000, 13,      13,   true, -1,
    slt_opts,  identity,         nullptr, nullptr, nullptr, nullptr, false, payload, steps};

} // namespace

intptr_t SLT_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(slt, cmd);
}
