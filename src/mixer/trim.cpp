#include "mixer/trim.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "config/tx.h"
#include "controls/buttons.h"
#include "controls/inputs.h"
#include "mixer/mixer.h"
#include "platform/clock.h"
#include "platform/sound.h"

namespace {

constexpr int TRIM_LIMIT = 100;
constexpr int LONG_PRESS_FACTOR = 9;
constexpr unsigned CENTRE_TONE_HZ = 3951, AWAY_TONE_HZ = 1300, TOWARD_TONE_HZ = 1000;
constexpr unsigned TONE_MS = 100;
constexpr uint32_t TONE_INTERVAL_MS = 150;

ButtonAction trim_action;
uint32_t last_trim_music_time;

void play_tone(unsigned frequency) {
    SOUND_SetFrequency(frequency, Transmitter.volume * 10u);
    SOUND_StartWithoutVibrating(TONE_MS, nullptr);
}

// Counts one event moves a trim of this step size.
int counts_per_event(unsigned step, bool long_press) {
    int base = long_press ? LONG_PRESS_FACTOR : 1;
    if (step >= 100) return (int)step - 90;
    if (step > 10) return (int)step * base / 10;
    return base;
}

void update_switch(const TrimDef &trim, int8_t &value, bool down, uint8_t flags) {
    // Bits, not equality: a release after a long press carries two flags.
    bool press = flags & BTN_PRESS, release = flags & BTN_RELEASE;
    switch (trim.step) {
    case TRIM_ONOFF:
        if (press) value = down ? -TRIM_LIMIT : TRIM_LIMIT;
        break;
    case TRIM_TOGGLE:
        if (press) value = value == -TRIM_LIMIT ? TRIM_LIMIT : -TRIM_LIMIT;
        break;
    case TRIM_MOMENTARY:
        if (press) value = TRIM_LIMIT;
        if (release) value = -TRIM_LIMIT;
        break;
    case TRIM_3POS:
        if (press) value = down ? -TRIM_LIMIT : TRIM_LIMIT;
        if (release) value = 0;
        break;
    }
}

void update_value(const TrimDef &trim, int8_t &value, bool down, uint8_t flags) {
    bool long_press = flags & BTN_LONGPRESS;
    int c = counts_per_event(trim.step, long_press);
    if (down) c = -c;
    int v = value, n = v + c;
    bool stopped = true;
    if ((v > 0 && n <= 0) || (v < 0 && n >= 0))
        n = 0;
    else if (n > TRIM_LIMIT)
        n = TRIM_LIMIT;
    else if (n < -TRIM_LIMIT)
        n = -TRIM_LIMIT;
    else
        stopped = false;
    value = (int8_t)n;
    if (stopped && long_press) BUTTON_InterruptLongPress();

    uint32_t now = CLOCK_getms();
    if (n == 0) {
        play_tone(CENTRE_TONE_HZ);
    } else if (now - last_trim_music_time > TONE_INTERVAL_MS) {
        last_trim_music_time = now;
        int magnitude = n < 0 ? -n : n;
        bool away = (c > 0) == (n > 0);
        if (c > 8 || c < -8)
            play_tone((unsigned)(magnitude * 10) + 1000);
        else
            play_tone(away ? AWAY_TONE_HZ : TOWARD_TONE_HZ);
    }
}

// The source number trim slot i trims, 0 for an unused slot or none.
unsigned trimmed_source(unsigned i) {
    unsigned src = Model.trims[i].src;
    if (!src) return 0;
    unsigned source = MIXER_MapChannel(src);
    return source <= NUM_SOURCES ? source : 0;
}

// Which slot trims each source number depends only on the slots' sources
// and the stick mode, so it is worked out again only when one changed.
struct SlotMap {
    bool built;
    int32_t mode;
    uint8_t src[NUM_TRIMS];
    uint8_t slot[NUM_SOURCES + 1];
    uint8_t used[NUM_TRIMS]; // the slots some source maps to
    unsigned used_count;
};
SlotMap slot_map;

// Unrolled: it runs every cycle.
template <size_t... I> bool sources_unchanged(std::index_sequence<I...>) {
    return ((slot_map.src[I] == Model.trims[I].src) & ...);
}

bool slot_map_current() {
    return slot_map.built && slot_map.mode == Transmitter.mode &&
           sources_unchanged(std::make_index_sequence<NUM_TRIMS>());
}

// The tick may interrupt a rebuild on the main thread and rebuild the map
// itself. The map is marked built only once whole, and both sides copy in a
// map worked out whole from the same model, so either leaves the same map.
[[gnu::noinline, gnu::cold]] void build_slot_map() {
    SlotMap map{};
    memset(map.slot, NUM_TRIMS, sizeof(map.slot));
    // Backwards, so that the first slot naming a source has the last word.
    for (unsigned i = NUM_TRIMS; i-- > 0;) {
        if (unsigned source = trimmed_source(i)) map.slot[source] = (uint8_t)i;
        map.src[i] = Model.trims[i].src;
    }
    for (unsigned i = 0; i < NUM_TRIMS; i++)
        if (map.slot[trimmed_source(i)] == i) map.used[map.used_count++] = (uint8_t)i;
    map.mode = Transmitter.mode;
    slot_map.built = false;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot_map = map;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot_map.built = true;
}

// The value of trim i that its switch selects now.
[[gnu::always_inline]] inline int8_t &active_value(unsigned i) {
    TrimDef &trim = Model.trims[i];
    if (trim.sw) {
        const int32_t *raw = MIXER_GetInputs();
        // The switch byte may carry the invert bit, and its positions must
        // not run past the last source.
        unsigned first = INPUT_SourceNumber(trim.sw);
        for (unsigned k = 0; k < NUM_TRIM_ELEMS && first + k <= NUM_SOURCES; k++)
            if (raw[first + k] > 0) return trim.value[k];
    }
    return trim.value[0];
}

[[gnu::always_inline]] inline int32_t trim_value(unsigned i) {
    int32_t v = active_value(i);
    unsigned step = Model.trims[i].step;
    return step <= 9 ? v * (int32_t)step * 100 / 10 : v * 100;
}

int trim_slot_of(unsigned source) {
    if (source == 0) return -1;
    for (unsigned i = 0; i < NUM_TRIMS; i++)
        if (trimmed_source(i) == source) return (int)i;
    return -1;
}

} // namespace

