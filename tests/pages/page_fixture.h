#pragma once
// A screen with the page framework running: no splash delay, so PAGE_Init
// opens the main page at once; a cleared model and transmitter.
#include <gtest/gtest.h>

#include "config/tx.h"
#include "gui/list_fixture.h"
#include "mixer/model.h"
#include "pages/pages.h"
#include "platform/notice.h"

class PageScreen : public ListScreen {
protected:
    void SetUp() override {
        ListScreen::SetUp();
        Model = ModelRecord{};
        Transmitter = TransmitterRecord{};
        NOTICE_Reset();
        PAGE_Init();
    }
    void TearDown() override {
        PAGE_Exit();
        PAGE_SetActionCB(nullptr);
        PAGE_SetModal(0);
        ListScreen::TearDown();
    }
    // A touch on a point and its release, as the touch handler gives them.
    static void tap(uint16_t x, uint16_t y) {
        GUI_CheckTouch({x, y}, 0);
        GUI_TouchRelease();
    }
};
