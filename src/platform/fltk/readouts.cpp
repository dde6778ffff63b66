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

void READOUT_Value(int n, char *buf, size_t len) {
    int32_t v = n < NUM_INPUTS ? CHAN_ReadInput(n + 1) : Channels[n - NUM_INPUTS];
    snprintf(buf, len, "%6.2f%%", (double)v * 100 / 10000);
}
