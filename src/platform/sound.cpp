/*
 * Plays tones by looping one sine period held in a shared table. SOUND_SetFrequency fills the
 * table, SOUND_Start sets the note's length and starts the host's stream, and that stream pulls
 * samples through SOUND_Fill. When a note's samples run out, the fill asks the tune callback for
 * the next length. SOUND_Init must run first, since it finds out whether output is available.
 */
#include "platform/sound.h"

#include <cmath>

#include "platform/target.h"

SoundData paData;

static uint64_t samples_for(unsigned duration_ms) {
    return (uint64_t)duration_ms * SOUND_SAMPLE_RATE / 1000;
}

void SOUND_Init() {
    for (auto &s : paData.period_samples) s.store(0.0f);
    paData.period = SOUND_MAX_PERIOD;
    paData.position = 0;
    paData.samples_left = 0;
    paData.next_note = nullptr;
    paData.available = TARGET().audio_init();
}

void SOUND_SetFrequency(unsigned frequency, unsigned volume) {
    uint32_t period = SOUND_MAX_PERIOD;
    float amplitude = 0.0f;
    if (frequency) {
        // The period is a whole number of samples, so the pitch is rounded: 440 Hz gives 44100 /
        // 440 = 100 samples, or 441 Hz. Tones below about 176 Hz are held at 250 samples, the
        // table's size.
        period = SOUND_SAMPLE_RATE / frequency;
        if (period < 1) period = 1;
        if (period > SOUND_MAX_PERIOD) period = SOUND_MAX_PERIOD;
        amplitude = (float)volume / 100.0f;
    }
    for (uint32_t i = 0; i < period; i++) {
        double phase = 2.0 * M_PI * (double)i / (double)period;
        paData.period_samples[i].store((float)(sin(phase) * amplitude), std::memory_order_relaxed);
    }
    paData.period.store(period);
}

void SOUND_Start(unsigned duration_ms, NextNoteCallback next_note) {
    if (!paData.available) return;
    // The old stream stops first because next_note is a plain pointer that the audio thread reads.
    TARGET().audio_stop();
    paData.samples_left = samples_for(duration_ms);
    paData.next_note = next_note;
    if (!TARGET().audio_start()) paData.available = false;
}

void SOUND_StartWithoutVibrating(unsigned duration_ms, NextNoteCallback next_note) {
    SOUND_Start(duration_ms, next_note);
}

void SOUND_Stop() {
    if (paData.available) TARGET().audio_stop();
}

// Moves to the next note when the current one is used up; false at the end.
static bool note_running() {
    while (paData.samples_left.load() == 0) {
        if (!paData.next_note) return false;
        uint16_t duration = paData.next_note();
        if (!duration) return false;
        paData.samples_left = samples_for(duration);
        paData.position = 0;
    }
    return true;
}

bool SOUND_Fill(float *out, unsigned long frames) {
    for (unsigned long f = 0; f < frames; f++) {
        if (!note_running()) {
            for (; f < frames; f++) out[2 * f] = out[2 * f + 1] = 0.0f;
            return true;
        }
        uint32_t period = paData.period.load();
        uint32_t pos = paData.position.load();
        // A shorter period may have been set since the last sample, leaving the position past its
        // end.
        if (pos >= period) pos %= period;
        float sample = paData.period_samples[pos].load(std::memory_order_relaxed);
        out[2 * f] = out[2 * f + 1] = sample;
        pos++;
        if (pos >= period) pos -= period;
        paData.position = pos;
        paData.samples_left = paData.samples_left.load() - 1;
    }
    return false;
}
