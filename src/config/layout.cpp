/*
 * Turns the model's layout elements into what the main page draws: names, places and sizes,
 * values, texts and toggle pictures. Elements live in Model.layout.elem, and a walk over them
 * stops at the first empty one. ELEM_Source filters an element's stored source by its kind, while
 * the box functions sort a box source with BOX_Kind and pass it on to the clock, timer, telemetry
 * or mixer code with that code's own numbering. The only state kept here is the table of toggle
 * strip files, filled at first use and forgotten by TGLICO_Reset.
 */
#include "config/layout.h"

#include <algorithm>
#include <cstring>

#include "config/display.h"
#include "config/language.h"
#include "config/model_file.h"
#include "controls/inputs.h"
#include "graphics/lcd_gfx.h"
#include "gui/label.h"
#include "mixer/mixer.h"
#include "platform/channels.h"
#include "platform/files.h"
#include "platform/lcd.h"
#include "platform/printf.h"
#include "services/rtc.h"
#include "services/telemetry.h"
#include "services/timer.h"

namespace {

// Indexed by the ELEM_ numbers, so the order must follow them. The texts are kept in English and
// go through _tr at each lookup, so a change of language takes effect without rebuilding the
// table.
constexpr const char *elem_names[ELEM_LAST + 1] = {
    _tr_noop("Small-box"), _tr_noop("Big-box"), _tr_noop("Toggle"),
    _tr_noop("Bargraph"),  _tr_noop("V-trim"),  _tr_noop("H-trim"),
    _tr_noop("Model"),     _tr_noop("Battery"), _tr_noop("TxPower"),
};

// The position in this table is the page number, so an entry moved or inserted renumbers the pages
// after it.
constexpr const char *page_names[PAGE_COUNT] = {
    _tr_noop("Main page"),
    _tr_noop("Mixer"),
    _tr_noop("Model setup"),
    _tr_noop("Timers"),
    _tr_noop("Telemetry config"),
    _tr_noop("Trims"),
    _tr_noop("Datalog"),
    _tr_noop("Main page config"),
    _tr_noop("Transmitter config"),
    _tr_noop("Telemetry monitor"),
    _tr_noop("Range Test"),
    _tr_noop("Channel monitor"),
    _tr_noop("Input monitor"),
    _tr_noop("Button monitor"),
    _tr_noop("Scanner"),
    _tr_noop("USB"),
    _tr_noop("Real Time Clock"),
    _tr_noop("Welcome"),
    _tr_noop("Set permanent timer"),
    _tr_noop("Model menu"),
    _tr_noop("Reverse"),
    _tr_noop("D/R & Exp"),
    _tr_noop("Subtrim"),
    _tr_noop("Travel adjust"),
    _tr_noop("Throttle curves"),
    _tr_noop("Pitch curves"),
    _tr_noop("Throttle hold"),
    _tr_noop("Gyro sense"),
    _tr_noop("Swash"),
    _tr_noop("Fail-safe"),
    _tr_noop("Switch assignment"),
};

struct Size {
    uint16_t width, height;
};
// The battery and power read-outs take the size of their text instead.
constexpr Size elem_sizes[ELEM_LAST + 1] = {
    {113, 24}, {113, 39}, {TOGGLE_ICON_W, TOGGLE_ICON_H}, {10, 59}, {10, 140}, {125, 10}, {96, 96},
    {0, 0},    {0, 0},
};

// Indexed by the power setting. The texts also decide the size of the power read-out, so a longer
// name widens that element.
constexpr const char *power_names[] = {"100uW", "300uW", "1mW",   "3mW",
                                       "10mW",  "30mW",  "100mW", "150mW"};
constexpr unsigned NUM_POWERS = sizeof(power_names) / sizeof(power_names[0]);

// A channel box's source number is its box source less this.
constexpr unsigned BOX_TO_SOURCE = BOX_CHAN1 - SRC_CH1;

constexpr uint16_t MIN_BATTERY_MV = 1000; // at or below: no reading

// The text read-outs' size, from the widest text they show.
Size text_size(const char *const *texts, unsigned count) {
    // Width and height are maximised separately, so the result may combine the width of one text
    // with the height of another. It depends on the micro font of the current display settings and
    // is therefore measured anew on each call.
    unsigned font = GUI_StyleFont(&Display.font[MICRO_FONT]);
    Size size{0, 0};
    for (unsigned i = 0; i < count; i++) {
        uint16_t w, h;
        GUI_TextSize(texts[i], font, &w, &h);
        size.width = std::max(size.width, w);
        size.height = std::max(size.height, h);
    }
    return size;
}

Size element_size(unsigned type) {
    // A sample with as many characters as the read-out has below 100 V, so the element keeps its
    // size while the voltage changes.
    static constexpr const char *battery_texts[] = {"88.88V"};
    if (type == ELEM_BATTERY) return text_size(battery_texts, 1);
    if (type == ELEM_TXPOWER) return text_size(power_names, NUM_POWERS);
    return type <= ELEM_LAST ? elem_sizes[type] : Size{0, 0};
}

// The model picture's own size, when the file has one.
Size model_icon_size() {
    // The fixed 96 x 96 stays in force when the picture's dimensions can't be read or either one
    // is zero.
    Size size = elem_sizes[ELEM_MODELICO];
    uint16_t w, h;
    if (LCD_ImageDimensions(CONFIG_GetCurrentIcon(), &w, &h) && w && h) size = {w, h};
    return size;
}

// The kind MAINPAGE_FindNextElem treats an element as.
constexpr unsigned search_kind(unsigned type) {
    return type == ELEM_BIGBOX ? ELEM_SMALLBOX : type == ELEM_HTRIM ? ELEM_VTRIM : type;
}

// Strip files, the last one from the user's own folder when the shipped
// folder has none; chosen and counted on first use.
constexpr const char *SHIPPED_STRIPS[NUM_TOGGLE_FILES] = {"media/toggle0.bmp", "media/toggle1.bmp",
                                                          "media/toggle2.bmp", "media/toggle3.bmp"};
constexpr const char *USER_STRIP = "mymedia/toggle3.bmp";
struct ToggleFile {
    const char *path;
    uint8_t count;
    bool known;
};
ToggleFile toggle_files[NUM_TOGGLE_FILES];

// Returns the cached entry for a strip, looking the file up if it isn't known yet. The number
// wraps, so it can't index past the table.
ToggleFile &toggle_file(unsigned file) {
    file %= NUM_TOGGLE_FILES;
    ToggleFile &f = toggle_files[file];
    if (f.known) return f;
    // Marked as known before the file is examined: a missing or unreadable strip keeps count 0 and
    // isn't looked for again until TGLICO_Reset.
    f = {SHIPPED_STRIPS[file], 0, true};
    if (file == NUM_TOGGLE_FILES - 1 && !fexists(f.path)) f.path = USER_STRIP;
    uint16_t w, h;
    // Whole icons only: a strip 330 pixels wide holds 330 / 32 = 10. The cap of 64 is what the six
    // index bits of an icon number can address.
    if (LCD_ImageDimensions(f.path, &w, &h))
        f.count = (uint8_t)std::min<unsigned>(w / TOGGLE_ICON_W, TOGGLE_INDEX_MASK + 1);
    return f;
}

bool is_active(unsigned input) {
    return CHAN_ReadInput((int)input) > 0;
}

} // namespace

