#pragma once
// Telemetry values and alarms.
void TELEMETRY_Alarm();
