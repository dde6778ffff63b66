// Protocol costs: callbacks of DAVE, PPM and the CYRF6936 protocols on this
// target's echo bus, DAVE's packets in the headless front end (its radio
// chips watching the bus, no air log asked for), and the main-thread stall
// of the long chip initialisations and of binding under the real-time
// tick, as a ratio to the
// 5 ms mixer rhythm.
//
//   protocol_bench                    Google Benchmark: ns per callback
//   protocol_bench --stalls           the stall of each initialisation
//   protocol_bench --calls PROTO N    N callbacks of one protocol (dave, ppm,
//                                     dsm2, dsmx, wk2801, wk2601, wk2401,
//                                     j6pro, wfly, flysky, afhds2a, hubsan4,
//                                     joysway, bugs3, frsky, frsky-v8, frskyx,
//                                     skyartec, s-fhss, corona, hitec, e010,
//                                     symax and the nRF24L01 members) and nothing
//                                     else, for counting instructions:
//                                     scripts/bench_protocol_callgrind
//   protocol_bench --headless-packets N
//                                     DAVE's callbacks until it has sent N
//                                     packets, under the headless driver
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "config/hardware.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/host_tick/host_tick.h"
#include "platform/radio.h"
#include "platform/target.h"
#include "protocol/protocol.h"
#include "support/virtual_target.h"