unsigned MAINPAGE_NumElems() {
    // The bound is tested first, so a full list, which has no empty element to end it, isn't read
    // past its end.
    unsigned n = 0;
    while (n < NUM_LAYOUT_ELEMS && !ELEM_IsEmpty(Model.layout.elem[n])) n++;
    return n;
}

unsigned ELEM_Source(const LayoutElement &elem) {
    unsigned src = elem.src;
    switch (elem.type) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX: return src <= BOX_LAST ? src : 0;
    // The range test uses the number INPUT_SourceNumber yields, but the stored value is returned
    // unchanged, so callers still have to convert it.
    case ELEM_TOGGLE: return INPUT_SourceNumber(src) <= NUM_SOURCES ? src : 0;
    case ELEM_BAR: return src <= (unsigned)NUM_CHANNELS ? src : 0;
    case ELEM_VTRIM:
    case ELEM_HTRIM: return src <= (unsigned)NUM_TRIMS ? src : 0;
    default: return 0;
    }
}

const char *GetElemName(unsigned type) {
    return type <= ELEM_LAST ? _tr(elem_names[type]) : "";
}

char *GetBoxSourceReal(char *buf, size_t len, unsigned src) {
    switch (BOX_Kind(src)) {
    case BoxKind::Clock:
    case BoxKind::Date: return RTC_Name(buf, len, src == BOX_DATE);
    // Timers are counted from 0 but telemetry values from 1: box source 3 is timer 0, and box
    // source 7 is telemetry value 1.
    case BoxKind::Timer: return TIMER_Name(buf, len, src - BOX_TIMER1);
    case BoxKind::Telem: return TELEMETRY_Name(buf, len, src - BOX_TELEM1 + 1);
    case BoxKind::Channel: return INPUT_SourceNameReal(buf, len, src - BOX_TO_SOURCE);
    case BoxKind::None: break;
    }
    return INPUT_SourceNameReal(buf, len, 0);
}

