#pragma once
// The main page's layout elements: their kinds, names and box sources, as
// the main page, its layout editor and the model file share them.
#include <cstddef>
#include <cstdint>

#include "mixer/model.h"

constexpr unsigned ELEM_SMALLBOX = 0, ELEM_BIGBOX = 1, ELEM_TOGGLE = 2, ELEM_BAR = 3,
                   ELEM_VTRIM = 4, ELEM_HTRIM = 5, ELEM_MODELICO = 6, ELEM_BATTERY = 7,
                   ELEM_TXPOWER = 8;
constexpr unsigned ELEM_LAST = ELEM_TXPOWER;
constexpr unsigned NUM_TOGGLE_ICONS = 3; // one per switch position

// What a value box shows: the clock, the date, a timer, a telemetry value
// or a channel.
constexpr unsigned BOX_NONE = 0, BOX_CLOCK = 1, BOX_DATE = 2, BOX_TIMER1 = 3, BOX_TELEM1 = 7,
                   BOX_CHAN1 = 65;
constexpr unsigned BOX_LAST = BOX_CHAN1 + NUM_CHANNELS - 1;
constexpr unsigned BOX_NUM_TELEM = BOX_CHAN1 - BOX_TELEM1; // telemetry values 1...58

// An element is empty, and ends the list, when position and kind are all
// zero: a bar graph or a trim may sit at 0,0 and still count.
constexpr bool ELEM_IsEmpty(const LayoutElement &elem) {
    return elem.x == 0 && elem.y == 0 && elem.type == 0;
}

// The name of an element kind, translated; empty past the last kind.
const char *GetElemName(unsigned type);
// The name of a box source as files store it (virtual channels by number).
char *GetBoxSourceReal(char *buf, size_t len, unsigned src);
