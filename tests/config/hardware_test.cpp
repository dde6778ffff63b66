/*
 * Checks how hardware.ini and pin texts turn into module pins, amplifier bits, configuration bytes
 * and the transmitter id in the global Transmitter record. The fixture starts from the defaults of
 * MCU_InitModules, writes a small file into a temporary directory and loads it from there. The
 * table cases pair such a file with the expected result and a check of the record. Further tests
 * cover a missing file, the shipped file, and the pin, serial number and module functions called
 * directly.
 */
#include "config/hardware.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "config/tx.h"
#include "support/files.h"

namespace {

// Port values that a loaded pin must carry; SWITCH marks pins on the switch board instead of a
// port of the chip.
constexpr uint32_t PORT_A = 0xAAAAAAAAu, PORT_B = 0xBBBBBBBBu, SWITCH = 0xFFFFFFFFu;

class HardwareFile : public ::testing::Test {
protected:
    // The defaults are module 0 on B12 with its amplifier bit set and no pin for the others, so a
    // case that expects B12 shows that its line changed nothing.
    void SetUp() override {
        memset(&Transmitter, 0, sizeof(Transmitter));
        MCU_InitModules();
    }
    // CONFIG_LoadHardware finds the file by its relative name, so the directory has to be changed
    // before the call.
    int load(const std::string &text) {
        dir_.write("hardware.ini", text);
        ChangeDir in(dir_.path());
        return CONFIG_LoadHardware();
    }
    TempDir dir_;
};

// result is 0 for a file without errors, else the number of the first bad line; check then looks
// at Transmitter as the load left it.
struct HardwareCase {
    const char *text;
    int result;
    std::function<void()> check;
};

void expect_pin(int module, uint32_t port, uint32_t pin) {
    EXPECT_EQ(Transmitter.module_enable[module].port, port) << MODULE_NAME[module];
    EXPECT_EQ(Transmitter.module_enable[module].pin, pin) << MODULE_NAME[module];
}

const HardwareCase hardware_cases[] = {
    {"[modules]\nenable-A7105 = B5\n", 0, [] { expect_pin(1, PORT_B, 1u << 5); }},
    {"[MODULES]\nENABLE-nrf24L01 = a15\n", 0, [] { expect_pin(3, PORT_A, 1u << 15); }},
    {"[modules]\nenable-cc2500 = S1F\n", 0, [] { expect_pin(2, SWITCH, 0x1F); }},
    {"[modules]\nenable-cyrf6936 = None\n", 0, [] { expect_pin(0, 0, 0); }},
    {"[modules]\nenable-cyrf6936 = A16\n", 2,
     [] { EXPECT_NE(Transmitter.module_enable[0].pin, 1u << 16); }},
    {"[modules]\nenable-cyrf6936 = Q3\n", 2, [] { expect_pin(0, PORT_B, 1u << 12); }},
    // The switch board is not supported here: its pin is kept, the line is an error.
    {"[modules]\nenable-MultiMod = B5\nenable-a7105 = A1\n", 2,
     [] {
         expect_pin(4, PORT_B, 1u << 5);
         // The line after the error still takes effect, although the result stays at 2.
         expect_pin(1, PORT_A, 1u << 1);
     }},
    {"[modules]\nhas_pa-cc2500 = 1\nhas_pa-cyrf6936 = 0\n", 0,
     [] { EXPECT_EQ(Transmitter.module_has_pa, 1 << 2); }},
    {"[modules]\nconfig-nrf24l01 = 1A3\nconfig-a7105 = 7f\n", 0,
     [] {
         // Values are read as hex and cut to one byte: 1A3 leaves A3.
         EXPECT_EQ(Transmitter.module_config[3], 0xA3);
         EXPECT_EQ(Transmitter.module_config[1], 0x7F);
     }},
    {"[modules]\nforce = 1\n", 0, [] { EXPECT_EQ(Transmitter.hardware_flags, TX_FORCE_MODULES); }},
    {"[modules]\nforce = 0\n", 0, [] { EXPECT_EQ(Transmitter.hardware_flags, 0); }},
    {"txid = 1234abcd\nsomething = else\n", 0, [] { EXPECT_EQ(Transmitter.txid, 0x1234ABCDu); }},
    // Keys without a module name must not read past their end.
    {"[modules]\nenable = B5\n", 2, [] { expect_pin(0, PORT_B, 1u << 12); }},
    {"[modules]\nhas_pa = 1\n", 2, [] { EXPECT_EQ(Transmitter.module_has_pa, 1); }},
    {"[modules]\nconfig = 12\n", 2, [] {}},
    // Without a separator the text after the key must not pass for a name.
    {"[modules]\nhas_pa=a7105\n", 2, [] { EXPECT_EQ(Transmitter.module_has_pa, 1); }},
    {"[modules]\nconfig=cc2500\n", 2, [] { EXPECT_EQ(Transmitter.module_config[2], 0); }},
    {"[modules]\nenable- = B5\n", 2, [] {}},
    {"[modules]\nenable-nosuch = B5\n", 2, [] {}},
    {"[modules]\nenable+a7105 = B5\n", 0, [] { expect_pin(1, PORT_B, 1u << 5); }},
    {"[modules]\nenablea7105 = B5\n", 2, [] { expect_pin(1, 0, 0); }},
    {"[modules]\ncolour-a7105 = 1\n", 2, [] {}},
    {"[radio]\nenable-a7105 = B5\n", 2, [] { expect_pin(1, 0, 0); }},
};

TEST_F(HardwareFile, Keys) {
    for (const HardwareCase &c : hardware_cases) {
        SCOPED_TRACE(c.text);
        // The test framework runs SetUp once for the whole test, so it is repeated here to give
        // each case the defaults.
        SetUp();
        EXPECT_EQ(load(c.text), c.result);
        c.check();
    }
}

// A missing file gives -1, distinct from any line number, and the module defaults stay in force.
TEST_F(HardwareFile, MissingFileKeepsTheDefaults) {
    ChangeDir in(dir_.path());
    EXPECT_EQ(CONFIG_LoadHardware(), -1);
    expect_pin(0, PORT_B, 1u << 12);
    EXPECT_EQ(Transmitter.module_has_pa, 1);
    for (int m = 1; m < NUM_TX_MODULES; m++) expect_pin(m, 0, 0);
}

// Loads the real file from the source tree, so an edit there that breaks a line or drops a chip's
// pin fails here. The fifth module must stay without a port.
TEST(ShippedHardwareFile, EnablesAllFourChipsWithoutErrors) {
    memset(&Transmitter, 0, sizeof(Transmitter));
    MCU_InitModules();
    ChangeDir in(std::string(ZUVE_SOURCE_DIR) + "/filesystem/zuve12");
    EXPECT_EQ(CONFIG_LoadHardware(), 0);
    for (int m = 0; m < 4; m++) EXPECT_NE(Transmitter.module_enable[m].port, 0u) << MODULE_NAME[m];
    EXPECT_EQ(Transmitter.module_enable[4].port, 0u);
}

TEST(McuSetPin, PortsPinsAndSwitches) {
    struct Case {
        const char *text;
        int ok;
        uint32_t port, pin;
    } cases[] = {
        {"B12", 1, 0xBBBBBBBB, 0x1000},
        {"a0", 1, 0xAAAAAAAA, 1},
        {"C15", 1, 0xCCCCCCCC, 0x8000},
        {"G3", 1, 0xABCDEFAB, 8},
        {"E7", 1, 0xEEEEEEEE, 0x80},
        {"A16", 0, 7, 7},
        {"A-1", 0, 7, 7},
        {"A", 0, 7, 7},
        {"A99999999999", 0, 7, 7},
        {"S1F", 1, 0xFFFFFFFF, 0x1F},
        {"f100", 1, 0xFFFFFFFF, 0x100},
        {"None", 1, 0, 0},
        {"nOnE", 1, 0, 0},
        {"X1", 0, 7, 7},
        {"", 0, 7, 7},
    };
    for (const auto &c : cases) {
        // The 7, 7 start value shows that a rejected text leaves the pin as it was, whereas None
        // is accepted and writes zeros.
        mcu_pin pin{7, 7};
        EXPECT_EQ(MCU_SetPin(&pin, c.text), c.ok) << c.text;
        EXPECT_EQ(pin.port, c.port) << c.text;
        EXPECT_EQ(pin.pin, c.pin) << c.text;
    }
}

// The result is the number of bytes written, at most 12 and never more than the buffer holds: 16
// gives 12 and 4 gives 4. A txid of 0 selects the fixed bytes.
TEST(McuSerialNumber, FixedWithoutIdAndDerivedFromTheId) {
    Transmitter = TransmitterRecord{};
    uint8_t id[16];
    EXPECT_EQ(MCU_SerialNumber(id, sizeof(id)), 12);
    const uint8_t fixed[12] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF,
                               0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    EXPECT_EQ(memcmp(id, fixed, 12), 0);
    EXPECT_EQ(MCU_SerialNumber(id, 4), 4);

    Transmitter.txid = 0x12345678;
    uint8_t a[12], b[12];
    MCU_SerialNumber(a, 12);
    MCU_SerialNumber(b, 12);
    EXPECT_EQ(memcmp(a, b, 12), 0);
    EXPECT_NE(memcmp(a, fixed, 12), 0);
    // Ids that differ in a single bit must still give different serial numbers.
    Transmitter.txid = 0x12345679;
    MCU_SerialNumber(b, 12);
    EXPECT_NE(memcmp(a, b, 12), 0);
}

TEST(McuInitModules, OnlyTheFirstChipWithAmplifier) {
    Transmitter = TransmitterRecord{};
    // A leftover pin on module 3 shows that the call clears old entries as well as setting the
    // default one.
    Transmitter.module_enable[3] = {1, 1};
    MCU_InitModules();
    EXPECT_EQ(Transmitter.module_enable[0].port, 0xBBBBBBBBu);
    EXPECT_EQ(Transmitter.module_enable[0].pin, 1u << 12);
    for (int m = 1; m < NUM_TX_MODULES; m++) EXPECT_EQ(Transmitter.module_enable[m].port, 0u);
    EXPECT_EQ(Transmitter.module_has_pa, 1);
}

} // namespace
