#pragma once
// Screen objects, refresh and input dispatch.
#include <cstdint>

#include "platform/channels.h"

void GUI_HandleButtons(int enable);
void GUI_DrawScreen();
void GUI_RefreshScreen();
void GUI_CheckTouch(TouchPoint point, int long_press);
void GUI_TouchRelease();
void GUI_HandleInput(int source, int value);
