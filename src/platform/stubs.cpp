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
void HID_Enable() {}
void HID_Disable() {}
void PWR_JumpToProgrammer() {}
void VIBRATINGMOTOR_Init() {}
void VIBRATINGMOTOR_Start() {}
void VIBRATINGMOTOR_Stop() {}
void SPI_ProtoInit() {}
void SPI_AVRProgramInit() {}
void PWM_Initialize() {}
void PWM_Stop() {}
void PPM_Enable(unsigned, volatile uint16_t *, uint8_t) {}

unsigned PWR_ReadVoltage() {
    return battery_mv;
}
void EMU_SetBatteryVoltage(unsigned millivolts) {
    battery_mv = millivolts;
}
unsigned EMU_Backlight() {
    return backlight_level;
}
int HID_Write(const int8_t *, int length) {
    return length;
}

void _usleep(uint32_t microseconds) {
    TARGET().usleep(microseconds);
}

void Delay(uint32_t count) {
    for (uint32_t i = 0; i < count; i++) asm volatile("" ::: "memory");
}
