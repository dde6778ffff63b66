#pragma once
// A screen for GUI tests: the virtual target, a known display style with no
// fonts or images (so nothing but colours is drawn), an empty object list
// and the navigation keys registered; keys are pressed through the button
// driver as the main loop would.
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

#include "config/display.h"
#include "controls/buttons.h"
#include "controls/inputs.h"
#include "gui/gui.h"
#include "platform/channels.h"
#include "platform/emulator.h"
#include "platform/lcd.h"
#include "support/files.h"
#include "support/screen.h"
#include "support/virtual_target.h"

constexpr uint16_t TEST_HEADER = 0xF800, TEST_BODY = 0x07E0, TEST_DIALOG = 0x001F,
                   TEST_SELECT = 0xFFE0;

class GuiScreen : public testing::Test {
protected:
    void SetUp() override {
        TEST_InstallVirtualTarget();
        CHAN_ResetControls();
        memset(&Display, 0, sizeof(Display));
        Display.background = {1, TEST_BODY, TEST_HEADER};
        Display.font[DIALOGBODY_FONT].fill_color = TEST_DIALOG;
        Display.select = {TEST_SELECT, 1};
        reset_gui();
        BUTTON_Init();
        GUI_HandleButtons(1);
        cd = std::make_unique<ChangeDir>(dir.path());
    }
    void TearDown() override {
        GUI_HandleButtons(0);
        GUI_HandleModalButtons(0);
        reset_gui();
    }
    static void reset_gui() {
        objHEAD = objTOUCHED = objSELECTED = objDIALOG = previous_selected_obj = nullptr;
        FullRedraw = 0;
        GUI_SelectionNotify(nullptr);
    }
    // One main-loop pass of the button driver, on the next input frame.
    static void pass() {
        CHAN_NextInputFrame();
        BUTTON_Handler();
    }
    static void set_key(unsigned k, bool down) {
        EMU_SetKey((int)k, down);
        pass();
    }
    // Press and release (after hold_ms) as the main loop polls every 5 ms.
    static void key(unsigned k, uint32_t hold_ms = 5) {
        set_key(k, true);
        for (uint32_t t = 0; t < hold_ms; t += 5) {
            TEST_Advance(5);
            pass();
        }
        set_key(k, false);
    }
    static int list_length() {
        int n = 0;
        for (GuiObject *o = objHEAD; o && n < 1000; o = o->next) n++;
        return n;
    }

    TempDir dir;
    std::unique_ptr<ChangeDir> cd;
};
