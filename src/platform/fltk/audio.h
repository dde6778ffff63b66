#pragma once
// Tone output through PortAudio: the default device, stereo float, 44100 Hz,
// 64 frames per buffer, pulling samples from SOUND_Fill.
bool AUDIO_Init();
bool AUDIO_Start();
void AUDIO_Stop();
void AUDIO_Shutdown();
