#pragma once
// Tone output: one period of a sine wave looped for a note's length, with a
// callback that supplies the next note of a tune.
#include <atomic>
#include <cstdint>

enum { SOUND_SAMPLE_RATE = 44100, SOUND_MAX_PERIOD = 250, SOUND_FRAMES_PER_BUFFER = 64 };

// Returns the next note's length in ms (its tone set up); 0 ends the tune.
typedef uint16_t (*NextNoteCallback)();

// Shared with the audio thread: the main thread writes a note only while
// the stream is stopped, except the tone table, which the tune player
// rewrites from the audio thread itself.
struct SoundData {
    std::atomic<float> period_samples[SOUND_MAX_PERIOD];
    std::atomic<uint32_t> period;
    std::atomic<uint32_t> position;
    std::atomic<uint64_t> samples_left;
    NextNoteCallback next_note;
    bool available;
};
extern SoundData paData;

void SOUND_Init();
void SOUND_SetFrequency(unsigned frequency, unsigned volume);
void SOUND_Start(unsigned duration_ms, NextNoteCallback next_note);
void SOUND_StartWithoutVibrating(unsigned duration_ms, NextNoteCallback next_note);
void SOUND_Stop();

// The audio callback: fills frames stereo float samples (left, right) and
// returns true when the tune has ended (the rest of the buffer is silence).
bool SOUND_Fill(float *out, unsigned long frames);
