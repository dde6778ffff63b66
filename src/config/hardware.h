#pragma once
// The hardware file: which radio modules are fitted, their enable pins,
// power amplifiers and configuration bytes, and the transmitter id.
#include "config/tx.h"

// Module names in module-number order, as the hardware file and messages use them.
extern const char *const MODULE_NAME[NUM_TX_MODULES];

// The hardware.ini reader's result (0, the first line in error, -1 when missing).
int CONFIG_LoadHardware();
