#pragma once
// Model timers and the permanent timer.
void TIMER_Update();
