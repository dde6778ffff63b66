// The two-way FrSky protocol's telemetry packets and their hub stream.
#include "cc2500_receive.h"

namespace {

// The length byte (length - 3) and the receive status's CRC bit.
void fix(uint8_t *p, unsigned len) {
    if (len < 3) return;
    p[0] = (uint8_t)(len - 3);
    p[len - 1] |= 0x80;
}

constexpr fuzz::Cc2500Receiver frsky = {14, 1, 1, 2, 32, 1, fix};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz::receive_cc2500(frsky, data, size);
}
