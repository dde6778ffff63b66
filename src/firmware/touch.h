#pragma once
// The touch panel on the main loop: a press, a repeat every 100 ms after the
// pen has been down for 500 ms, and the release.
#include <cstdint>

enum { LONG_TOUCH_MS = 500, TOUCH_REPEAT_MS = 100 };
enum TouchEvent { TOUCH_NONE, TOUCH_PRESS, TOUCH_REPEAT, TOUCH_RELEASE };

// What one pass of the touch handler does with the pen state at time now.
TouchEvent TOUCH_Track(bool pen, uint32_t now);
// One pass: reads the panel and hands the event to the GUI.
void TOUCH_Handler();
