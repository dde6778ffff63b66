#pragma once
// Real-time clock and date formats.
void RTC_Init();
