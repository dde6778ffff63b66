/*
 * Turns the polled pen state into press, repeat and release events and passes them to the GUI.
 */
#include "firmware/touch.h"

#include "gui/gui.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "services/dimmer.h"

static bool pen_down_last;
static uint32_t pen_down_long_at;
static TouchCounts counts;

TouchEvent TOUCH_Track(bool pen, uint32_t now) {
    TouchEvent event = TOUCH_NONE;
    if (pen && !pen_down_last) {
        pen_down_long_at = now + LONG_TOUCH_MS;
        event = TOUCH_PRESS;
    } else if (!pen && pen_down_last) {
        event = TOUCH_RELEASE;
    } else if (pen && (int32_t)(now - pen_down_long_at) > 0) {
        // The signed difference keeps the test right when the clock wraps. Stepping from the due
        // time, not from now, keeps the cadence: a pass at 620 for a repeat due at 500 leaves 600
        // due, so the next pass repeats at once.
        pen_down_long_at += TOUCH_REPEAT_MS;
        event = TOUCH_REPEAT;
    }
    pen_down_last = pen;
    return event;
}

void TOUCH_Handler() {
    bool pen = SPITouch_IRQ();
    TouchPoint point = pen ? SPITouch_GetCoords() : TouchPoint{0, 0};
    switch (TOUCH_Track(pen, CLOCK_getms())) {
    case TOUCH_PRESS:
        counts.presses++;
        AUTODIMMER_Check();
        GUI_CheckTouch(point, 0);
        break;
    case TOUCH_REPEAT: GUI_CheckTouch(point, 1); break;
    case TOUCH_RELEASE:
        counts.releases++;
        GUI_TouchRelease();
        break;
    case TOUCH_NONE: break;
    }
}

TouchCounts TOUCH_Counts() {
    return counts;
}
