#pragma once
// The battery monitor: the low-voltage alarm tune and, at the critical
// voltage, one save of the model and settings before storage turns read-only.
#include <cstdint>

enum { BATTERY_CRITICAL = 0x01, BATTERY_LOW = 0x02 };

// Every 100 ms and at power-off; returns the BATTERY_ flags now set.
uint8_t BATTERY_Check();
