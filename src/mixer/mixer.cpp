#include "mixer/mixer.h"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "config/language.h"
#include "config/tx.h"
#include "mixer/curves.h"
#include "mixer/trim.h"
#include "platform/channels.h"
#include "platform/sound.h"

int32_t Channels[NUM_OUT_CHANNELS];
int32_t ppmChannels[MAX_PPM_IN_CHANNELS];
uint8_t ppmSync;

namespace {

constexpr int32_t MIX_MIN = -32768, MIX_MAX = 32767;
constexpr unsigned BEEP_HZ = 3951, BEEP_MS = 100;
constexpr int32_t BEEP_RESET_DISTANCE = 100, BEEP_NEAR = 10;

// Indexed by source number; channel entries keep their value between
// cycles when no active mixer writes them.
int32_t raw[NUM_SOURCES + 1];

// The tick must never evaluate a half-written mixer list or half-prepared
// slot: while the main thread writes them the tick skips its cycle, and the
// outputs stay as they were for those 5 ms.
std::atomic<bool> mixers_publishing;
// A beep mixer crossed its level; the main loop plays the tone, since the
// tick may have stopped the main thread inside the audio library.
std::atomic<bool> beep_pending;

// MIXER_SetMixers builds the new list here before publishing it.
MixerEntry kept[NUM_MIXERS];
MixerEntry ordered[NUM_MIXERS];

// A mixer slot with what its evaluation needs that depends only on the
// slot: source, switch and destination decoded, the offset on the channel
// scale and the curve prepared.
struct PreparedMixer {
    MixerEntry entry; // as it was prepared from
    bool applies;     // names a source, a switch and a channel there are
    bool inverted, switch_inverted;
    uint8_t source, sw, dest; // sw: the switch's source number, 0 for none
    int32_t offset;
    PreparedCurve curve;
};

// The bytes of a mixer that say what it does: all but its beep state.
constexpr size_t MIXER_SETTINGS = offsetof(MixerEntry, beep_armed);
static_assert(MIXER_SETTINGS == sizeof(MixerEntry) - 1);

// Each slot as it was prepared when the list was published or the slot
// edited. A slot that no longer matches (a page wrote the model without
// telling) is prepared again for each cycle: slower, never wrong.
PreparedMixer prepared[NUM_MIXERS];

// The output channels with a cyclic template, worked out again only when a
// template of the output channels changed.
struct CyclicOutputs {
    bool built;
    uint8_t templates[NUM_OUT_CHANNELS];
    uint8_t channel[NUM_OUT_CHANNELS];
    unsigned count;
};
CyclicOutputs cyclic;

bool is_cyclic(uint8_t kind) {
    return kind >= MIXERTEMPLATE_CYC1 && kind <= MIXERTEMPLATE_CYC3;
}

// The tick may interrupt a search on the main thread and search itself: the
// list is marked built only once whole, and both sides copy in a whole list
// found from the same templates, so either leaves the same.
[[gnu::noinline, gnu::cold]] void find_cyclic_outputs() {
    CyclicOutputs found{};
    memcpy(found.templates, Model.templates, sizeof(found.templates));
    for (unsigned i = 0; i < NUM_OUT_CHANNELS; i++)
        if (is_cyclic(found.templates[i])) found.channel[found.count++] = (uint8_t)i;
    cyclic.built = false;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    cyclic = found;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    cyclic.built = true;
}

const CyclicOutputs &cyclic_outputs() {
    if (!cyclic.built || memcmp(cyclic.templates, Model.templates, sizeof(cyclic.templates)))
        find_cyclic_outputs();
    return cyclic;
}

int32_t clamp(int64_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : (int32_t)v;
}

bool is_used(const MixerEntry &m) {
    return INPUT_SourceNumber(m.src) != 0;
}

void prepare_mixer(const MixerEntry &m, PreparedMixer *p) {
    unsigned n = INPUT_SourceNumber(m.src), sw = INPUT_SourceNumber(m.sw);
    p->entry = m;
    // A switch past the last source is never on.
    p->applies = n != 0 && n <= NUM_SOURCES && sw <= NUM_SOURCES && m.dest < NUM_CHANNELS;
    p->inverted = INPUT_IsInverted(m.src);
    p->switch_inverted = INPUT_IsInverted(m.sw);
    p->source = (uint8_t)n;
    p->sw = (uint8_t)sw;
    p->dest = m.dest;
    p->offset = m.offset * 100;
    CURVE_Prepare(&m.curve, &p->curve);
}

bool prepared_from(const PreparedMixer &p, const MixerEntry &m) {
    return memcmp(&p.entry, &m, MIXER_SETTINGS) == 0;
}

// A source byte is on when it names nothing or reads above zero.
bool switch_on(unsigned src) {
    unsigned n = INPUT_SourceNumber(src);
    if (n == 0) return true;
    if (n > NUM_SOURCES) return false;
    return (INPUT_IsInverted(src) ? -raw[n] : raw[n]) > 0;
}

bool ppm_takeover() {
    return INPUT_SourceNumber(Model.ppmin_switch) && switch_on(Model.ppmin_switch);
}

// The first PPM input channel assigned to n, or -1.
int ppm_channel_for(unsigned n) {
    for (int j = 0; j < MAX_PPM_IN_CHANNELS; j++)
        if (Model.ppm_map[j] == (int)n) return j;
    return -1;
}

int32_t delay(int32_t dest, int32_t v, const int32_t *previous) {
    int32_t percent = abs(v / 100);
    if (v == 0 || percent == 0 || !previous) return dest;
    int32_t step = 50000 / (50 * percent);
    return clamp(dest, *previous - step, *previous + step);
}

void beep(MixerEntry *m, int32_t v, int32_t dest, const int32_t *previous) {
    if (!previous) return;
    int32_t p = *previous;
    if (abs(v - dest) > BEEP_RESET_DISTANCE) m->beep_armed = 0;
    bool crossed = (p < v && v < dest) || (p > v && v > dest);
    if (!m->beep_armed && (crossed || abs(v - dest) <= BEEP_NEAR)) {
        m->beep_armed = 1;
        beep_pending = true;
    }
}

// Inlined into the cycle, as the steps below.
[[gnu::always_inline]] inline int32_t combine(MixerEntry *m, int32_t dest, int32_t v,
                                              const int32_t *previous) {
    switch (m->mux) {
    case MUX_MULTIPLY: return clamp((int64_t)dest * v / 10000, INT32_MIN, INT32_MAX);
    case MUX_ADD: return clamp((int64_t)dest + v, INT32_MIN, INT32_MAX);
    case MUX_MAX: return dest > v ? dest : v;
    case MUX_MIN: return dest < v ? dest : v;
    case MUX_DELAY: return delay(dest, v, previous);
    case MUX_BEEP: beep(m, v, dest, previous); return dest;
    default: return v;
    }
}

// Mixers are placed channel by channel so that a mixer reading another
// channel comes after that channel's mixers and sees its value of this
// cycle. Channels that read each other in a cycle can never all come
// first: the lowest of them is then placed as it is.
void order_mixers(const MixerEntry *in, unsigned count, MixerEntry *out) {
    uint32_t reads[NUM_CHANNELS] = {};
    for (unsigned i = 0; i < count; i++) {
        unsigned dest = in[i].dest;
        for (unsigned src : {in[i].src, in[i].sw}) {
            unsigned n = INPUT_SourceNumber(src);
            if (n >= SRC_CH1 && n < SRC_PPM1 && n - SRC_CH1 != dest)
                reads[dest] |= 1u << (n - SRC_CH1);
        }
    }
    constexpr uint32_t all = (1u << NUM_CHANNELS) - 1;
    uint32_t placed = 0;
    unsigned placed_mixers = 0;
    auto place = [&](unsigned c) {
        placed |= 1u << c;
        for (unsigned i = 0; i < count; i++)
            if (in[i].dest == c) out[placed_mixers++] = in[i];
    };
    while (placed != all) {
        bool progress = false;
        for (unsigned c = 0; c < NUM_CHANNELS; c++) {
            if (placed & (1u << c) || reads[c] & ~placed) continue;
            place(c);
            progress = true;
        }
        if (!progress) place((unsigned)std::countr_zero(~placed));
    }
}

bool keeps_mixers(unsigned channel) {
    uint8_t kind = MIXER_GetTemplate(channel);
    return channel < NUM_CHANNELS && kind >= MIXERTEMPLATE_SIMPLE && kind <= MIXERTEMPLATE_COMPLEX;
}

// Changes what the tick evaluates: the mixer list and its prepared slots.
// The work must stay between the two flag changes, while the tick skips its
// cycle. The tick interrupts the main thread as an interrupt would (it never
// runs beside it), so keeping the compiler from moving the work is all that
// is needed.
template <typename Work> void publish(Work work) {
    mixers_publishing = true;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    work();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    mixers_publishing = false;
}

// The steps of a cycle, given the trims of every source number (see
// MIXER_GetSourceTrims), so that a cycle looks the trims up only once.
// They are the hot path of the tick and are inlined into the cycle.

// p: prepared from m, which keeps the beep state.
[[gnu::always_inline]] inline void apply_mixer(const PreparedMixer &p, MixerEntry *m,
                                               int32_t *values, const int32_t *previous,
                                               const SourceTrims &trims) {
    if (!p.applies) return;
    if (p.sw && (p.switch_inverted ? -raw[p.sw] : raw[p.sw]) <= 0) return;
    int32_t &dest = values[SRC_CH1 + p.dest];
    int32_t v = p.inverted ? -values[p.source] : values[p.source];
    // Most mixers have no curve, the full scale, or replace: they skip
    // that step's work.
    if (p.curve.curve.type != CURVE_NONE) v = CURVE_EvaluatePrepared(v, &p.curve);
    if (p.entry.scalar != 100) v = v * p.entry.scalar / 100;
    v += p.offset;
    int64_t r = p.entry.mux == MUX_REPLACE ? v : combine(m, dest, v, previous);
    if (p.entry.usetrim) r += p.inverted ? -trims.of(p.source) : trims.of(p.source);
    dest = clamp(r, MIX_MIN, MIX_MAX);
}

void eval_mixers(int32_t *values, const SourceTrims &trims) {
    int32_t previous[NUM_CHANNELS];
    memcpy(previous, values + SRC_CH1, sizeof(previous));
    for (unsigned i = 0; i < NUM_MIXERS && is_used(Model.mixers[i]); i++) {
        MixerEntry &m = Model.mixers[i];
        const PreparedMixer *p = &prepared[i];
        PreparedMixer fresh;
        if (!prepared_from(*p, m)) {
            prepare_mixer(m, &fresh);
            p = &fresh;
        }
        if (p->applies) apply_mixer(*p, &m, values, &previous[p->dest], trims);
    }
}

[[gnu::always_inline]] inline int32_t apply_limits(unsigned channel, const ChannelLimit *limit,
                                                   const int32_t *values, const int32_t *previous,
                                                   unsigned stages, const SourceTrims &trims) {
    if (channel >= NUM_CHANNELS) return 0;
    int32_t v = values[SRC_CH1 + channel] + trims.of(SRC_CH1 + channel);
    if (channel >= NUM_OUT_CHANNELS || !limit) return v;
    bool safety = false;
    if ((stages & APPLY_SAFETY) && INPUT_SourceNumber(limit->safetysw) &&
        switch_on(limit->safetysw)) {
        v = limit->safetyval * 100;
        safety = true;
    }
    if (stages & APPLY_SCALAR) {
        int32_t scale = v < 0 && limit->scale_neg ? limit->scale_neg : limit->scale;
        if (scale != 100) v = v * scale / 100;
    }
    if ((stages & APPLY_REVERSE) && (limit->flags & CH_REVERSE)) v = -v;
    if (stages & APPLY_SUBTRIM) v += limit->subtrim * 100 / 10;
    if ((stages & APPLY_SPEED) && !safety && previous && limit->speed) {
        int32_t step = (limit->speed * 10000 / 60 * 5) / 100;
        v = clamp(v, previous[channel] - step, previous[channel] + step);
    }
    if (stages & APPLY_LIMITS) {
        if (v > limit->max * 100)
            v = limit->max * 100;
        else if (v < -limit->min * 100)
            v = -limit->min * 100;
    } else {
        v = clamp(v, MIX_MIN, MIX_MAX);
    }
    return v;
}

[[gnu::always_inline]] inline int32_t channel_value(unsigned channel, unsigned stages,
                                                    const SourceTrims &trims) {
    if (channel >= NUM_CHANNELS) return 0;
    if (Model.ppmin_mode == PPM_IN_CHANNEL && ppm_takeover()) {
        int j = ppm_channel_for(channel);
        if (j >= 0 && ppmSync) return ppmChannels[j];
        // A virtual channel has no output to fall back on: it is mixed.
        if (j >= 0 && channel < NUM_OUT_CHANNELS) return Channels[channel];
    }
    if (channel >= NUM_OUT_CHANNELS)
        return apply_limits(channel, nullptr, raw, nullptr, stages, trims);
    return apply_limits(channel, &Model.limits[channel], raw, Channels, stages, trims);
}

SourceTrims source_trims() {
    SourceTrims trims{};
    MIXER_GetSourceTrims(&trims);
    return trims;
}

// PPM mode "stick": an input that PPM channels are assigned to takes the
// first of them, or keeps its value from before while no frame comes.
void take_inputs_from_ppm(const int32_t *before) {
    uint32_t taken = 0;
    for (unsigned j = 0; j < MAX_PPM_IN_CHANNELS; j++) {
        int n = Model.ppm_map[j];
        if (n < 1 || n > (int)NUM_INPUTS || taken & (1u << n)) continue;
        taken |= 1u << n;
        raw[n] = ppmSync ? ppmChannels[j] : before[n];
    }
}

} // namespace

