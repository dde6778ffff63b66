/*
 * Stands in for transmitter hardware: many operations do nothing, while the backlight, battery,
 * pulse train and HID report are kept in static variables. The firmware's calls use these, and the
 * EMU_ functions read them back or, for the battery, set them. Delays differ: _usleep goes to the
 * installed target, while Delay just spins.
 */
#include "platform/stubs.h"

#include "platform/emulator.h"
#include "platform/target.h"

void PWR_Init() {}
void UART_Initialize() {}
void Initialize_ButtonMatrix() {}
void SPIFlash_Init() {}
void BACKLIGHT_Init() {}
static unsigned backlight_level;
static unsigned battery_mv = 5000;

void BACKLIGHT_Brightness(unsigned level) {
    backlight_level = level;
}
void SPI_FlashBlockWriteEnable(unsigned) {}
void PPMin_TIM_Init() {}
void PPMin_Start() {}
void PPMin_Stop() {}
void USB_Enable(unsigned, unsigned) {}
void USB_Disable() {}
static uint16_t ppm_pulses[EMU_MAX_PPM_PULSES];
static unsigned ppm_count;
static int8_t hid_report[EMU_MAX_HID_REPORT];
static unsigned hid_length;
volatile uint8_t PrevXferComplete;

void HID_Enable() {}
void HID_Disable() {
    hid_length = 0;
}
void PWR_JumpToProgrammer() {}
void VIBRATINGMOTOR_Init() {}
void VIBRATINGMOTOR_Start() {}
void VIBRATINGMOTOR_Stop() {}
void SPI_ProtoInit() {}
void SPI_AVRProgramInit() {}
void PWM_Initialize() {}
void PWM_Stop() {
    ppm_count = 0;
}
void PPM_Enable(unsigned, volatile uint16_t *pulses, uint8_t) {
    unsigned n = 0;
    // The copy ends at the 0 entry or at the buffer's capacity, so a train without a 0 cannot
    // overrun ppm_pulses.
    while (n < EMU_MAX_PPM_PULSES && pulses[n]) {
        ppm_pulses[n] = pulses[n];
        n++;
    }
    ppm_count = n;
}

unsigned PWR_ReadVoltage() {
    return battery_mv;
}
void EMU_SetBatteryVoltage(unsigned millivolts) {
    battery_mv = millivolts;
}
unsigned EMU_Backlight() {
    return backlight_level;
}
int HID_Write(const int8_t *data, int length) {
    unsigned n = length < 0 ? 0 : (unsigned)length;
    if (n > EMU_MAX_HID_REPORT) n = EMU_MAX_HID_REPORT;
    for (unsigned i = 0; i < n; i++) hid_report[i] = data[i];
    hid_length = n;
    // The caller gets its own length back even when the kept report was clipped.
    return length;
}

unsigned EMU_PpmPulses(uint16_t *pulses, unsigned max) {
    unsigned n = ppm_count < max ? ppm_count : max;
    for (unsigned i = 0; i < n; i++) pulses[i] = ppm_pulses[i];
    return n;
}

unsigned EMU_HidReport(int8_t *report, unsigned max) {
    unsigned n = hid_length < max ? hid_length : max;
    for (unsigned i = 0; i < n; i++) report[i] = hid_report[i];
    return n;
}

void _usleep(uint32_t microseconds) {
    TARGET().usleep(microseconds);
}

void Delay(uint32_t count) {
    // The empty asm stops the compiler from removing the loop; the time it takes depends on the
    // host's speed.
    for (uint32_t i = 0; i < count; i++) asm volatile("" ::: "memory");
}
