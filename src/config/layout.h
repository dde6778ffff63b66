#pragma once
// The main page's layout elements: their kinds, names, sizes, box sources
// and toggle icons, as the main page, its layout editor and the model file
// share them. Whatever a model holds, the operations here keep every
// element inside the screen and every source inside its range.
#include <cstddef>
#include <cstdint>

#include "mixer/model.h"

constexpr unsigned ELEM_SMALLBOX = 0, ELEM_BIGBOX = 1, ELEM_TOGGLE = 2, ELEM_BAR = 3,
                   ELEM_VTRIM = 4, ELEM_HTRIM = 5, ELEM_MODELICO = 6, ELEM_BATTERY = 7,
                   ELEM_TXPOWER = 8;
constexpr unsigned ELEM_LAST = ELEM_TXPOWER;
constexpr unsigned NUM_TOGGLE_ICONS = 3; // one per switch position

// What a value box shows: the clock, the date, a timer, a telemetry value
// or a channel.
constexpr unsigned BOX_NONE = 0, BOX_CLOCK = 1, BOX_DATE = 2, BOX_TIMER1 = 3, BOX_TELEM1 = 7,
                   BOX_CHAN1 = 65;
constexpr unsigned BOX_LAST = BOX_CHAN1 + NUM_CHANNELS - 1;
constexpr unsigned BOX_NUM_TELEM = BOX_CHAN1 - BOX_TELEM1; // telemetry values 1...58

enum class BoxKind : uint8_t { None, Clock, Date, Timer, Telem, Channel };
constexpr BoxKind BOX_Kind(unsigned src) {
    return src == BOX_CLOCK                        ? BoxKind::Clock
           : src == BOX_DATE                       ? BoxKind::Date
           : src >= BOX_TIMER1 && src < BOX_TELEM1 ? BoxKind::Timer
           : src >= BOX_TELEM1 && src < BOX_CHAN1  ? BoxKind::Telem
           : src >= BOX_CHAN1 && src <= BOX_LAST   ? BoxKind::Channel
                                                   : BoxKind::None;
}

// An element is empty, and ends the list, when position and kind are all
// zero: a bar graph or a trim may sit at 0,0 and still count. The model
// file, the page and the editor all end the list here.
constexpr bool ELEM_IsEmpty(const LayoutElement &elem) {
    return elem.x == 0 && elem.y == 0 && elem.type == 0;
}
// Positions are 9-bit fields.
constexpr void ELEM_SetPosition(LayoutElement &elem, unsigned x, unsigned y) {
    elem.x = x & 0x1FF;
    elem.y = y & 0x1FF;
}
// The elements before the first empty one.
unsigned MAINPAGE_NumElems();

// The source of an element when it is in range for the element's kind
// (box source, channel 1...26, trim 1...10, a switch or control), else 0:
// what a model file or an edit left there is never used as an index.
unsigned ELEM_Source(const LayoutElement &elem);

// The name of an element kind, translated; empty past the last kind.
const char *GetElemName(unsigned type);
// The name of a box source as files store it (virtual channels by number),
// and as the screen shows it (translated, the model's channel names).
char *GetBoxSourceReal(char *buf, size_t len, unsigned src);
char *GetBoxSource(char *buf, size_t len, unsigned src);

// Width and height of a kind: fixed, the text's for the battery and power
// read-outs, 0 x 0 past the last kind.
void GetElementSize(unsigned type, uint16_t *width, uint16_t *height);
// Where element n is drawn; false for an empty element or an unknown kind.
// An element reaching past the screen is moved in (the model picture is cut
// at the screen's edges instead), so nothing is drawn outside it.
bool GetWidgetLoc(const LayoutElement *elem, uint16_t *x, uint16_t *y, uint16_t *width,
                  uint16_t *height);
// Cuts a box at x, y to the part the screen holds.
void AdjustIconSize(uint16_t *x, uint16_t *y, uint16_t *height, uint16_t *width);
// Index of the first element from start on whose kind matches type (the
// two boxes count as one kind, and the two trims), or -1.
int MAINPAGE_FindNextElem(unsigned type, int start);

// Toggle icons: bits 0...5 the icon within a strip file, bits 6...7 the
// file. Icon number 0 is "no icon".
constexpr unsigned NUM_TOGGLE_FILES = 4, TOGGLE_FILE_SHIFT = 6, TOGGLE_INDEX_MASK = 0x3F;
constexpr uint16_t TOGGLE_ICON_W = 32, TOGGLE_ICON_H = 31;
// Forgets which strip files there are and how many icons each holds: the
// start-up state, in which they are looked up at their first use.
void TGLICO_Reset();
// The strip file and x offset of an icon; an icon past its file's end
// shows icon 0 of file 0.
const char *TGLICO_GetImage(unsigned icon, uint16_t *x_off);
// How many icons a strip file holds (0 for a missing file).
unsigned TGLICO_Count(unsigned file);
// The icon a toggle element shows now for its switch or control, 0 for
// none (the element is then hidden).
unsigned MAINPAGE_ToggleIcon(const LayoutElement &elem);
// The number of positions whose icons a toggle's source uses: its switch's
// positions (at most three), two for a control.
unsigned MAINPAGE_TogglePositions(unsigned src);

// What a value box shows: its current value, compared to see whether the
// box must be redrawn (timers and telemetry by their own rules), and its
// text; big boxes use the fuller clock and date formats.
int32_t MAINPAGE_BoxValue(unsigned src);
const char *MAINPAGE_BoxText(char *buf, size_t len, unsigned src, bool big);
// The output value of channel index 0...25 (outputs, then virtual channels).
int32_t MAINPAGE_ChannelValue(unsigned channel);
// The battery read-out ("%2d.%02dV", or "-.--V" without a reading) and the
// transmit power's name.
const char *MAINPAGE_BatteryText(char *buf, size_t len, unsigned millivolts);
const char *MAINPAGE_TxPowerName(unsigned power);

// Pages by number: their names, as titles show them and a model file names
// its quick pages (page 0 there is "None").
constexpr unsigned PAGE_COUNT = 31; // page numbers 0 ... 30
// Untranslated; null past the last page.
const char *LAYOUT_PageName(unsigned page);
// Translated: "None" for page 0, empty past the last page.
const char *LAYOUT_QuickPageName(unsigned page);