void MIXER_Init() {
    memset(raw, 0, sizeof(raw));
    memset(Channels, 0, sizeof(Channels));
    beep_pending = false;
}

void MIXER_CalcChannels() {
    if (mixers_publishing) return;
    SourceTrims trims = source_trims();
    MIXER_UpdateRawInputs();
    eval_mixers(raw, trims);
    const CyclicOutputs &outputs = cyclic_outputs();
    for (unsigned k = 0; k < outputs.count; k++) {
        unsigned i = outputs.channel[k];
        raw[SRC_CH1 + i] =
            MIXER_CreateCyclicOutput(raw, outputs.templates[i] - MIXERTEMPLATE_CYC1 + 1u);
    }
    // Each channel's speed limit reads its own output of the last cycle
    // before it is overwritten.
    for (unsigned i = 0; i < NUM_OUT_CHANNELS; i++)
        Channels[i] = channel_value(i, APPLY_ALL, trims);
}

void MIXER_UpdateRawInputs() {
    bool sticks_from_ppm = Model.ppmin_mode == PPM_IN_STICK && ppm_takeover();
    int32_t before[NUM_INPUTS + 1];
    if (sticks_from_ppm) memcpy(before, raw, sizeof(before));
    for (unsigned n = 1; n <= NUM_STICKS; n++) raw[n] = CHAN_ReadInput((int)MIXER_MapChannel(n));
    for (unsigned n = NUM_STICKS + 1; n <= NUM_INPUTS; n++) raw[n] = CHAN_ReadInput((int)n);
    if (sticks_from_ppm) take_inputs_from_ppm(before);
    if (Model.ppmin_mode == PPM_IN_EXTEND && ppmSync) {
        unsigned count = Model.ppmin_channels;
        if (count > MAX_PPM_IN_CHANNELS) count = MAX_PPM_IN_CHANNELS;
        for (unsigned j = 0; j < count; j++) raw[SRC_PPM1 + j] = ppmChannels[j];
    }
}

