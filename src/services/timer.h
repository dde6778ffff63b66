#pragma once
// The four model timers (stopwatch, countdown, their proportional kinds and
// the permanent timer) and the power-on reminder, run every 100 ms.
#include <cstddef>
#include <cstdint>

#include "services/music.h"

// Timer numbers are 0...3; other numbers are ignored (and read as 0).
void TIMER_Init(); // every timer back to its start value
void TIMER_Reset(unsigned timer);
void TIMER_StartStop(unsigned timer); // not for the proportional kinds
int32_t TIMER_GetValue(unsigned timer);
void TIMER_SetValue(unsigned timer, int32_t ms); // permanent timers only
void TIMER_Update();
void TIMER_Power();

// "mm:ss", or "hh:mm:ss" from one hour on, with a "-" below zero.
char *TIMER_SetString(char *buf, size_t len, int32_t ms);
// The translated "Timer" and the timer's number from 1.
char *TIMER_Name(char *buf, size_t len, unsigned timer);
// The word of a timer kind ("stopwatch" ... "permanent"), untranslated;
// empty for numbers past the last kind.
constexpr unsigned NUM_TIMER_KINDS = 5;
const char *TIMER_KindName(unsigned kind);

// Every tune of the timers and the reminder goes through here: MUSIC_Play,
// unless a test listens in.
extern void (*TIMER_PlayTune)(enum Music music);
