// Hubsan4's receive path: the handshake's replies, then battery reports in
// the data phase's receive windows.
#include "a7105_receive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started = (a7105_fuzz::start(11, 13), true);
    (void)started;
    a7105_fuzz::run(data, size, 10); // at least one window every 10 ms
    return 0;
}