void MIXER_EvalMixers(int32_t *values) {
    eval_mixers(values, source_trims());
}

void MIXER_ApplyMixer(MixerEntry *m, int32_t *values, const int32_t *previous) {
    PreparedMixer p;
    prepare_mixer(*m, &p);
    apply_mixer(p, m, values, previous, source_trims());
}

int32_t MIXER_CreateCyclicOutput(const int32_t *values, unsigned n) {
    if (n < 1 || n > 3) return 0;
    if (Model.swash_type == SWASH_TYPE_NONE) return values[SRC_VIRT1 + n - 1];
    int32_t ail = values[SRC_VIRT1], ele = values[SRC_VIRT1 + 1], col = values[SRC_VIRT1 + 2];
    if (Model.swash_invert & SWASH_INV_ELEVATOR) ele = -ele;
    if (Model.swash_invert & SWASH_INV_AILERON) ail = -ail;
    if (Model.swash_invert & SWASH_INV_COLLECTIVE) col = -col;
    if (Model.swash_type <= SWASH_TYPE_90) {
        ail = Model.swashmix[0] * ail / 100;
        ele = Model.swashmix[1] * ele / 100;
        col = Model.swashmix[2] * col / 100;
    }
    auto pick = [n](int32_t out1, int32_t out2, int32_t out3) {
        return n == 1 ? out1 : n == 2 ? out2 : out3;
    };
    switch (Model.swash_type) {
    case SWASH_TYPE_120: return pick(col - ele, col + ele / 2 + ail, col + ele / 2 - ail);
    case SWASH_TYPE_120X: return pick(col - ail, col + ail / 2 + ele, col + ail / 2 - ele);
    case SWASH_TYPE_140: return pick(col - ele, col + ele + ail, col + ele - ail);
    case SWASH_TYPE_90: return pick(col - ele, col + ail, col - ail);
    default: return pick(ail, ele, col);
    }
}

