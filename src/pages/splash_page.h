#pragma once
// The Welcome page: the splash picture and the firmware's build, shown for
// the transmitter's splash delay after power-on, then the main page.
#include <cstdint>

#include "gui/image.h"
#include "gui/label.h"

struct SplashObjects {
    GuiImage picture;
    GuiLabel build;
};

struct SplashState {
    bool timing;
    uint32_t since;   // the first event
    uint32_t touches; // CHAN_TouchesSeen when the page opened
};

void PAGE_SplashInit(int);
void PAGE_SplashEvent();
void PAGE_SplashExit();
