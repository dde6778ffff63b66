#pragma once
// The emulated controls: sticks, knobs, switches, keys, touch pen and power
// switch, driven by the host keyboard and mouse through the front end.
#include <cstddef>
#include <cstdint>

enum { NUM_INPUTS = 31, NUM_STICKS = 4, NUM_KNOBS = 6, NUM_SWITCHES = 8, NUM_KEYS = 18 };
enum { NUM_READOUT_CHANNELS = 12, NUM_READOUTS = NUM_INPUTS + NUM_READOUT_CHANNELS };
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
uint32_t ScanButtons();
int SPITouch_IRQ();
TouchPoint SPITouch_GetCoords();
void SPITouch_Calibrate(int32_t xscale, int32_t yscale, int32_t xoffset, int32_t yoffset);
void SPITouch_Init();
void set_stick_positions();

int PWR_CheckPowerSwitch();
[[noreturn]] void PWR_Shutdown();
void PWR_Sleep();

// The key code table lookup: key number - 1, or -1.
int get_button(int code, bool shift);

// Front-end side of the controls.
void EMU_Reset();
void EMU_SetSticksPending();
bool EMU_SticksPending();
// A host key went down or up, as the window's key handler receives it.
void EMU_HostKey(bool down, const char *text, int keycode, bool shift);
// A transmitter key by number 1...18, pressed or released directly.
void EMU_SetKey(int key, bool down);
// Mouse pressed or dragged (down) or released, in window coordinates.
void EMU_Mouse(bool down, int window_x, int window_y);
void EMU_PressPower();
// Read-out n of NUM_READOUTS: inputs 1...31, then channels 1...12.
void EMU_ReadoutLabel(int n, char *buf, size_t len);
void EMU_ReadoutValue(int n, char *buf, size_t len);
// The value behind read-out n (10000 = 100 %), and its text: the percentage
// with two decimals, right-aligned in six characters before the sign.
int32_t EMU_ReadoutRaw(int n);
void EMU_FormatReadout(int32_t value, char *buf, size_t len);
// The window's close path after the question was answered.
[[noreturn]] void EMU_Close(bool save);
