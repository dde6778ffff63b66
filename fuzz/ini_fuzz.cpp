// One input read as every configuration file the INI reader serves: the
// transmitter settings, the hardware file, a translation and the tunes.
// Besides surviving, the settings must come back unchanged from a write.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"

#include "config/language.h"
#include "config/tx.h"
#include "platform/misc.h"
#include "platform/sound.h"
#include "services/music.h"
#include "support/virtual_target.h"

namespace {

constexpr unsigned long FRAMES_PER_TUNE = 4096;
const char *const INPUT_FILES[] = {"tx.ini", "hardware.ini", "media/sound.ini",
                                   "language/lang_fz.txt"};

void check_settings_round_trip() {
    uint32_t loaded = CONFIG_LoadTx();
    if (!CONFIG_WriteTx()) abort();
    if (CONFIG_LoadTx() != loaded) abort();
}

void read_language() {
    if (CONFIG_ReadLang(1) != 1) abort();
    char name[64];
    CONFIG_LanguageName(1, name, sizeof(name));
    for (const char *text : {"Save", "Exit", "English", "Unknown", ""}) _tr(text);
    CONFIG_ReadLang(0);
}

void play_every_tune() {
    MUSIC_Reset();
    float frames[2 * 64];
    for (int kind = 0; kind < MUSIC_TOTAL; kind++) {
        MUSIC_Play((Music)kind);
        for (unsigned long done = 0; done < FRAMES_PER_TUNE; done += 64)
            if (SOUND_Fill(frames, 64)) break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::InScratch in_scratch;
    TEST_InstallVirtualTarget(0);
    SOUND_Init();
    for (const char *path : INPUT_FILES) fuzz::write_file(path, data, size);

    check_settings_round_trip();
    read_language();
    play_every_tune();
    return 0;
}