int8_t &MIXER_GetTrim(unsigned i) {
    return active_value(i);
}

int32_t MIXER_GetTrimValue(unsigned i) {
    return trim_value(i);
}

int32_t MIXER_GetSourceTrim(unsigned source) {
    int slot = trim_slot_of(source);
    return slot < 0 ? 0 : MIXER_GetTrimValue((unsigned)slot);
}

bool MIXER_SourceHasTrim(unsigned source) {
    return trim_slot_of(source) >= 0;
}

void MIXER_GetSourceTrims(SourceTrims *trims) {
    if (!slot_map_current()) build_slot_map();
    // Only the slots the map points to are read.
    for (unsigned k = 0; k < slot_map.used_count; k++) {
        unsigned i = slot_map.used[k];
        trims->value[i] = trim_value(i);
    }
    trims->value[NUM_TRIMS] = 0;
    trims->slot = slot_map.slot;
}

void MIXER_RegisterTrimButtons() {
    BUTTON_UnregisterCallback(&trim_action);
    uint32_t keys = 0;
    for (const auto &trim : Model.trims) keys |= INPUT_KeyBit(trim.pos) | INPUT_KeyBit(trim.neg);
    BUTTON_RegisterCallback(&trim_action, keys, BTN_PRESS | BTN_RELEASE | BTN_LONGPRESS,
                            MIXER_UpdateTrim, nullptr);
}

unsigned MIXER_UpdateTrim(uint32_t buttons, uint8_t flags, void *) {
    for (unsigned i = 0; i < NUM_TRIMS; i++) {
        const TrimDef &trim = Model.trims[i];
        bool down = buttons & INPUT_KeyBit(trim.neg);
        bool up = buttons & INPUT_KeyBit(trim.pos);
        if (!down && !up) continue;
        if (trim.step > TRIM_MAX_STEP)
            update_switch(trim, MIXER_GetTrim(i), down, flags);
        else if (!(flags & BTN_RELEASE))
            update_value(trim, MIXER_GetTrim(i), down, flags);
    }
    return 1;
}
