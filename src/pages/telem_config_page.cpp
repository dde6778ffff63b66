/*
 * Edits the model's telemetry alarms, one row each, directly in Model. A row's widgets carry the
 * alarm's index as the data pointer itself, and the text callbacks double as editors: a nonzero
 * dir changes the model before the text is returned. Strings built in the shared tempstring hold
 * only until the next one is built there.
 */
#include "pages/telem_config_page.h"

#include "config/display.h"
#include "config/language.h"
#include "controls/value_step.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "platform/printf.h"
#include "platform/strings.h"
#include "services/music.h"
#include "services/telemetry.h"

namespace {

TelemConfigObjects &gui = gui_objs.u.telemconfig;

constexpr uint16_t NAME_X = 40, SOURCE_X = 100, DIRECTION_X = 204, LIMIT_X = 276, ROW0_Y = 86,
                   ROW_H = 25;

unsigned alarm_of(const void *data) {
    return (unsigned)reinterpret_cast<intptr_t>(data);
}

// A set bit in telem_alarm_above makes the alarm show "<=", a clear one ">".
bool below(unsigned i) {
    return Model.telem_alarm_above & (1u << i);
}

const char *name_text(GuiObject *, const void *data) {
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s%d", _tr("Alarm"), (int)alarm_of(data) + 1);
    return tempstring;
}

// The values that can have a limit, and none (0).
bool limited(unsigned n) {
    return n == 0 || TELEMETRY_GetMaxValue(n) != 0;
}
// Steps over sources that have no limit until it meets one that has, or reaches either end. If
// that end has no limit either, src is returned and the selector stays where it was.
uint8_t step_source(uint8_t src, int dir) {
    int last = (int)TELEMETRY_GetNumTelemSrc(), n = src;
    if (dir == 0 || last == 0) return src;
    do n = GUI_TextSelectHelper(n, 0, last, dir > 0 ? 1 : -1, 1, 1, nullptr);
    while (n != 0 && n != last && !limited((unsigned)n));
    return limited((unsigned)n) ? (uint8_t)n : src;
}

const char *source_text(GuiObject *, int dir, void *data) {
    unsigned i = alarm_of(data);
    uint8_t &src = Model.telem_alarm_src[i];
    uint8_t next = step_source(src, dir);
    if (next != src) {
        src = next;
        // The old limit belongs to another source's range, so it is clamped into the new one: 500
        // becomes 100 when the new maximum is 100. The limit box is redrawn because its text
        // depends on the source too.
        int32_t min = TELEMETRY_GetMinValue(src), max = TELEMETRY_GetMaxValue(src);
        int32_t &v = Model.telem_alarm_value[i];
        v = v < min ? min : v > max ? max : v;
        TELEMETRY_ResetAlarm(i);
        _GUI_Redraw(&gui.limit[i].header);
    }
    return TELEMETRY_ShortName(tempstring, TEMPSTRING_SIZE, src);
}

const char *direction_text(GuiObject *, int dir, void *data) {
    unsigned i = alarm_of(data);
    if (dir != 0) {
        Model.telem_alarm_above ^= (uint8_t)(1u << i);
        TELEMETRY_ResetAlarm(i);
    }
    return below(i) ? "<=" : ">";
}

void direction_press(GuiObject *, void *data) {
    // Needs the alarm tunes to be consecutive in Music, in alarm order.
    MUSIC_Play((Music)(MUSIC_TELEMALARM1 + alarm_of(data)));
}

struct LimitSteps {
    int step, big;
};
// Coarser steps for large values and large ranges.
LimitSteps limit_steps(int32_t value, int32_t min, int32_t max) {
    // Later tests override earlier ones. With min 0 and max 20000, a value of 500 steps by 1, 5000
    // by 10 and 12000 by 100; a min of 50 or more gives 50 and 500 whatever the value.
    LimitSteps s = {1, 10};
    if (value > 1000 || (max >= 1000 && max <= 9999)) s = {10, 100};
    if (max >= 10000 && value > 10000) s = {100, 1000};
    if (min >= 50) s = {50, 500};
    return s;
}

const char *limit_text(GuiObject *, int dir, void *data) {
    unsigned i = alarm_of(data);
    unsigned src = Model.telem_alarm_src[i];
    // Without a source there is no range to step in, so the stored limit is left alone.
    if (!src) return "----";
    int32_t &v = Model.telem_alarm_value[i];
    int32_t min = TELEMETRY_GetMinValue(src), max = TELEMETRY_GetMaxValue(src);
    LimitSteps s = limit_steps(v, min, max);
    v = GUI_TextSelectHelper(v, min, max, dir, s.step, s.big, nullptr);
    return TELEMETRY_GetValueStrByValue(tempstring, TEMPSTRING_SIZE, src, v);
}

} // namespace

void PAGE_TelemconfigInit(int) {
    PAGE_ShowModelPageHeader(PAGE_TELEMCONFIG);
    for (unsigned i = 0; i < NUM_TELEM_ALARMS; i++) {
        uint16_t y = (uint16_t)(ROW0_Y + ROW_H * i);
        void *data = reinterpret_cast<void *>(intptr_t(i));
        GUI_CreateLabelBox(&gui.name[i], NAME_X, y, 0, 0, &Display.font[DEFAULT_FONT], name_text,
                           nullptr, data);
        GUI_CreateTextSelect(&gui.source[i], SOURCE_X, y, TEXTSELECT_64, nullptr, source_text,
                             data);
        GUI_CreateTextSelect(&gui.direction[i], DIRECTION_X, y, TEXTSELECT_32, direction_press,
                             direction_text, data);
        GUI_CreateTextSelect(&gui.limit[i], LIMIT_X, y, TEXTSELECT_64, nullptr, limit_text, data);
    }
}
