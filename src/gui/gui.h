#pragma once
// Screen objects, refresh and input dispatch.
#include <cstdint>

#include "platform/channels.h"

struct GuiObject;

// The dialog shown, or none.
extern GuiObject *objDIALOG;
// 0: only dirty objects are redrawn; 1: the whole screen at the next refresh
// unless a dialog shows; 2: the whole screen even under a dialog.
extern uint8_t FullRedraw;

void GUI_HandleButtons(int enable);
void GUI_DrawScreen();
void GUI_RefreshScreen();
void GUI_CheckTouch(TouchPoint point, int long_press);
void GUI_TouchRelease();
void GUI_HandleInput(int source, int value);
// Repaints the page background in a rectangle (the dialog body colour while
// a dialog is open). During a full redraw only the whole screen is painted.
void GUI_DrawBackground(uint16_t x, uint16_t y, uint16_t w, uint16_t h);
