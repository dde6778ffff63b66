// One mixer cycle on a worst-case model and on a typical airplane.
//
//   build/bench/mixer_bench [--benchmark_min_time=0.5]
//       ns per cycle (Google Benchmark 1.7: the minimum time in seconds)
//   build/bench/mixer_bench --cycles MODEL N
//       N cycles of MODEL (worst or airplane) and nothing else, with
//       callgrind's collection on for the cycles only: what
//       scripts/bench_mixer_callgrind counts, whatever the build names the
//       mixer's functions
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "mixer/mixer.h"
#include "mixer/mixer_fixture.h"
#include "mixer/trim.h"

namespace {

// Sticks and knobs away from centre, so that no curve takes a short cut.
void move_controls() {
    tap_host_key('r', 2);
    tap_host_key('q', 1);
    tap_host_key('e', 7);
    tap_host_key('s', 1);
    tap_host_key('o', 2);
    tap_host_key('g', 3);
}

void smooth_curve(CurveDef &curve, int seed) {
    curve.type = CURVE_13POINT;
    curve.smooth = 1;
    for (int i = 0; i < MAX_POINTS; i++) curve.points[i] = (int8_t)(-100 + i * 16 + seed % 7);
}

// 104 mixers with 13-point smooth curves, every switch and trim in use, a
// 120 swash plate, and safety, speed and a negative scale on every output.
void worst_case_model() {
    reset_mixer_test();
    Model.swash_type = SWASH_TYPE_120;
    for (unsigned c = 0; c < NUM_CHANNELS; c++) Model.templates[c] = MIXERTEMPLATE_COMPLEX;
    for (unsigned c = 0; c < 3; c++) Model.templates[c] = (uint8_t)(MIXERTEMPLATE_CYC1 + c);

    // Position 0 of each switch reads on after start-up.
    constexpr uint8_t switches[] = {INP_RUD_DR0, INP_ELE_DR0, INP_AIL_DR0, INP_GEAR0,
                                    INP_MIX0,    INP_FMOD0,   INP_HOLD0,   INP_TRN0};
    constexpr uint8_t modes[] = {MUX_ADD, MUX_MULTIPLY, MUX_MAX, MUX_MIN, MUX_DELAY, MUX_ADD};
    constexpr unsigned mixed = NUM_CHANNELS - 3; // all but the cyclic outputs
    MixerEntry list[NUM_MIXERS];
    for (int i = 0; i < NUM_MIXERS; i++) {
        unsigned dest = 3 + (unsigned)i % mixed;
        bool first = (unsigned)i < mixed;
        MixerEntry &m = list[i];
        m = make_mixer(1 + (unsigned)i % NUM_ANALOG_INPUTS, dest,
                       first ? MUX_REPLACE : modes[i % 6], 90, 1, switches[i % 8]);
        m.usetrim = 1;
        smooth_curve(m.curve, i);
    }
    memset(Model.mixers, 0, sizeof(Model.mixers));
    memcpy(Model.mixers, list, sizeof(list));
    MIXER_SetMixers(nullptr, 0);

    for (unsigned t = 0; t < NUM_TRIMS; t++) {
        TrimDef &trim = Model.trims[t];
        trim.src = (uint8_t)(t + 1);
        trim.pos = (uint8_t)(2 * t % 12 + 2);
        trim.neg = (uint8_t)(2 * t % 12 + 1);
        trim.step = (uint8_t)(t + 1);
        trim.sw = INP_FMOD0;
        trim.value[0] = (int8_t)(t * 3 - 12);
    }
    for (auto &limit : Model.limits) {
        limit.safetysw = INP_GEAR1; // wired but off: the speed stage still runs
        limit.safetyval = -100;
        limit.speed = 30;
        limit.scale_neg = 80;
        limit.subtrim = 12;
        limit.flags = CH_REVERSE;
    }
    move_controls();
}

// Eight channels: aileron and elevator with expo and a dual rate, throttle,
// rudder with expo, gear, flaperon, two knobs; trims on the four sticks.
void airplane_model() {
    reset_mixer_test();
    Model.type = MODELTYPE_PLANE;
    for (unsigned c = 0; c < 8; c++) Model.templates[c] = MIXERTEMPLATE_EXPO_DR;
    auto expo = [](unsigned src, unsigned dest, int amount, unsigned sw = 0, int scalar = 100) {
        MixerEntry m = make_mixer(src, dest, MUX_REPLACE, scalar, 0, sw);
        m.curve.type = CURVE_EXPO;
        m.curve.points[0] = m.curve.points[1] = (int8_t)amount;
        m.usetrim = 1;
        return m;
    };
    MixerEntry gear = make_mixer(INP_GEAR0, 4);
    gear.curve.type = CURVE_MIN_MAX;
    const MixerEntry list[] = {
        expo(INP_AILERON, 0, 30),
        expo(INP_AILERON, 0, 10, INP_AIL_DR0 + 1, 70),
        expo(INP_ELEVATOR, 1, 30),
        expo(INP_ELEVATOR, 1, 10, INP_ELE_DR0 + 1, 70),
        make_mixer(INP_THROTTLE, 2),
        expo(INP_RUDDER, 3, 20),
        gear,
        make_mixer(0x80 | INP_AILERON, 5),
        make_mixer(INP_AUX2, 6),
        make_mixer(INP_AUX2 + 1, 7),
    };
    memset(Model.mixers, 0, sizeof(Model.mixers));
    memcpy(Model.mixers, list, sizeof(list));
    MIXER_SetMixers(nullptr, 0);
    for (unsigned t = 0; t < 4; t++)
        Model.trims[t] = {(uint8_t)(t + 1), (uint8_t)(2 * t + 2), (uint8_t)(2 * t + 1), 1, 0, {}};
    move_controls();
}

void run_cycles(benchmark::State &state) {
    MIXER_CalcChannels();
    for (auto _ : state) {
        MIXER_CalcChannels();
        benchmark::DoNotOptimize(Channels);
    }
}

void BM_MixerWorstCase(benchmark::State &state) {
    worst_case_model();
    run_cycles(state);
}
BENCHMARK(BM_MixerWorstCase);

void BM_MixerAirplane(benchmark::State &state) {
    airplane_model();
    run_cycles(state);
}
BENCHMARK(BM_MixerAirplane);

int cycles_only(const char *model, const char *count) {
    if (strcmp(model, "worst") == 0)
        worst_case_model();
    else if (strcmp(model, "airplane") == 0)
        airplane_model();
    else
        return 2;
    long n = atol(count);
    CALLGRIND_TOGGLE_COLLECT;
    for (long i = 0; i < n; i++) MIXER_CalcChannels();
    CALLGRIND_TOGGLE_COLLECT;
    printf("%ld cycles, channel 4 = %d\n", n, Channels[3]);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 4 && strcmp(argv[1], "--cycles") == 0) return cycles_only(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
