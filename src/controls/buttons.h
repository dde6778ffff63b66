#pragma once
// Key scanning and delivery of press, long-press and release events.
void BUTTON_Handler();
