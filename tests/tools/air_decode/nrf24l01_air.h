#pragma once
// Decoder tests of the nRF24L01 protocols: the shipped hardware file is not
// copied into the test's directory, so the nRF24L01 is fitted here.
#include "air_fixture.h"

class Nrf24l01Air : public AirDecodeTest {
protected:
    void SetUp() override {
        dir.write("filesystem/zuve12/hardware.ini", "[modules]\nenable-nrf24l01 = B11\n");
    }
};
