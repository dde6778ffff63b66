#pragma once
// Emulated time: the clock moves only when advanced, one millisecond at a
// time, and every millisecond runs the tick and feeds the tone output.
#include <cstdint>

struct Target;

// Sample frames of the tone output as time advances (silence between tones).
typedef void (*AudioSink)(const float *stereo, unsigned frames);

void VTIME_Reset(uint32_t start_ms, int64_t start_unix_time);
uint32_t VTIME_Now();
// Milliseconds advanced since the reset.
uint64_t VTIME_Elapsed();
int64_t VTIME_UnixTime();
bool VTIME_StartTick();
void VTIME_Advance(uint32_t ms);
void VTIME_SetAudioSink(AudioSink sink);
bool VTIME_AudioInit();
bool VTIME_AudioStart();
void VTIME_AudioStop();
bool VTIME_AudioPlaying();
void VTIME_Usleep(uint32_t microseconds);

// A target on virtual time: busy-waits advance the clock by one millisecond,
// sleeps by their whole length; no window, no text hook; the exit ends the
// process. The headless driver and the tests start from it and replace
// what they drive themselves.
Target VTIME_Target();
