// One input checked as a headless script, as --script checks it before a
// run. Besides surviving, a refusal must be one short line of printable
// characters, whatever bytes the script holds.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"

#include "platform/headless/headless.h"

namespace {

// "script line N: WHAT: " (WHAT may list the key names, some 200
// characters) and at most 100 shown characters, four bytes each when
// escaped, and the mark of a cut.
constexpr size_t MAX_MESSAGE = 64 + 200 + 100 * 4 + 3;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::quiet_host();
    std::string message;
    int line = HEADLESS_CheckScript(reinterpret_cast<const char *>(data), size, &message);
    if (line == 0) {
        if (!message.empty()) abort();
        return 0;
    }
    if (message.empty() || message.size() > MAX_MESSAGE) abort();
    for (char c : message)
        if (!isprint((unsigned char)c)) abort();
    return 0;
}
