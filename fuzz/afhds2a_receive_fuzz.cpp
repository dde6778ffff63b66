// AFHDS-2A's receive path: bind replies while it looks for a receiver, then
// sensor reports and settings requests in the data phase.
#include "a7105_receive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started = (a7105_fuzz::start(10, 14), PROTOCOL_Bind(), true);
    (void)started;
    a7105_fuzz::run(data, size, 4); // a receive window every 3.85 ms
    return 0;
}
