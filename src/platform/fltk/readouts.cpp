/*
 * Turns a zero-based read-out index into its label, value and text; inputs come first, so index
 * NUM_INPUTS is output Ch1.
 */
#include "platform/fltk/readouts.h"

#include <cstdio>

#include "controls/inputs.h"
#include "mixer/mixer.h"

void READOUT_Label(int n, char *buf, size_t len) {
    if (n < NUM_STICKS)
        snprintf(buf, len, "%s", tx_stick_names[n]);
    else if (n < NUM_INPUTS)
        INPUT_SourceName(buf, len, (unsigned)(n + 1));
    else
        snprintf(buf, len, "Ch%d", n - NUM_INPUTS + 1);
}

int32_t READOUT_Raw(int n) {
    return n < NUM_INPUTS ? CHAN_ReadInput(n + 1) : Channels[n - NUM_INPUTS];
}

void READOUT_Format(int32_t value, char *buf, size_t len) {
    // Hundredths of a percent, as "%6.2f%%" shows value / 100.
    int64_t v = value;
    // Negated in 64 bits, because -INT32_MIN does not fit in 32.
    uint64_t magnitude = (uint64_t)(v < 0 ? -v : v);
    char number[24];
    // The sign is printed apart because the division loses it below one percent: -5 becomes
    // "-0.05", and 12345 becomes "123.45".
    snprintf(number, sizeof(number), "%s%llu.%02llu", v < 0 ? "-" : "",
             (unsigned long long)(magnitude / 100), (unsigned long long)(magnitude % 100));
    snprintf(buf, len, "%6s%%", number);
}

void READOUT_Value(int n, char *buf, size_t len) {
    READOUT_Format(READOUT_Raw(n), buf, len);
}
