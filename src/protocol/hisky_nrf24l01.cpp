// HiSky on the nRF24L01: 5-byte addresses from the second seed at 1 Mbit/s
// ("HK310 3Ch": 250 kbit/s), bind packets on Bind, then a 10-byte packet
// every 100 us (the first after 1000) over twenty channels.
#include "protocol/chips/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/options.h"

namespace {

constexpr unsigned OPT_FORMAT = 0, FORMAT_HK310 = 1;
constexpr uint8_t HOPS = 20;
static_assert(HOPS <= NRFFAM_MAX_HOPS);

// The channels 2 ... 74 fall into bands of ten (the last one of three);
// no band takes more than eight of the twenty, so the hops spread over the
// band. Eight bands of eight leave room for twenty whatever the parity, and
// the generator's full period reaches every channel, so the search ends.
constexpr uint8_t BAND_WIDTH = 10, BAND_LIMIT = 8, BANDS = (73 + BAND_WIDTH - 1) / BAND_WIDTH;

bool hk310() {
    return Model.proto_opts[OPT_FORMAT] == FORMAT_HK310;
}

// Candidates (x >> 8) mod 73 + 2 of the generator started at s; a channel is
// taken when its parity differs from s's and its band is not full. Channels
// may repeat.
void spread_hops(uint32_t s, uint8_t *hops) {
    uint8_t in_band[BANDS] = {};
    uint32_t x = s;
    for (unsigned k = 0; k < HOPS; k++) {
        uint8_t c, band;
        do {
            x = x * 1664525u + 1013904223u;
            c = (uint8_t)((x >> 8) % 73 + 2);
            band = (uint8_t)((c - 2) / BAND_WIDTH);
        } while ((c & 1) == (s & 1) || in_band[band] >= BAND_LIMIT);
        in_band[band]++;
        hops[k] = c;
    }
}

void identity(NrfIdentity *id) {
    uint32_t s = NRFFAM_SecondSeedAddress(id->address);
    if (hk310())
        for (unsigned k = 0; k < HOPS; k++) id->hops[k] = (uint8_t)(s % 50 + k);
    else
        spread_hops(s, id->hops);
    id->hop_count = HOPS;
}

uint8_t rate() {
    return hk310() ? NRF24L01_BR_250K : NRF24L01_BR_1M;
}

const NrfMember hisky = {
    NRF_PLAIN, NRF24L01_BR_1M, 5,        10,      20,   8000,    100,    7, 6, false,
    -1,        hisky_opts,     identity, nullptr, rate, nullptr, nullptr};

} // namespace

intptr_t HiSky_Cmds(enum ProtoCmds cmd) {
    return NRFFAM_Cmds(hisky, cmd);
}
