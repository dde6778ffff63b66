#pragma once
// "Scanner" (page 14): the CYRF6936 listens on each of the 80 channels in
// turn, with the protocol stopped, and a bar shows each one's strength.
#include <cstdint>

#include "gui/bargraph.h"
#include "gui/button.h"

constexpr unsigned SCANNER_CHANNELS = 80;

struct ScannerObjects {
    GuiButton enable, mode, attenuator;
    GuiBarGraph bar[SCANNER_CHANNELS];
};

struct ScannerState {
    uint8_t strength[SCANNER_CHANNELS];
    uint8_t channel;
    uint8_t tuned;   // the chip listens on channel
    uint8_t samples; // taken on channel
    uint8_t on, average, attenuated;
    uint8_t stopped_protocol; // turning on stopped it: turning off starts it again
};

void PAGE_ScannerInit(int);
void PAGE_ScannerEvent();
void PAGE_ScannerExit();
