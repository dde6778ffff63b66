#pragma once
// A transmitter with all four radio modules fitted, a cleared model, the
// echo bus and virtual time for protocol tests.
#include <gtest/gtest.h>

#include "config/hardware.h"
#include "config/tx.h"
#include "gui/gui.h"
#include "mixer/mixer.h"
#include "mixer/model.h"
#include "pages/dialogs.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/notice.h"
#include "platform/radio.h"
#include "protocol/protocol.h"
#include "services/telemetry.h"
#include "support/virtual_target.h"

class ProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        TEST_InstallVirtualTarget(start_ms());
        CLOCK_Init();
        TEST_Advance(100); // past the tick's first expiry
        Transmitter = {};
        Transmitter.mode = 2;
        for (const char *pin : {"B12", "A13", "A14", "B11"}) MCU_SetPin(next_module(), pin);
        Transmitter.module_has_pa = 0x0F;
        MIXER_ClearModel();
        Telemetry = {};
        RADIO_Attach(nullptr);
        CHAN_ResetControls();
        GUI_RemoveAllObjects(); // a dialog left up by the last test
        PAGE_ResetDialogs();
        proto_state = 0;
        NOTICE_Reset();
        priority_ready = 0;
        timer_enable = 0;
    }
    void TearDown() override {
        PROTOCOL_DeInit();
        RADIO_Attach(nullptr);
    }
    virtual uint32_t start_ms() { return 0x10000; }

    void use(unsigned protocol) {
        PROTOCOL_DeInit();
        Model.protocol = protocol;
        PROTOCOL_Load();
    }
    void start(unsigned protocol) {
        use(protocol);
        PROTOCOL_Init(1);
    }
    static void run_ms(uint32_t ms) { TEST_Advance(ms); }

private:
    mcu_pin *next_module() { return &Transmitter.module_enable[modules_set_++]; }
    unsigned modules_set_ = 0;
};

// Protocol numbers the tests name.
constexpr unsigned P_NONE = 0, P_DAVE = 1, P_DSMX = 6, P_FLYSKY = 9, P_FRSKYX = 16, P_V202 = 22,
                   P_PPM = 57, P_USBHID = 58;
