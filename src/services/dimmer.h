#pragma once
// The backlight dimmer: the backlight drops to the dim level after a while
// without a key press or a new touch, and comes back on the next one.

void AUTODIMMER_Init();
// User activity: a key press or a new touch.
void AUTODIMMER_Check();
// Every 100 ms from the main loop.
void AUTODIMMER_Update();
