#pragma once
// "Range Test" (page 10): transmits at the lowest power until stopped or
// left, then at the model's power again.
#include <cstdint>

#include "gui/button.h"
#include "gui/label.h"
#include "mixer/model.h"

struct RangeObjects {
    GuiButton start;
    GuiLabel message;
};

struct RangeState {
    uint8_t testing;
    TxPower saved_power; // the model's own, while testing
    char message[80];
};

void PAGE_RangeInit(int);
void PAGE_RangeExit();
// Starts (on) or ends the test; ending restores the saved power.
void RANGE_test(int on);
