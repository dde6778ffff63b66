// FrskyX's telemetry frames: the link sequence and the S.Port stream.
#include "cc2500_receive.h"

namespace {

// A frame's CRC over bytes 3...12, the reflected CCITT polynomial's table
// used most significant byte first.
void fix(uint8_t *p, unsigned len) {
    if (len != 17) return;
    p[0] = 0x0E;
    uint16_t crc = 0;
    for (unsigned i = 3; i <= 12; i++) {
        uint16_t e = (uint8_t)(p[i] ^ (crc >> 8));
        for (int b = 0; b < 8; b++) e = e & 1 ? (uint16_t)((e >> 1) ^ 0x8408) : (uint16_t)(e >> 1);
        crc = (uint16_t)((crc << 8) ^ e);
    }
    p[13] = (uint8_t)(crc >> 8);
    p[14] = (uint8_t)crc;
}

constexpr fuzz::Cc2500Receiver frskyx = {16, 1, 1, 2, 32, 1, fix};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz::receive_cc2500(frskyx, data, size);
}
