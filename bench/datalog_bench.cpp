// The flight log and telemetry on the main loop's slow pass:
//
//   datalog_bench
//
// the start-up search for the end of a full shipped-size log of small
// records, one record of every item written, every DSM value's text, and
// one alarm check with all six alarms on fresh values (the emulated time
// between two calls is not counted).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "mixer/mixer.h"
#include "mixer/model.h"
#include "services/datalog.h"
#include "services/telemetry.h"
#include "support/files.h"
#include "support/virtual_target.h"

namespace {

constexpr size_t LOG_SIZE = 256 * 1024; // the shipped log
constexpr uint8_t SWITCH = 20;

void log_switch_on() {
    MIXER_ClearModel();
    MIXER_GetInputs()[SWITCH] = 10000;
    Model.datalog.switch_src = SWITCH;
}

// A header for Timer1 and Ch8, then 3-byte records to the end of the file.
std::string full_log() {
    std::string log(LOG_SIZE, '\0');
    log[0] = (char)DLOG_HEADER_MARK;
    log[1] = (char)DLOG_HEADER_VERSION;
    log[DLOG_HEADER_SELECTION] = 1;
    log[DLOG_HEADER_SELECTION + 100 / 8] = (char)(1 << (100 % 8));
    for (size_t pos = DLOG_HEADER_SIZE; pos + 4 <= LOG_SIZE; pos += 4) log[pos] = (char)0xFF;
    return log;
}

void BM_FindEndOfFullLog(benchmark::State &state) {
    TempDir dir;
    dir.write("datalog.bin", full_log());
    ChangeDir in(dir.path());
    TEST_InstallVirtualTarget();
    log_switch_on();
    for (auto _ : state) {
        DATALOG_Init();
        benchmark::DoNotOptimize(DATALOG_Remaining());
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)LOG_SIZE);
}
BENCHMARK(BM_FindEndOfFullLog)->Unit(benchmark::kMillisecond);

void BM_WriteRecordOfEveryItem(benchmark::State &state) {
    TempDir dir;
    dir.write("datalog.bin", std::string(LOG_SIZE, '\0'));
    ChangeDir in(dir.path());
    TEST_InstallVirtualTarget();
    log_switch_on();
    memset(Model.datalog.source_bits, 0xFF, sizeof(Model.datalog.source_bits));
    DATALOG_Init();
    for (auto _ : state) {
        if (DATALOG_Remaining() < 2 * (1 + DLOG_MAX_DATA)) {
            state.PauseTiming();
            DATALOG_Reset();
            TEST_Advance(4000);
            state.ResumeTiming();
        }
        state.PauseTiming();
        TEST_Advance(1000);
        state.ResumeTiming();
        DATALOG_Update();
    }
}
BENCHMARK(BM_WriteRecordOfEveryItem)->Unit(benchmark::kMicrosecond);

void BM_EveryDsmValueText(benchmark::State &state) {
    TELEMETRY_SetType(TELEM_DSM);
    for (unsigned n = 1; n < TELEM_NUM_VALUES; n++) Telemetry.value[n] = (int32_t)(n * 997);
    char buf[64];
    for (auto _ : state)
        for (unsigned n = 1; n <= TELEM_LAST; n++)
            benchmark::DoNotOptimize(TELEMETRY_GetValueStr(buf, sizeof(buf), n));
}
BENCHMARK(BM_EveryDsmValueText);

void silent(Music) {}

void BM_AlarmCheck(benchmark::State &state) {
    TEST_InstallVirtualTarget();
    MIXER_ClearModel();
    TELEMETRY_SetType(TELEM_DSM);
    TELEMETRY_PlayTune = silent;
    for (unsigned i = 0; i < NUM_TELEM_ALARMS; i++) {
        Model.telem_alarm_src[i] = (uint8_t)(7 + i);
        Model.telem_alarm_value[i] = 100;
        TELEMETRY_StoreValue(7 + i, 500);
    }
    for (auto _ : state) {
        state.PauseTiming();
        TEST_Advance(100);
        for (unsigned i = 0; i < NUM_TELEM_ALARMS; i++) TELEMETRY_SetUpdated(7 + i);
        state.ResumeTiming();
        TELEMETRY_Alarm();
    }
}
BENCHMARK(BM_AlarmCheck);

} // namespace

BENCHMARK_MAIN();
