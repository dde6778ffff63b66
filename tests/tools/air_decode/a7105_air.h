#pragma once
// Decoder tests of the A7105 protocols: the shipped hardware file is not
// copied into the test's directory, so the A7105 is fitted here.
#include "air_fixture.h"

class A7105Air : public AirDecodeTest {
protected:
    void SetUp() override {
        dir.write("filesystem/zuve12/hardware.ini", "[modules]\nenable-a7105 = A13\n");
    }
};
