#pragma once
// "Transmitter config" (page 8): the transmitter's own settings in two
// columns, and its sub-screens: the language list, the stick calibration
// and the touch-screen calibration with its touch test.
#include <cstdint>

#include "config/tx.h"
#include "gui/button.h"
#include "gui/label.h"
#include "gui/listbox.h"
#include "gui/scrollbar.h"
#include "gui/textsel.h"

constexpr unsigned TXCFG_HEADINGS = 5, TXCFG_SELECTORS = 14, TXCFG_BUTTONS = 4;
constexpr unsigned TXCFG_LABELS = TXCFG_SELECTORS + TXCFG_BUTTONS;
constexpr unsigned MAX_LANGUAGES = 32; // the list shows at most this many
constexpr unsigned LANGUAGE_NAME_LEN = 32;

struct TxConfigRowsObjects {
    GuiLabel heading[TXCFG_HEADINGS];
    GuiLabel label[TXCFG_LABELS];
    GuiTextSelect value[TXCFG_SELECTORS];
    GuiButton button[TXCFG_BUTTONS];
    GuiScrollbar scroll;
};

struct LanguageListObjects {
    GuiButton load;
    GuiListbox list;
};

struct CalibrationObjects {
    GuiLabel message;
    GuiLabel marker; // the touch target being asked for
};

union TxConfigObjects {
    TxConfigRowsObjects rows;
    LanguageListObjects languages;
    CalibrationObjects calibration;
};

// What page 8 shows: its rows or one of its sub-screens.
enum TxConfigScreen : uint8_t {
    TXCFG_ROWS,
    TXCFG_LANGUAGES,
    TXCFG_STICKS,
    TXCFG_TOUCH,
    TXCFG_TOUCH_TEST
};

struct TxConfigState {
    TxConfigScreen screen;
    uint8_t step; // of the calibration shown
    // Stick calibration: what was set before, for a cancel.
    StickCalibration saved[NUM_CALIBRATED_INPUTS];
    // Touch calibration: the pen as last seen, the first target's reading.
    bool pen_down;
    uint16_t pen_x, pen_y, first_x, first_y;
    char reading[32]; // the touch test's text
    // The language list.
    void (*return_page)(int);
    uint8_t languages;
    int16_t chosen;
    char language[MAX_LANGUAGES][LANGUAGE_NAME_LEN];
};

void PAGE_TxConfigureInit(int page);
void PAGE_TxConfigureEvent();
void PAGE_TxConfigureExit();
// The language list; return_page is called with 0 when it closes.
void LANGPage_Select(void (*return_page)(int));
// Touch calibration from two readings of the targets at (20, 52) and
// (460, 252): false, leaving cal untouched, when the two readings share an
// x or a y (no scale can be taken from them).
bool TXCFG_TouchCalibration(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2,
                            TouchCalibrationSettings *cal);
