#pragma once
// Busy-waits on the Enter key and the power switch; the tick's work goes on
// while they wait.

void wait_press();
void wait_release();
[[noreturn]] void USB_Connect();