int32_t MIXER_ApplyLimits(unsigned channel, const ChannelLimit *limit, const int32_t *values,
                          const int32_t *previous, unsigned stages) {
    return apply_limits(channel, limit, values, previous, stages, source_trims());
}

int32_t MIXER_GetChannel(unsigned channel, unsigned stages) {
    return channel_value(channel, stages, source_trims());
}

int32_t MIXER_GetSourceVal(unsigned source, unsigned stages) {
    if (source >= SRC_CH1 && source < SRC_PPM1) return MIXER_GetChannel(source - SRC_CH1, stages);
    return source <= NUM_SOURCES ? raw[source] : 0;
}

bool MIXER_SourceAsBoolean(unsigned src) {
    unsigned n = INPUT_SourceNumber(src);
    if (n == 0) return false;
    int32_t v = MIXER_GetSourceVal(n, APPLY_SAFETY);
    if (INPUT_IsInverted(src)) v = -v;
    return v + 10000 > 1000;
}

int32_t *MIXER_GetInputs() {
    return raw;
}

bool MIXER_GetCachedInputs(int32_t *values, int32_t threshold) {
    bool changed = false;
    for (unsigned i = 1; i <= NUM_INPUTS; i++) {
        if (abs(values[i] - raw[i]) > threshold) {
            values[i] = raw[i];
            changed = true;
        }
    }
    return changed;
}

