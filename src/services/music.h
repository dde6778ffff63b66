#pragma once
// Tunes for events, read from the tune file on every play and played on the
// audio thread one note after the other.
#include <cstdint>

enum Music {
    MUSIC_STARTUP = 0,
    MUSIC_SHUTDOWN,
    MUSIC_VOLUME,
    MUSIC_ALARM1,
    MUSIC_ALARM2,
    MUSIC_ALARM3,
    MUSIC_ALARM4,
    MUSIC_BATT_ALARM,
    MUSIC_DONE_BINDING,
    MUSIC_TIMER_WARNING,
    MUSIC_KEY_PRESSING,
    MUSIC_SAVING,
    MUSIC_MAXLEN,
    MUSIC_TELEMALARM1,
    MUSIC_TELEMALARM2,
    MUSIC_TELEMALARM3,
    MUSIC_TELEMALARM4,
    MUSIC_TELEMALARM5,
    MUSIC_TELEMALARM6,
    MUSIC_TOTAL
};

constexpr int MUSIC_MAX_NOTES = 100;
constexpr int NUM_NOTE_NAMES = 64;

struct NoteName {
    const char *name;
    uint16_t frequency; // Hz; 0 is a rest
};
// "xx" (a rest), then the semitones from 220 Hz ("a") to 7902 Hz ("b4").
extern const NoteName note_map[NUM_NOTE_NAMES];

struct MusicNote {
    uint8_t note;     // index into note_map
    uint8_t duration; // 10 ms units
};
struct MusicTune {
    MusicNote notes[MUSIC_MAX_NOTES];
    uint8_t count;
    uint8_t volume; // percent
};

// Starts the event's tune, cutting off any tune still playing; a missing
// or malformed tune file, or a section without notes, changes nothing.
void MUSIC_Play(enum Music music);
// Reads the event's section of the tune file; 0 when the file is missing
// or has a malformed line.
int MUSIC_ReadTune(enum Music music, MusicTune *tune);
// Forgets the tune file chosen at the first play, as at a new start.
void MUSIC_Reset();
// The tone output asks for the next note: its length in ms, 0 at the end.
uint16_t next_note_cb();
