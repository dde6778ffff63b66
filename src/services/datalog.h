#pragma once
// The flight log.
#include <cstddef>
#include <cstdint>

// Loggable items, numbered as the model's selection bits.
constexpr unsigned DLOG_TIMER1 = 0, DLOG_TELEM1 = 4, DLOG_INPUT1 = 62, DLOG_GPS_LOC = 127,
                   DLOG_GPS_ALT = 128, DLOG_GPS_SPEED = 129, DLOG_GPS_TIME = 130, DLOG_RTC = 131;
constexpr unsigned DLOG_NUM_ITEMS = DLOG_RTC + 1;
constexpr unsigned DLOG_NUM_RATES = 5;

void DATALOG_Init();
void DATALOG_Update();
// The selection or the enable source changed, or another model was loaded.
void DATALOG_UpdateState();
// The name of an item; empty for numbers past the last item.
char *DATALOG_Source(char *buf, size_t len, unsigned item);
// "1 sec" ... "60 sec"; empty for indices past the last rate.
const char *DATALOG_RateString(unsigned rate);
