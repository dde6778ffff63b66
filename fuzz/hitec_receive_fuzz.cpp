// Hitec's telemetry packets (and, while binding, the receiver's answers).
#include "cc2500_receive.h"

namespace {

// The receive status's CRC bit and the two bytes that must be zero.
void fix(uint8_t *p, unsigned len) {
    if (len != 15) return;
    p[4] = p[12] = 0;
    p[14] |= 0x80;
}

// Address bytes 1-3 are bytes 2-4 of a data packet, 1-3 of a reply.
constexpr fuzz::Cc2500Receiver hitec = {20, 2, 1, 3, 8, 23, fix};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz::receive_cc2500(hitec, data, size);
}
