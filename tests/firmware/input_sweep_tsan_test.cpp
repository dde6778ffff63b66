// No key press or touch is lost, whenever it comes and however short it is:
// the whole firmware runs under virtual time while short presses and taps
// are swept across every phase of the 5 ms and 100 ms rhythms, across the
// 32-bit clock wrap.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "controls/buttons.h"
#include "controls/inputs.h"
#include "firmware/touch.h"
#include "platform/emulator.h"
#include "platform/headless/virtual_time.h"
#include "platform/target.h"
#include "support/files.h"

namespace {

constexpr uint32_t START_MS = 0u - 20000u; // the sweep crosses the wrap
constexpr uint32_t SETTLE_MS = 1000, PERIOD_MS = 300, PHASES = 200;

struct Scheduled {
    uint64_t at; // emulated ms since the start
    std::function<void()> apply;
};

// The front end of this test: like the headless driver, it applies input
// when the firmware waits, and an input event ends the wait at once.
struct Script {
    std::deque<Scheduled> events;
    uint64_t elapsed = 0;
    uint64_t end = 0;
};
Script script;

struct Finished {};

// Applies the input due by now; true when there was any.
bool apply_due() {
    bool input = false;
    while (!script.events.empty() && script.events.front().at <= script.elapsed) {
        script.events.front().apply();
        script.events.pop_front();
        input = true;
    }
    return input;
}
void advance() {
    if (script.elapsed >= script.end) throw Finished{};
    VTIME_Advance(1);
    script.elapsed++;
}
void busy_wait() {
    apply_due();
    advance();
}
void sleep_for_input(uint32_t max_ms) {
    for (uint32_t i = 0; i < max_ms; i++) {
        if (apply_due()) return;
        advance();
    }
}
[[noreturn]] void exit_run(int) {
    throw Finished{};
}

struct Counter {
    ButtonAction action;
    int presses = 0, releases = 0;
};
Counter keys;

unsigned count_key(uint32_t, uint8_t flags, void *data) {
    auto *c = static_cast<Counter *>(data);
    if (flags & BTN_PRESS) c->presses++;
    if (flags & BTN_RELEASE) c->releases++;
    return 1;
}

struct Input {
    const char *what;
    std::function<void(bool down)> apply;
};

// Runs the firmware with one press of `input` every PERIOD_MS, each held
// for hold_ms (0: down and up in the same millisecond, as a synthetic tap
// comes) and starting one millisecond later in the rhythms than the one
// before.
void sweep(const Input &input, uint32_t hold_ms) {
    TempDir dir;
    dir.write("filesystem/zuve12/.keep", "");
    ChangeDir in(dir.path());
    VTIME_Reset(START_MS, 1767225600);
    static Target target = [] {
        Target t = VTIME_Target();
        t.busy_wait = busy_wait;
        t.sleep = sleep_for_input;
        t.exit = exit_run;
        return t;
    }();
    TARGET_Install(&target);
    script = Script{};
    // Once the firmware is up: its start-up empties the key list.
    script.events.push_back({SETTLE_MS - 1, [] {
                                 BUTTON_RegisterCallback(&keys.action,
                                                         INPUT_KeyBit(BUT_TRIM_LV_POS),
                                                         BTN_PRESS | BTN_RELEASE, count_key, &keys);
                             }});
    for (uint32_t k = 0; k < PHASES; k++) {
        uint64_t at = SETTLE_MS + k * (PERIOD_MS + 1);
        script.events.push_back({at, [&input] { input.apply(true); }});
        script.events.push_back({at + hold_ms, [&input] { input.apply(false); }});
    }
    script.end = SETTLE_MS + PHASES * (PERIOD_MS + 1) + PERIOD_MS;
    keys = Counter{};
    try {
        firmware_main();
    } catch (const Finished &) {
    }
    BUTTON_UnregisterCallback(&keys.action);
}

const Input inputs[] = {
    {"press", [](bool down) { EMU_SetKey(BUT_TRIM_LV_POS, down); }},
    {"hostkey", [](bool down) { EMU_HostKey(down, down ? "Q" : "q", 'q', down); }},
};

TEST(InputSweep, EveryShortKeyPressArrivesAsOnePressAndOneRelease) {
    for (const Input &input : inputs) {
        for (uint32_t hold : {0u, 20u, 50u}) {
            SCOPED_TRACE(std::string(input.what) + " held " + std::to_string(hold) + " ms");
            sweep(input, hold);
            EXPECT_EQ(keys.presses, (int)PHASES);
            EXPECT_EQ(keys.releases, (int)PHASES);
        }
    }
}

TEST(InputSweep, EveryShortTouchArrivesAsOnePressAndOneRelease) {
    const Input pen = {"touch", [](bool down) { EMU_Mouse(down, 240, 136); }};
    for (uint32_t hold : {0u, 20u, 50u}) {
        SCOPED_TRACE("touch held " + std::to_string(hold) + " ms");
        TouchCounts before = TOUCH_Counts();
        sweep(pen, hold);
        TouchCounts after = TOUCH_Counts();
        EXPECT_EQ(after.presses - before.presses, PHASES);
        EXPECT_EQ(after.releases - before.releases, PHASES);
    }
}

} // namespace
