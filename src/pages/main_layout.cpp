/*
 * Gives names to element kinds and to value box sources; GetBoxSourceReal splits the source
 * numbers into ranges and hands each range to the service that names it.
 */
#include "pages/main_layout.h"

#include "config/language.h"
#include "controls/inputs.h"
#include "platform/printf.h"
#include "services/rtc.h"
#include "services/telemetry.h"
#include "services/timer.h"

namespace {

constexpr const char *elem_names[ELEM_LAST + 1] = {
    _tr_noop("Small-box"), _tr_noop("Big-box"), _tr_noop("Toggle"),
    _tr_noop("Bargraph"),  _tr_noop("V-trim"),  _tr_noop("H-trim"),
    _tr_noop("Model"),     _tr_noop("Battery"), _tr_noop("TxPower"),
};

// A channel box's source number is its box source less this.
constexpr unsigned BOX_TO_SOURCE = BOX_CHAN1 - SRC_CH1;

} // namespace

const char *GetElemName(unsigned type) {
    return type <= ELEM_LAST ? _tr(elem_names[type]) : "";
}

char *GetBoxSourceReal(char *buf, size_t len, unsigned src) {
    if (src == BOX_CLOCK || src == BOX_DATE) return RTC_Name(buf, len, src == BOX_DATE);
    if (src >= BOX_TIMER1 && src < BOX_TELEM1) return TIMER_Name(buf, len, src - BOX_TIMER1);
    // Timers count from 0 but telemetry values from 1: source 3 is timer 0, while source 7 is
    // telemetry value 1.
    if (src >= BOX_TELEM1 && src < BOX_CHAN1) return TELEMETRY_Name(buf, len, src - BOX_TELEM1 + 1);
    if (src >= BOX_CHAN1 && src <= BOX_LAST)
        return INPUT_SourceNameReal(buf, len, src - BOX_TO_SOURCE);
    // BOX_NONE and numbers past BOX_LAST end here and get the name of input source 0.
    return INPUT_SourceNameReal(buf, len, 0);
}
