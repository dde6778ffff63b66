#include "pages/splash_page.h"

#include "config/display.h"
#include "config/tx.h"
#include "controls/buttons.h"
#include "controls/inputs.h"
#include "graphics/lcd_gfx.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/lcd.h"

namespace {

const char *const SPLASH_IMAGE = "media/splash.bmp";
// The largest picture that leaves room for the build below it.
constexpr uint16_t MAX_WIDTH = 469, MAX_HEIGHT = 251, BUILD_GAP = 5;
constexpr uint32_t DELAY_UNIT_MS = 100;
// The keys that move about the pages; trims stay with the trims.
constexpr uint32_t PAGE_KEYS = INPUT_KeyBit(BUT_LEFT) | INPUT_KeyBit(BUT_RIGHT) |
                               INPUT_KeyBit(BUT_DOWN) | INPUT_KeyBit(BUT_UP) |
                               INPUT_KeyBit(BUT_ENTER) | INPUT_KeyBit(BUT_EXIT);

// Outside pagemem: a page set-up clears that while the keys may be linked.
ButtonAction skip_action;

SplashObjects &objects() {
    return gui_objs.u.splash;
}

SplashState &splash() {
    return pagemem.splash;
}

// Any page key goes on to the main page, unless a dialog is up.
unsigned skip(uint32_t, uint8_t, void *) {
    if (PAGE_IsModal()) return 0;
    PAGE_ChangeByID(PAGE_MAIN);
    return 1;
}

} // namespace

void PAGE_SplashInit(int) {
    if (!Transmitter.splash_delay) {
        PAGE_ChangeByID(PAGE_MAIN);
        return;
    }
    splash() = {};
    splash().touches = CHAN_TouchesSeen();
    BUTTON_RegisterCallback(&skip_action, PAGE_KEYS, BTN_PRESS | BTN_PRIORITY, skip, nullptr);
    uint16_t w = 0, h = 0;
    if (LCD_ImageDimensions(SPLASH_IMAGE, &w, &h) && w <= MAX_WIDTH && h <= MAX_HEIGHT) {
        GUI_CreateImageOffset(&objects().picture, (uint16_t)((LCD_WIDTH - w) / 2),
                              (uint16_t)((LCD_HEIGHT - h) / 2), w, h, 0, 0, SPLASH_IMAGE, nullptr,
                              nullptr);
    } else {
        w = h = 0;
    }
    const LabelStyle &tiny = Display.font[TINY_FONT];
    uint16_t x = (uint16_t)((LCD_WIDTH - w) / 2);
    if (!w) { // no picture: the build alone, in the middle
        uint16_t tw, th;
        GUI_TextSize(FIRMWARE_BUILD, GUI_StyleFont(&tiny), &tw, &th);
        x = (uint16_t)((LCD_WIDTH - tw) / 2);
    }
    GUI_CreateLabelBox(&objects().build, x, (uint16_t)(LCD_HEIGHT / 2 + h / 2 + BUILD_GAP), 0, 0,
                       &tiny, nullptr, nullptr, FIRMWARE_BUILD);
}

void PAGE_SplashEvent() {
    if (GUI_IsModal()) return;
    SplashState &s = splash();
    uint32_t now = CLOCK_getms();
    if (!s.timing) {
        s.timing = true;
        s.since = now;
    }
    if (CHAN_TouchesSeen() != s.touches ||
        now - s.since >= Transmitter.splash_delay * DELAY_UNIT_MS)
        PAGE_ChangeByID(PAGE_MAIN);
}

void PAGE_SplashExit() {
    BUTTON_UnregisterCallback(&skip_action);
}
