#pragma once
// What a front end (the window or the headless driver) calls: the firmware's
// entry points and the emulated controls it drives from host input. No
// firmware module includes this header.
#include <cstdint>

// Power-on: bring-up, configuration, then the main loop. Never returns; the
// process ends through the target's exit.
[[noreturn]] void firmware_main();
// The window's close path once the user has answered: saves the model and
// the settings first when asked, then ends the process (exit code 1 when a
// save of the run failed, else 0).
[[noreturn]] void firmware_close(bool save);

// A host key went down or up, as the window's key handler receives it.
void EMU_HostKey(bool down, const char *text, int keycode, bool shift);
// A transmitter key by number 1...18, pressed or released directly.
void EMU_SetKey(int key, bool down);
// Pen pressed or dragged (down) or lifted, at a point of the screen.
void EMU_Mouse(bool down, int screen_x, int screen_y);
void EMU_PressPower();
// The emulated battery (5000 mV unless set) and the backlight level last
// asked for, so that the battery monitor and the dimmer can be watched.
void EMU_SetBatteryVoltage(unsigned millivolts);
unsigned EMU_Backlight();

// A frame on the trainer port's PPM input: one to EMU_MAX_TRAINER_PULSES
// pulse widths in microseconds, held as a valid frame on the channel scale
// through the model's centre and delta widths as they are now; no pulses:
// the frame is lost.
enum { EMU_MAX_TRAINER_PULSES = 8, EMU_MIN_TRAINER_PULSE = 100, EMU_MAX_TRAINER_PULSE = 3000 };
void EMU_TrainerFrame(const uint16_t *pulses, unsigned count);

// What the trainer port and the USB joystick put out last, so that front
// ends can show them: the pulse list (count returned, none while the
// output is stopped) and the last report (its length, 0 while disabled).
enum { EMU_MAX_PPM_PULSES = 16, EMU_MAX_HID_REPORT = 64 };
unsigned EMU_PpmPulses(uint16_t *pulses, unsigned max);
unsigned EMU_HidReport(int8_t *report, unsigned max);
