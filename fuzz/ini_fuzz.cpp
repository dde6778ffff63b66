// One input read as every configuration file the INI reader serves: the
// transmitter settings, the hardware file, a translation and a tune.
// Besides surviving, the settings must come back unchanged from a write, or,
// when the file gave nothing usable, the write must be refused and leave
// the file as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"

#include "config/language.h"
#include "config/tx.h"
#include "platform/crc.h"
#include "platform/sound.h"
#include "services/music.h"
#include "support/virtual_target.h"

namespace {

constexpr unsigned long FRAMES_PER_TUNE = 4096;

void check_settings_round_trip(const uint8_t *data, size_t size) {
    uint32_t loaded = CONFIG_LoadTx();
    if (!CONFIG_WriteTx()) {
        if (fuzz::read_file("tx.ini") != std::string((const char *)data, size)) abort();
        return;
    }
    if (CONFIG_LoadTx() != loaded) abort();
}

void read_language() {
    if (CONFIG_ReadLang(1) != 1) abort();
    char name[64];
    CONFIG_LanguageName(1, name, sizeof(name));
    for (const char *text : {"Save", "Exit", "English", "Unknown", ""}) _tr(text);
    CONFIG_ReadLang(0);
}

// Each play reads the whole tune file again, so one tune per input, picked
// by the input's checksum, keeps the runs fast and still reaches them all.
void play_a_tune(const uint8_t *data, size_t size) {
    MUSIC_Reset();
    float frames[2 * 64];
    MUSIC_Play((Music)(Crc(data, size) % MUSIC_TOTAL));
    for (unsigned long done = 0; done < FRAMES_PER_TUNE; done += 64)
        if (SOUND_Fill(frames, 64)) break;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::InScratch in_scratch;
    TEST_InstallVirtualTarget(0);
    SOUND_Init();
    // The settings file and the hardware file are read together, so the
    // hardware file is a copy; the others are the settings file under their
    // names, read before the settings are written over it.
    fuzz::write_file("tx.ini", data, size);
    fuzz::write_file("hardware.ini", data, size);
    fuzz::link_once("../tx.ini", "media/sound.ini");
    fuzz::link_once("../tx.ini", "language/lang_fz.txt");

    read_language();
    play_a_tune(data, size);
    check_settings_round_trip(data, size);
    return 0;
}
