#include "services/datalog.h"

#include "config/language.h"
#include "controls/inputs.h"
#include "platform/printf.h"
#include "services/telemetry.h"
#include "services/timer.h"

namespace {

constexpr const char *rate_names[DLOG_NUM_RATES] = {_tr_noop("1 sec"), _tr_noop("5 sec"),
                                                    _tr_noop("10 sec"), _tr_noop("30 sec"),
                                                    _tr_noop("60 sec")};
constexpr const char *fixed_names[] = {_tr_noop("GPS Coords"), _tr_noop("GPS Alt."),
                                       _tr_noop("GPS Speed"), _tr_noop("GPS Time"),
                                       _tr_noop("RTC Time")};
static_assert(DLOG_GPS_LOC + sizeof(fixed_names) / sizeof(fixed_names[0]) == DLOG_NUM_ITEMS);

} // namespace

char *DATALOG_Source(char *buf, size_t len, unsigned item) {
    if (item < DLOG_TELEM1) return TIMER_Name(buf, len, item - DLOG_TIMER1);
    if (item < DLOG_INPUT1) return TELEMETRY_Name(buf, len, item - DLOG_TELEM1 + 1);
    if (item < DLOG_GPS_LOC) return INPUT_SourceName(buf, len, item - DLOG_INPUT1 + 1);
    tfp_snprintf(buf, len, "%s",
                 item < DLOG_NUM_ITEMS ? _tr(fixed_names[item - DLOG_GPS_LOC]) : "");
    return buf;
}

const char *DATALOG_RateString(unsigned rate) {
    return rate < DLOG_NUM_RATES ? _tr(rate_names[rate]) : "";
}
