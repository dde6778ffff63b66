// Bugs3's receive path: the bind reply that gives the receiver id, then the
// receiver's signal and battery reports.
#include "a7105_receive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started = (a7105_fuzz::start(13, 10), PROTOCOL_Bind(), true);
    (void)started;
    a7105_fuzz::run(data, size, 1); // a receive window every 4 µs
    return 0;
}
