#pragma once
// Arguments shared by the chip drivers' mode operations.
enum RadioMode { RADIO_IDLE = 0, RADIO_TX = 1, RADIO_RX = 2 };
