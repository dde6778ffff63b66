#pragma once
// Power-on, the main loop and the services that live on it.
#include <cstdint>

// The transmitter's power-on: bring-up, configuration, then the main loop.
// Never returns; the process ends through PWR_Shutdown.
[[noreturn]] void firmware_main();

void Init();
void EventLoop();
void TOUCH_Handler();

// What one pass of the touch handler does with the pen state at time now.
enum TouchEvent { TOUCH_NONE, TOUCH_PRESS, TOUCH_REPEAT, TOUCH_RELEASE };
TouchEvent TOUCH_Track(bool pen, uint32_t now);
uint8_t BATTERY_Check();
void AUTODIMMER_Init();
void AUTODIMMER_Check();
void AUTODIMMER_Update();

enum { BATTERY_CRITICAL = 0x01, BATTERY_LOW = 0x02 };
enum { SHUTDOWN_TUNE_MS = 700, LONG_TOUCH_MS = 500, TOUCH_REPEAT_MS = 100 };