// Differs from GetBoxSourceReal only for channels and for no source, where the displayed name
// replaces the stored one.
char *GetBoxSource(char *buf, size_t len, unsigned src) {
    if (BOX_Kind(src) == BoxKind::Channel) return INPUT_SourceName(buf, len, src - BOX_TO_SOURCE);
    if (BOX_Kind(src) == BoxKind::None) return INPUT_SourceName(buf, len, 0);
    return GetBoxSourceReal(buf, len, src);
}

void GetElementSize(unsigned type, uint16_t *width, uint16_t *height) {
    Size size = element_size(type);
    *width = size.width;
    *height = size.height;
}

// The position is limited first: this leaves at least one pixel to the right and below, so the
// subtractions can't wrap around. Note that height comes before width in the parameters.
void AdjustIconSize(uint16_t *x, uint16_t *y, uint16_t *height, uint16_t *width) {
    *x = std::min<uint16_t>(*x, LCD_WIDTH - 1);
    *y = std::min<uint16_t>(*y, LCD_HEIGHT - 1);
    *width = std::min<uint16_t>(*width, (uint16_t)(LCD_WIDTH - *x));
    *height = std::min<uint16_t>(*height, (uint16_t)(LCD_HEIGHT - *y));
}

bool GetWidgetLoc(const LayoutElement *elem, uint16_t *x, uint16_t *y, uint16_t *width,
                  uint16_t *height) {
    if (ELEM_IsEmpty(*elem) || elem->type > ELEM_LAST) return false;
    *x = (uint16_t)elem->x;
    *y = (uint16_t)elem->y;
    if (elem->type == ELEM_MODELICO) {
        Size size = model_icon_size();
        *width = size.width;
        *height = size.height;
        AdjustIconSize(x, y, height, width);
        return true;
    }
    // The size is limited before the position, so that LCD_WIDTH - width can't go below zero. A
    // box 113 wide placed 50 pixels from the right edge is then moved left by 63 and stays whole.
    GetElementSize(elem->type, width, height);
    *width = std::min<uint16_t>(*width, LCD_WIDTH);
    *height = std::min<uint16_t>(*height, LCD_HEIGHT);
    *x = std::min<uint16_t>(*x, (uint16_t)(LCD_WIDTH - *width));
    *y = std::min<uint16_t>(*y, (uint16_t)(LCD_HEIGHT - *height));
    return true;
}

// To visit all matches, pass the previous result plus 1 as start; a negative start counts as 0.
int MAINPAGE_FindNextElem(unsigned type, int start) {
    for (int i = std::max(start, 0); i < (int)NUM_LAYOUT_ELEMS; i++) {
        const LayoutElement &elem = Model.layout.elem[i];
        if (ELEM_IsEmpty(elem)) break;
        if (search_kind(elem.type) == search_kind(type)) return i;
    }
    return -1;
}

// Clearing the flag is enough, because toggle_file overwrites path and count at the next lookup.
void TGLICO_Reset() {
    for (ToggleFile &f : toggle_files) f.known = false;
}

// Icon 69 is binary 01 000101: file 1, index 5, x offset 160. If strip 1 holds five icons or
// fewer, icon 0 of file 0 is used instead. A missing strip has count 0, so even its index 0 falls
// back.
const char *TGLICO_GetImage(unsigned icon, uint16_t *x_off) {
    unsigned file = (icon >> TOGGLE_FILE_SHIFT) % NUM_TOGGLE_FILES;
    unsigned index = icon & TOGGLE_INDEX_MASK;
    if (index >= toggle_file(file).count) file = index = 0;
    *x_off = (uint16_t)(index * TOGGLE_ICON_W);
    return toggle_file(file).path;
}

unsigned TGLICO_Count(unsigned file) {
    return file < NUM_TOGGLE_FILES ? toggle_file(file).count : 0;
}

unsigned MAINPAGE_TogglePositions(unsigned src) {
    int positions = INPUT_NumSwitchPos(INPUT_SourceNumber(src));
    // The limit is the number of icons per element, so that a loop over the positions stays inside
    // elem.extra.
    return positions > 0 ? std::min<unsigned>((unsigned)positions, NUM_TOGGLE_ICONS) : 2;
}

