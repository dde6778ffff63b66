#pragma once
// The channel, input and button monitors (pages 11, 12 and 13), refreshed
// once per slow tick. The channel monitor also opens as a sub-screen of
// other pages, whose event function then calls PAGE_ChantestEvent.
#include <cstdint>

#include "controls/buttons.h"
#include "gui/bargraph.h"
#include "gui/label.h"
#include "gui/scrollbar.h"
#include "mixer/model.h"
#include "platform/channels.h"

// More bars than two rows hold are shown 28 at a time, a row of 14 a step.
constexpr unsigned MONITOR_MAX_BARS = 28;
constexpr unsigned MONITOR_MAX_ITEMS = MAX_PPM_IN_CHANNELS + NUM_INPUTS;

struct MonitorBarObjects {
    GuiLabel name[MONITOR_MAX_BARS];
    GuiBarGraph bar[MONITOR_MAX_BARS];
    GuiLabel value[MONITOR_MAX_BARS];
    GuiScrollbar scroll;
};

struct MonitorButtonObjects {
    GuiLabel lock;
    GuiLabel indicator[NUM_KEYS];
    GuiLabel name[NUM_KEYS];
};

union MonitorObjects {
    MonitorBarObjects bars;
    MonitorButtonObjects buttons;
};

void PAGE_ChantestInit(int);
void PAGE_InputtestInit(int);
void PAGE_ButtontestInit(int);
void PAGE_ChantestEvent();
void PAGE_ChantestExit();
// The channel monitor over another page: leaving it calls return_page(arg).
void PAGE_ChantestModal(void (*return_page)(int), int arg);
// Whether the hardware has key number key (1...18): the hardware file may
// mark keys absent.
bool PAGE_KeyPresent(unsigned key);
