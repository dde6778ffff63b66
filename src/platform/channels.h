#pragma once
// The emulated controls as the firmware reads them: sticks, knobs, switches,
// keys, touch pen and power switch. The front end drives them through
// platform/emulator.h.
#include <cstddef>
#include <cstdint>

enum { NUM_INPUTS = 31, NUM_STICKS = 4, NUM_KNOBS = 6, NUM_SWITCHES = 8, NUM_KEYS = 18 };
enum { STICK_STEPS = 10 };

// Host key codes of the keys the key map names; the same numbers as X11
// key symbols so that a front end can pass its codes through unchanged.
enum HostKey {
    HOSTKEY_RETURN = 0xff0d,
    HOSTKEY_ESCAPE = 0xff1b,
    HOSTKEY_LEFT = 0xff51,
    HOSTKEY_UP = 0xff52,
    HOSTKEY_RIGHT = 0xff53,
    HOSTKEY_DOWN = 0xff54,
};

// ScanButtons bit of the Enter key (key 17).
constexpr uint32_t ENTER_KEY_BIT = 1u << 16;

struct TouchPoint {
    uint16_t x;
    uint16_t y;
};

struct TouchCalibration {
    int32_t xscale, yscale, xoffset, yoffset; // scales are 16.16 fixed point
};

extern const char *const tx_stick_names[NUM_STICKS];

int32_t CHAN_ReadInput(int input);
int32_t CHAN_ReadRawInput(int input);
void CHAN_Init();
// The keys and the pen are read in frames: every reader of one main-loop
// pass sees the same frame, and the next frame is the state after the
// oldest key or pen change that no pass has seen yet (else the state now).
// So a press and a release that both fall between two passes still reach
// the firmware as a press, then a release.
void CHAN_NextInputFrame();
// Counts of the pen first touching, and of a key or the pen going down, in
// the frames passes have taken: work that looks only every 100 ms compares
// them with its last look, so that a tap between two looks still counts.
uint32_t CHAN_TouchesSeen();
uint32_t CHAN_PressesSeen();
// Frames that no pass has seen yet: the main loop must not sleep past the
// next mixer tick while there are any.
bool CHAN_InputPending();
// As many frames wait as can: a further change would overwrite the last, so
// a script driving the keys faster than passes take them waits for a pass.
bool CHAN_InputFull();

// The key mask of the frame (bit n - 1: key n held).
uint32_t ScanButtons();
// Non-zero while the pen is down in the frame; SPITouch_GetCoords is its point.
int SPITouch_IRQ();
TouchPoint SPITouch_GetCoords();
void SPITouch_Calibrate(int32_t xscale, int32_t yscale, int32_t xoffset, int32_t yoffset);
void SPITouch_Init();

// The controls as the window finds them when it opens: cleared, with the
// sticks placed at rest by the first watchdog reset.
void CHAN_ResetControls();
void CHAN_SetSticksPending();
bool CHAN_SticksPending();
// The stick mode (transmitter setting) that decides the throttle's rest position.
void CHAN_SetStickMode(int mode);
void set_stick_positions();

int PWR_CheckPowerSwitch();
[[noreturn]] void PWR_Shutdown();
void PWR_Sleep();

// The key code table lookup: key number - 1, or -1.
int get_button(int code, bool shift);