unsigned MIXER_MapChannel(unsigned input) {
    // By mode 1...4: the physical stick of each stick function, and the
    // other way round.
    static constexpr uint8_t swapped[4][NUM_STICKS] = {
        {INP_AILERON, INP_ELEVATOR, INP_THROTTLE, INP_RUDDER},
        {INP_AILERON, INP_THROTTLE, INP_ELEVATOR, INP_RUDDER},
        {INP_RUDDER, INP_ELEVATOR, INP_THROTTLE, INP_AILERON},
        {INP_RUDDER, INP_THROTTLE, INP_ELEVATOR, INP_AILERON},
    };
    unsigned mode = (unsigned)Transmitter.mode - 1;
    if (mode >= 4 || input - 1 >= NUM_STICKS) return input;
    return swapped[mode][input - 1];
}

void MIXER_PlayPendingBeep() {
    if (!beep_pending.exchange(false)) return;
    SOUND_SetFrequency(BEEP_HZ, Transmitter.volume * 10u);
    SOUND_StartWithoutVibrating(BEEP_MS, nullptr);
}

unsigned MIXER_GetMixers(unsigned channel, MixerEntry *out, unsigned max) {
    unsigned count = 0;
    for (const auto &m : Model.mixers)
        if (count < max && is_used(m) && m.dest == channel) out[count++] = m;
    return count;
}