namespace {

constexpr unsigned DAVE = 1, PPM = 57;

struct Named {
    const char *name;
    unsigned protocol;
};
constexpr Named protocols[] = {
    {"dave", DAVE},   {"ppm", PPM},    {"dsm2", 5},      {"dsmx", 6},       {"wk2801", 2},
    {"wk2601", 3},    {"wk2401", 4},   {"j6pro", 7},     {"wfly", 8},       {"flysky", 9},
    {"afhds2a", 10},  {"hubsan4", 11}, {"joysway", 12},  {"bugs3", 13},     {"frsky", 14},
    {"frsky-v8", 15}, {"frskyx", 16},  {"skyartec", 17}, {"s-fhss", 18},    {"corona", 19},
    {"hitec", 20},    {"symax", 26},   {"v202", 22},     {"cflie", 27},     {"esky150", 31},
    {"esky", 32},     {"cx10", 34},    {"cg023", 35},    {"fy326", 37},     {"bayang", 38},
    {"h83d", 39},     {"mjxq", 40},    {"dm002", 47},    {"bugs3mini", 48}, {"e012", 49},
    {"e015", 50},     {"ncc1701", 51}, {"v911s", 52},    {"gd00x", 53},     {"e016h", 55},
    {"yd717", 25},    {"h377", 28},    {"hm830", 29},    {"hontai", 36},    {"mt99xx", 41},
    {"inav", 44},     {"q303", 45},    {"gw008", 46},    {"loli", 54},      {"kn", 30},
    {"assan", 42},    {"v761", 56},    {"slt", 23},      {"hisky", 24},     {"bluefly", 33},
    {"fq777", 43},   {"e010", 21},
};

void fit_modules() {
    Transmitter = {};
    const char *pins[] = {"B12", "A13", "A14", "B11"};
    for (unsigned m = 0; m < 4; m++) MCU_SetPin(&Transmitter.module_enable[m], pins[m]);
}

// Option 0 as the protocols with telemetry windows need it to open them:
// DSM, Bayang and CFlie's log mode ("iNAV" listens with its 0).
int16_t telemetry_option(unsigned protocol) {
    switch (protocol) {
    case 5:
    case 6:
    case 38: return 1;
    case 27: return 2;
    default: return 0;
    }
}

// The protocol started under virtual time (on the echo bus unless a front
// end attached its own); its callback.
ProtocolCallback start(unsigned protocol, bool echo_bus = true) {
    if (echo_bus) TEST_InstallVirtualTarget();
    fit_modules();
    MIXER_ClearModel();
    Model.protocol = protocol;
    Model.num_channels = 12;
    Model.fixed_id = 0x123456;
    Model.proto_opts[0] = telemetry_option(protocol);
    for (unsigned i = 0; i < 12; i++) Channels[i] = (int32_t)(i * 1500) - 8000;
    if (echo_bus) RADIO_Attach(nullptr);
    PROTOCOL_Init(1);
    return CLOCK_ProtocolCallback();
}

void BM_DaveCallback(benchmark::State &state) {
    ProtocolCallback cb = start(DAVE);
    for (auto _ : state) benchmark::DoNotOptimize(cb());
}
BENCHMARK(BM_DaveCallback);

void BM_PpmCallback(benchmark::State &state) {
    ProtocolCallback cb = start(PPM);
    for (auto _ : state) benchmark::DoNotOptimize(cb());
}
BENCHMARK(BM_PpmCallback);

int run_calls(const char *name, long n) {
    for (const Named &p : protocols) {
        if (strcmp(name, p.name) != 0) continue;
        ProtocolCallback cb = start(p.protocol);
        for (long i = 0; i < n; i++) cb();
        return 0;
    }
    fprintf(stderr, "protocol_bench: no protocol %s\n", name);
    return 2;
}

// DAVE sends one packet in each 2400 us cycle of its callbacks, whichever
// way the cycle goes (with or without a telemetry receive window).
constexpr uint32_t DAVE_PACKET_CYCLE = 2400;

int run_headless_packets(long n) {
    char script[] = "/tmp/protocol_bench_XXXXXX";
    int fd = mkstemp(script);
    if (fd < 0 || write(fd, "wait 1000000000\n", 16) != 16) return 1;
    close(fd);
    HeadlessOptions options{};
    options.script = script;
    bool installed = HEADLESS_Install(options);
    unlink(script);
    if (!installed) return 1;
    ProtocolCallback cb = start(DAVE, false);
    for (uint64_t cycle = 0; cycle < (uint64_t)n * DAVE_PACKET_CYCLE;) cycle += cb();
    return 0;
}

// ---- Stalls under the real-time tick ----

using Clock = std::chrono::steady_clock;

void sleep_us(uint32_t us) {
    timespec ts{(time_t)(us / 1000000), (long)(us % 1000000) * 1000};
    nanosleep(&ts, nullptr);
}

Target realtime(void (*usleep)(uint32_t)) {
    Target t = TEST_NeutralTarget();
    HOSTTICK_Attach(&t);
    t.usleep = usleep;
    return t;
}

// The longest time between two mixer runs while work() runs on the main
// thread, which holds the firmware lock; a watcher takes the main loop's
// part of clearing the mixer's flag.
double longest_gap_ms(void (*work)()) {
    std::atomic<bool> done{false};
    std::vector<Clock::time_point> runs;
    runs.reserve(100000);
    std::thread watcher([&] {
        while (!done) {
            if (priority_ready.fetch_and((uint8_t) ~(1 << MEDIUM_PRIORITY)) &
                (1 << MEDIUM_PRIORITY))
                runs.push_back(Clock::now());
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });
    Clock::time_point begin = Clock::now();
    work();
    Clock::time_point end = Clock::now();
    CLOCK_WaitStep(); // the tick that was held back
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    done = true;
    watcher.join();
    double gap = 0;
    Clock::time_point last = begin;
    for (Clock::time_point t : runs) {
        if (t < begin) continue;
        gap = std::max(gap, std::chrono::duration<double, std::milli>(t - last).count());
        last = t;
        if (t > end) break;
    }
    return gap;
}

void dave_init() {
    PROTOCOL_DeInit();
    Model.protocol = DAVE;
    PROTOCOL_Init(1);
}

// The protocol the next start and bind work on.
unsigned bench_protocol;

void protocol_start() {
    PROTOCOL_DeInit();
    Model.protocol = bench_protocol;
    PROTOCOL_Init(1);
}

void module_probe() {
    PROTOCOL_DeInit();
    Model.protocol = PPM;
    PROTOCOL_InitModules();
}

void report(const char *work, const char *wait, void (*run)()) {
    // The median of five runs: a loaded host adds its own lateness.
    double gaps[5];
    for (double &g : gaps) g = longest_gap_ms(run);
    std::sort(gaps, gaps + 5);
    double gap = gaps[2];
    printf("  %-30s %-28s %6.2f ms = %.2f x the 5 ms rhythm\n", work, wait, gap,
           gap / (double)MEDIUM_PRIORITY_MSEC);
}

int run_stalls() {
    struct Wait {
        const char *name;
        void (*usleep)(uint32_t);
    } waits[] = {{"busy wait with safe points", HOSTTICK_BusyWaitUs},
                 {"host sleep holding the lock", sleep_us}};
    struct Work {
        const char *name;
        void (*run)();
    } works[] = {{"DAVE start (quietest channels)", dave_init},
                 {"module probe of four chips", module_probe}};
    printf("longest gap between 5 ms mixer runs during each initialisation (median of 5)\n");
    for (const Wait &w : waits) {
        static Target target;
        target = realtime(w.usleep);
        TARGET_Install(&target);
        fit_modules();
        MIXER_ClearModel();
        CLOCK_Init();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        CLOCK_SetMsecCallback(MEDIUM_PRIORITY, MEDIUM_PRIORITY_MSEC);
        for (const Work &k : works) report(k.name, w.name, k.run);
        for (const Named &p : protocols) {
            if (p.protocol == DAVE || p.protocol == PPM) continue;
            bench_protocol = p.protocol;
            char name[32];
            snprintf(name, sizeof(name), "%s start", p.name);
            report(name, w.name, protocol_start);
            snprintf(name, sizeof(name), "%s start and bind", p.name);
            // The bind request restarts most of them on the main thread.
            report(name, w.name, [] {
                protocol_start();
                PROTOCOL_Bind();
            });
        }
        PROTOCOL_DeInit();
        HOSTTICK_Stop();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 4 && strcmp(argv[1], "--calls") == 0) return run_calls(argv[2], atol(argv[3]));
    if (argc == 2 && strcmp(argv[1], "--stalls") == 0) return run_stalls();
    if (argc == 3 && strcmp(argv[1], "--headless-packets") == 0)
        return run_headless_packets(atol(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
