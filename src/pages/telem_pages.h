#pragma once
// The telemetry monitor (page 9): the values of the protocol's telemetry
// layout, flashing while an alarm sounds, dark while stale. It also opens
// as a sub-screen of another page, whose event then calls
// PAGE_TelemtestEvent.
#include <cstdint>

#include "gui/label.h"

constexpr unsigned TELEM_MONITOR_ITEMS = 27; // the largest layout's values

struct TelemMonitorObjects {
    GuiLabel message;
    GuiLabel name[TELEM_MONITOR_ITEMS];
    GuiLabel value[TELEM_MONITOR_ITEMS];
};

void PAGE_TelemtestInit(int);
void PAGE_TelemtestEvent();
void PAGE_TelemtestModal(void (*return_page)(int), int arg);
