#pragma once
// "Telemetry config" (page 4): the model's six telemetry alarms, each a
// value, a direction and a limit.
#include "gui/label.h"
#include "gui/textsel.h"
#include "mixer/model.h"

struct TelemConfigObjects {
    GuiLabel name[NUM_TELEM_ALARMS];
    GuiTextSelect source[NUM_TELEM_ALARMS], direction[NUM_TELEM_ALARMS], limit[NUM_TELEM_ALARMS];
};

void PAGE_TelemconfigInit(int);
