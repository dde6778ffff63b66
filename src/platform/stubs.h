#pragma once
// Transmitter hardware with nothing to drive on this target: the operations
// exist so that the firmware runs unchanged; some give a fixed answer.
#include <cstdint>

void PWR_Init();
void UART_Initialize();
void Initialize_ButtonMatrix();
void SPIFlash_Init();
void BACKLIGHT_Init();
void BACKLIGHT_Brightness(unsigned level);
void SPI_FlashBlockWriteEnable(unsigned enable);
void PPMin_TIM_Init();
void PPMin_Start();
void PPMin_Stop();
void USB_Enable(unsigned type, unsigned use_interrupt);
void USB_Disable();
void HID_Enable();
void HID_Disable();
void PWR_JumpToProgrammer();
void VIBRATINGMOTOR_Init();
void VIBRATINGMOTOR_Start();
void VIBRATINGMOTOR_Stop();
void SPI_ProtoInit();
void SPI_AVRProgramInit();
void PWM_Initialize();
void PWM_Stop();
// The trainer port's pulse train: pulse widths in microseconds up to a 0
// entry, each followed by a low notch of low_time.
void PPM_Enable(unsigned low_time, volatile uint16_t *pulses, uint8_t num_channels);

unsigned PWR_ReadVoltage();

int HID_Write(const int8_t *data, int length);
// The USB device layer sets this when the host took the last report.
extern volatile uint8_t PrevXferComplete;

void _usleep(uint32_t microseconds);
void Delay(uint32_t count);
