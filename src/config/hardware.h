#pragma once
// The hardware file: which radio modules are fitted, their enable pins,
// power amplifiers and configuration bytes, and the transmitter id.
#include "config/tx.h"

// Module names in module-number order, as the hardware file and messages use them.
extern const char *const MODULE_NAME[NUM_TX_MODULES];

// The hardware.ini reader's result (0, the first line in error, -1 when missing).
int CONFIG_LoadHardware();

// The module-enable defaults: the CYRF6936 module at port B, pin 12, with a
// power amplifier; every other module off.
void MCU_InitModules();
// A module-enable pin as the hardware file writes it (B12, S1F, None); 0 when malformed.
int MCU_SetPin(mcu_pin *pin, const char *text);
// The transmitter's 12-byte identity (from txid when the hardware file gives
// one); returns the bytes copied, at most 12.
int MCU_SerialNumber(uint8_t *buffer, int length);