int MIXER_SetMixers(const MixerEntry *list, unsigned count) {
    bool replace = count > 0;
    unsigned channel = replace ? list[0].dest : NUM_CHANNELS;
    if (replace) {
        unsigned others = 0;
        for (const auto &m : Model.mixers) others += is_used(m) && m.dest != channel;
        if (others + count > NUM_MIXERS) return 0;
    }
    unsigned n = 0;
    for (const auto &m : Model.mixers)
        if (is_used(m) && m.dest != channel && keeps_mixers(m.dest)) kept[n++] = m;
    for (unsigned i = 0; i < count; i++) {
        MixerEntry m = list[i];
        // A fixed curve needs no input, but a slot without a source is unused.
        if (!is_used(m) && m.curve.type == CURVE_FIXED) m.src = INP_AILERON;
        if (!is_used(m) || m.dest >= NUM_CHANNELS) continue;
        if (MIXER_GetTemplate(m.dest) != MIXERTEMPLATE_COMPLEX) m.usetrim = 1;
        kept[n++] = m;
    }
    memset(ordered, 0, sizeof(ordered));
    order_mixers(kept, n, ordered);
    publish([] {
        memcpy(Model.mixers, ordered, sizeof(Model.mixers));
        for (unsigned i = 0; i < NUM_MIXERS && is_used(Model.mixers[i]); i++)
            prepare_mixer(Model.mixers[i], &prepared[i]);
    });
    return 1;
}

void MIXER_MixerChanged(const MixerEntry *mixer) {
    std::less<const MixerEntry *> before;
    if (before(mixer, Model.mixers) || !before(mixer, Model.mixers + NUM_MIXERS)) return;
    unsigned slot = (unsigned)(mixer - Model.mixers);
    publish([slot] { prepare_mixer(Model.mixers[slot], &prepared[slot]); });
}

const char *MIXER_TemplateName(unsigned kind) {
    static constexpr const char *names[] = {
        _tr_noop("None"),    _tr_noop("Simple"),  _tr_noop("Expo&DR"), _tr_noop("Complex"),
        _tr_noop("Cyclic1"), _tr_noop("Cyclic2"), _tr_noop("Cyclic3")};
    return _tr(kind < sizeof(names) / sizeof(names[0]) ? names[kind] : _tr_noop("Unknown"));
}

const char *MIXER_SwashType(unsigned type) {
    static constexpr const char *names[] = {_tr_noop("None"), "120", "120X", "140", "90"};
    if (type == SWASH_TYPE_NONE) return _tr(names[0]);
    return type < sizeof(names) / sizeof(names[0]) ? names[type] : "";
}
