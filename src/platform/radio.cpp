#include "platform/radio.h"

uint8_t PROTOSPI_xfer(uint8_t byte) {
    return byte;
}
uint8_t PROTOSPI_read3wire() {
    return 0;
}
int CYRF_Reset() {
    return 1;
}
int A7105_Reset() {
    return 1;
}
int CC2500_Reset() {
    return 1;
}
int SPI_ConfigSwitch(unsigned, unsigned) {
    return 1;
}
int SPI_ProtoGetPinConfig(int, int) {
    return 0;
}
