#pragma once
// The main page: the header (menus, model name, clock, battery, transmit
// power) and the model's layout elements, refreshed once per slow tick
// where what they show changed.
#include <cstdint>

#include "gui/bargraph.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/label.h"
#include "mixer/model.h"

union MainElementObject {
    GuiLabel box;      // value boxes, battery and power read-outs
    GuiImage image;    // toggles and the model picture
    GuiBarGraph graph; // bar graphs and trims
};

struct MainPageObjects {
    GuiButton options, model_menu;
    GuiLabel name, clock, battery;
    GuiImage battery_icon, power;
    MainElementObject elem[NUM_LAYOUT_ELEMS];
};

// What the page is showing on top of itself.
constexpr uint8_t MAIN_NORMAL = 0, MAIN_MODEL_LOAD = 1, MAIN_TELEM_MONITOR = 2;

struct MainPageState {
    int32_t elem_val[NUM_LAYOUT_ELEMS]; // what each element last showed
    bool elem_shown[NUM_LAYOUT_ELEMS];  // the element has an object
    uint16_t battery;                   // last shown, in 10 mV
    uint32_t minute;                    // of the header clock
    uint8_t ignore_release;
    uint8_t submode;
};

void PAGE_MainInit(int page);
void PAGE_MainEvent();
void PAGE_MainExit();
