/*
 * Plays short tunes described in an ini file, where each section is an event and its lines are
 * note names with their lengths in ms. MUSIC_Play parses the section into a local MusicTune,
 * copies it to the shared Notes and starts the first note; from then on the sound output calls
 * next_note_cb, which sets the following notes one by one until it returns 0.
 */
#include "services/music.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "config/ini.h"
#include "config/tx.h"
#include "platform/files.h"
#include "platform/sound.h"

// clang-format off
const NoteName note_map[NUM_NOTE_NAMES] = {
    {"xx", 0},     {"a", 220},    {"ax", 233},   {"b", 247},    {"c0", 262},   {"cx0", 277},
    {"d0", 294},   {"dx0", 311},  {"e0", 330},   {"f0", 349},   {"fx0", 370},  {"g0", 392},
    {"gx0", 415},  {"a0", 440},   {"ax0", 466},  {"b0", 494},   {"c1", 523},   {"cx1", 554},
    {"d1", 587},   {"dx1", 622},  {"e1", 659},   {"f1", 698},   {"fx1", 740},  {"g1", 784},
    {"gx1", 831},  {"a1", 880},   {"ax1", 932},  {"b1", 988},   {"c2", 1047},  {"cx2", 1109},
    {"d2", 1175},  {"dx2", 1245}, {"e2", 1319},  {"f2", 1397},  {"fx2", 1480}, {"g2", 1568},
    {"gx2", 1661}, {"a2", 1760},  {"ax2", 1865}, {"b2", 1976},  {"c3", 2093},  {"cx3", 2217},
    {"d3", 2349},  {"dx3", 2489}, {"e3", 2637},  {"f3", 2794},  {"fx3", 2960}, {"g3", 3136},
    {"gx3", 3322}, {"a3", 3520},  {"ax3", 3729}, {"b3", 3951},  {"c4", 4186},  {"cx4", 4435},
    {"d4", 4699},  {"dx4", 4978}, {"e4", 5274},  {"f4", 5588},  {"fx4", 5920}, {"g4", 6272},
    {"gx4", 6645}, {"a4", 7040},  {"ax4", 7459}, {"b4", 7902},
};
// clang-format on

namespace {

// Indexed by enum Music, so both must keep the same order.
constexpr const char *sections[MUSIC_TOTAL] = {
    "startup",      "shutdown",     "volume",       "alarm1",       "alarm2",
    "alarm3",       "alarm4",       "batt_alarm",   "done_binding", "timer_warning",
    "key_pressing", "saving",       "max_len",      "telem_alarm1", "telem_alarm2",
    "telem_alarm3", "telem_alarm4", "telem_alarm5", "telem_alarm6",
};
constexpr int MAX_TX_VOLUME = 10;

// The tune in play. The audio thread reads it in next_note_cb; the main
// thread replaces it only after SOUND_Stop has halted that thread.
MusicNote Notes[MUSIC_MAX_NOTES];
uint8_t num_notes;
uint8_t next_note;
uint8_t Volume;

const char *sound_file;

struct TuneRequest {
    const char *section;
    MusicTune *tune;
};

// The section's volume is a percentage of the transmitter's (0...10).
uint8_t tune_volume(int section_percent) {
    int percent = section_percent < 0 ? 0 : section_percent > 100 ? 100 : section_percent;
    int tx_volume = Transmitter.volume < MAX_TX_VOLUME ? Transmitter.volume : MAX_TX_VOLUME;
    // The factors are capped at 100 and 10, so the result is at most 100: transmitter volume 5 and
    // a section at 50 give 5 * 50 / 10 = 25.
    return (uint8_t)(tx_volume * percent / 10);
}

int note_index(const char *name) {
    for (int i = 0; i < NUM_NOTE_NAMES; i++)
        if (strcasecmp(name, note_map[i].name) == 0) return i;
    return -1;
}

// Skips other sections, unknown names and notes past MUSIC_MAX_NOTES, and returns 1 even then.
// Notes are appended in the order of the calls.
int ini_handler(void *user, const char *section, const char *key, const char *value) {
    TuneRequest *request = static_cast<TuneRequest *>(user);
    if (strcasecmp(section, request->section) != 0) return 1;
    MusicTune *tune = request->tune;
    if (strcasecmp(key, "volume") == 0) {
        tune->volume = tune_volume(atoi(value));
        return 1;
    }
    int note = note_index(key);
    if (note < 0 || tune->count >= MUSIC_MAX_NOTES) return 1;
    int ms = atoi(value);
    // Lengths are kept in 8 bits of 10 ms units: beyond 2550 ms they wrap.
    tune->notes[tune->count++] = {(uint8_t)note, (uint8_t)(ms > 0 ? ms / 10 : 0)};
    return 1;
}

// The choice is kept until MUSIC_Reset, so a file in mymedia that appears later is not noticed
// before that.
const char *tune_file() {
    if (!sound_file)
        sound_file = fexists("mymedia/sound.ini") ? "mymedia/sound.ini" : "media/sound.ini";
    return sound_file;
}

void install_note(const MusicNote &note) {
    SOUND_SetFrequency(note_map[note.note].frequency, Volume);
}

} // namespace

int MUSIC_ReadTune(enum Music music, MusicTune *tune) {
    tune->count = 0;
    // Set before parsing, so a section without a volume line plays at the full transmitter volume.
    tune->volume = tune_volume(100);
    if (music < 0 || music >= MUSIC_TOTAL) return 0;
    TuneRequest request = {sections[music], tune};
    return CONFIG_IniParse(tune_file(), ini_handler, &request) == 0;
}

void MUSIC_Play(enum Music music) {
    // Read into a local copy first: when the file or section gives nothing, the tune in play goes
    // on untouched.
    MusicTune tune;
    if (!MUSIC_ReadTune(music, &tune) || !tune.count) return;
    // A first note shorter than 10 ms would ask the tone output for a
    // note of no length: such a tune ends before it begins.
    if (!tune.notes[0].duration) return;
    SOUND_Stop();
    memcpy(Notes, tune.notes, tune.count * sizeof(MusicNote));
    num_notes = tune.count;
    // The first note is started here, so the callback begins with the second.
    next_note = 1;
    Volume = tune.volume;
    install_note(Notes[0]);
    SOUND_Start(Notes[0].duration * 10u, next_note_cb);
}

// The result is at most 255 * 10 = 2550 ms, which fits 16 bits. A note of length 0 returns 0 as
// the end does, and so cuts off the notes after it.
uint16_t next_note_cb() {
    if (next_note >= num_notes) return 0;
    const MusicNote &note = Notes[next_note++];
    install_note(note);
    return (uint16_t)(note.duration * 10);
}

void MUSIC_Reset() {
    sound_file = nullptr;
    num_notes = 0;
    next_note = 0;
}
