#pragma once
// Emulated time: the clock moves only when advanced, one millisecond at a
// time, and every millisecond runs the tick and feeds the tone output.
#include <cstdint>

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
