#pragma once
// "Timers" (page 3): the kind, source, reset source and start time of each
// of the four timers; and "Set permanent timer" (page 18), which adds to
// or sets a permanent timer's count.
#include <cstdint>

#include "gui/button.h"
#include "gui/label.h"
#include "gui/textsel.h"
#include "mixer/model.h"

constexpr unsigned TIMER_PAGE_ROWS = 4;

struct TimerColumnObjects {
    GuiLabel label[TIMER_PAGE_ROWS];
    GuiTextSelect kind, src, resetsrc, start;
    GuiButton reset, set_to;
};

struct SetTimerObjects {
    GuiLabel caption[3], actual, entered, result;
    GuiLabel unit[3];
    GuiTextSelect hms[3];
    GuiButton add, set;
};

union TimerPageObjects {
    TimerColumnObjects timer[NUM_TIMERS];
    SetTimerObjects set;
};

struct TimerPageState {
    uint8_t timer;  // the permanent timer being set
    uint8_t hms[3]; // hours, minutes, seconds to add or set
    int32_t result; // what leaving stores
};

void PAGE_TimerInit(int);
void PAGE_TimerEvent();
// The timer page's rows for one timer: shown or hidden by its kind.
void TIMERPAGE_Show(unsigned timer);
// Opens "Set permanent timer" for a timer (0 for the first).
void PAGE_SetTimerInit(int timer);
