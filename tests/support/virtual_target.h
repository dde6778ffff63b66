#pragma once
// A virtual-time target for unit tests: busy-waits advance the clock by one
// millisecond, sleeps by 100 ms, and the process exit becomes an exception.
#include <cstdint>
#include <string>
#include <vector>

struct TargetExit {
    int code;
};

struct DrawnText {
    int x, y;
    std::string text;
};

struct Target;
// A target on which everything does nothing (the clock stands at 0) and
// the process exit throws TargetExit: a base for targets of single tests.
Target TEST_NeutralTarget();

// Forgets the images and fonts held in memory (also done by installing the
// target), for a test that changes directory.
void TEST_ForgetHeldFiles();
// Installs the target with the clock at start_ms and the tick stopped.
void TEST_InstallVirtualTarget(uint32_t start_ms = 0x10000);
// Runs ms milliseconds of ticks.
void TEST_Advance(uint32_t ms);
// Strings drawn since the target was installed.
const std::vector<DrawnText> &TEST_DrawnTexts();
// Tone samples (left channel) produced since the target was installed.
const std::vector<float> &TEST_AudioSamples();
// What one main-loop pass does with the keys: the next input frame, then
// the key handler.
void TEST_ButtonPass();
