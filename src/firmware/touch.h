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

// Presses and releases handed to the GUI since start-up, so that a test can
// see that no touch was lost whatever the GUI makes of it.
struct TouchCounts {
    uint32_t presses, releases;
};
TouchCounts TOUCH_Counts();