unsigned MAINPAGE_ToggleIcon(const LayoutElement &elem) {
    unsigned src = INPUT_SourceNumber(ELEM_Source(elem));
    if (!src) return 0;
    if (INPUT_NumSwitchPos(src) > 0) {
        // Only the switch's own positions: the inputs after the last one
        // belong to another switch, or to nothing.
        unsigned first = INPUT_GetFirstSwitch(src);
        // An active position without an icon doesn't end the search; if no active position has
        // one, the result is 0 and the element is hidden.
        for (unsigned pos = 0; pos < MAINPAGE_TogglePositions(src); pos++)
            if (is_active(first + pos) && elem.extra[pos]) return elem.extra[pos];
        return 0;
    }
    // Physical inputs are read directly, higher source numbers through the mixer. For these
    // two-state sources extra[1] is the icon for a value above zero and extra[0] the one for zero
    // or below.
    int32_t value =
        src <= NUM_INPUTS ? CHAN_ReadInput((int)src) : MIXER_GetSourceVal(src, APPLY_ALL);
    return elem.extra[value > 0 ? 1 : 0];
}

// Output channels come from the Channels array; the virtual channels after them have no entry used
// here and are asked from the mixer as sources.
int32_t MAINPAGE_ChannelValue(unsigned channel) {
    if (channel < NUM_OUT_CHANNELS) return Channels[channel];
    if (channel < (unsigned)NUM_CHANNELS) return MIXER_GetSourceVal(SRC_CH1 + channel, APPLY_ALL);
    return 0;
}

int32_t MAINPAGE_BoxValue(unsigned src) {
    switch (BOX_Kind(src)) {
    case BoxKind::Clock: return (int32_t)RTC_GetValue();
    case BoxKind::Date: return (int32_t)RTC_GetDateValue(RTC_GetValue());
    case BoxKind::Timer: return TIMER_GetValue(src - BOX_TIMER1);
    case BoxKind::Telem: return TELEMETRY_GetValue(src - BOX_TELEM1 + 1);
    // What the box shows: a change below one percent draws nothing new.
    case BoxKind::Channel: return MAINPAGE_ChannelValue(src - BOX_CHAN1) / 100;
    case BoxKind::None: break;
    }
    return 0;
}

// Use the returned pointer rather than buf, since most kinds return whatever their formatter hands
// back. The channel text is made from MAINPAGE_BoxValue, so it changes exactly when the value
// compared for redrawing does.
const char *MAINPAGE_BoxText(char *buf, size_t len, unsigned src, bool big) {
    uint32_t now = RTC_GetValue();
    switch (BOX_Kind(src)) {
    case BoxKind::Clock:
        return big ? RTC_GetTimeFormattedBigbox(buf, len, now)
                   : RTC_GetTimeFormatted(buf, len, now);
    case BoxKind::Date:
        return big ? RTC_GetDateFormattedBigbox(buf, len, now)
                   : RTC_GetDateFormatted(buf, len, now);
    case BoxKind::Timer: return TIMER_SetString(buf, len, TIMER_GetValue(src - BOX_TIMER1));
    case BoxKind::Telem: return TELEMETRY_GetValueStr(buf, len, src - BOX_TELEM1 + 1);
    case BoxKind::Channel: tfp_snprintf(buf, len, "%3d%%", (int)MAINPAGE_BoxValue(src)); break;
    case BoxKind::None:
        if (len) buf[0] = '\0';
        break;
    }
    return buf;
}

// Hundredths are cut, not rounded: 12055 mV gives 12 and 55 / 10 = 5, shown as "12.05V". Exactly
// 1000 mV still counts as no reading.
const char *MAINPAGE_BatteryText(char *buf, size_t len, unsigned millivolts) {
    if (millivolts <= MIN_BATTERY_MV)
        tfp_snprintf(buf, len, "-.--V");
    else
        tfp_snprintf(buf, len, "%2d.%02dV", (int)(millivolts / 1000),
                     (int)(millivolts % 1000 / 10));
    return buf;
}

// A power number past the table shows the highest power's name, so the result is never null.
const char *MAINPAGE_TxPowerName(unsigned power) {
    return power < NUM_POWERS ? power_names[power] : power_names[NUM_POWERS - 1];
}

const char *LAYOUT_PageName(unsigned page) {
    return page < PAGE_COUNT ? page_names[page] : nullptr;
}

const char *LAYOUT_QuickPageName(unsigned page) {
    // Number 0 is the main page in page_names but means an unused quick page here, so it has to be
    // caught before the table is consulted.
    if (page == 0) return _tr("None");
    return page < PAGE_COUNT ? _tr(page_names[page]) : "";
}
