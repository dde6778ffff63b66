#include "services/telemetry.h"

#include "config/language.h"
#include "platform/printf.h"

TelemetryRecord Telemetry;

namespace {

constexpr uint16_t TYPE_DSM_BIT = 1 << 0, TYPE_FRSKY_BIT = 1 << 1;

// A run of values sharing a name, told apart by a number or a letter after
// it: value first + i is the name followed by number + i or letters[i].
struct NameRun {
    uint8_t first;
    uint8_t last;
    const char *name;
    const char *short_name; // null: the same as name; alone for a run of one
    uint8_t number;         // 0: no number
    const char *letters;    // null: no letter
    bool translate;         // the name is a word of the translation table
};

constexpr NameRun dave_names[] = {
    {1, 3, "TelemV", "Volt", 1, nullptr, false},
    {4, 7, "TelemT", "Temp", 1, nullptr, false},
    {8, 9, "TelemRPM", "RPM", 1, nullptr, false},
};

constexpr NameRun dsm_names[] = {
    {1, 4, _tr_noop("Fades"), nullptr, 0, "ABLR", true},
    {5, 5, _tr_noop("Loss"), nullptr, 0, nullptr, true},
    {6, 6, _tr_noop("Holds"), nullptr, 0, nullptr, true},
    {7, 7, _tr_noop("Volt"), "RxV", 1, nullptr, true},
    {8, 8, _tr_noop("Volt"), "Bat", 2, nullptr, true},
    {9, 9, _tr_noop("RPM"), nullptr, 0, nullptr, true},
    {10, 10, _tr_noop("Temp"), nullptr, 0, nullptr, true},
    {11, 11, _tr_noop("Amps"), nullptr, 0, nullptr, true},
    {12, 13, "Pbox.V", nullptr, 1, nullptr, false},
    {14, 15, "Pbox.C", nullptr, 1, nullptr, false},
    {16, 17, "PboxAV", nullptr, 1, nullptr, false},
    {18, 19, "PboxAC", nullptr, 1, nullptr, false},
    {20, 20, _tr_noop("AirSpd"), nullptr, 0, nullptr, true},
    {21, 21, _tr_noop("Alt."), nullptr, 0, nullptr, true},
    {22, 22, _tr_noop("Alt.max"), nullptr, 0, nullptr, true},
    {23, 25, "g -> ", nullptr, 0, "XYZ", false},
    {26, 28, "g max ", nullptr, 0, "XYZ", false},
    {29, 29, "g min Z", nullptr, 0, nullptr, false},
    {30, 30, "Jc.Stat", nullptr, 0, nullptr, false},
    {31, 31, "Jc.THR", nullptr, 0, nullptr, false},
    {32, 33, "Jc.V", nullptr, 1, nullptr, false},
    {34, 34, "Jc.RPM", nullptr, 0, nullptr, false},
    {35, 35, "Jc.Temp", nullptr, 0, nullptr, false},
    {36, 36, "Jc.Off", nullptr, 0, nullptr, false},
    {37, 37, "RxCap.A", nullptr, 0, nullptr, false},
    {38, 38, "RxCap.C", nullptr, 0, nullptr, false},
    {39, 39, "RxCap.V", nullptr, 0, nullptr, false},
    {40, 40, "BtCap.A", nullptr, 0, nullptr, false},
    {41, 41, "BtCap.C", nullptr, 0, nullptr, false},
    {42, 42, "BtCap.T", nullptr, 0, nullptr, false},
    {43, 43, "Var.Alt", nullptr, 0, nullptr, false},
    {44, 49, "Var.CR", nullptr, 1, nullptr, false},
    {50, 51, "ESC.A", nullptr, 1, nullptr, false},
    {52, 53, "ESC.V", nullptr, 1, nullptr, false},
    {54, 55, "ESC.T", nullptr, 1, nullptr, false},
    {56, 56, "ESC.RPM", nullptr, 0, nullptr, false},
    {57, 57, "ESC.THR", nullptr, 0, nullptr, false},
    {58, 58, "ESC.PWR", nullptr, 0, nullptr, false},
};

constexpr NameRun frsky_names[] = {
    {1, 1, "TelemRSSI", "RSSI", 0, nullptr, false},
    {2, 4, "TelemV", "Volt", 1, nullptr, false},
    {5, 5, "LQI", nullptr, 0, nullptr, false},
    {6, 6, "LRSSI", nullptr, 0, nullptr, false},
    {7, 7, "TelemVAmp", "VoltA", 0, nullptr, false},
    {8, 9, "TelemT", "Temp", 1, nullptr, false},
    {10, 10, "TelemRPM", "RPM", 0, nullptr, false},
    {11, 11, "MinCell", nullptr, 0, nullptr, false},
    {12, 12, "AllCell", nullptr, 0, nullptr, false},
    {13, 18, "C", nullptr, 1, nullptr, false},
    {19, 19, "Fuel", nullptr, 0, nullptr, false},
    {20, 20, "Amps", nullptr, 0, nullptr, false},
    {21, 21, "Alt", nullptr, 0, nullptr, false},
    {22, 22, "VSI", nullptr, 0, nullptr, false},
    {23, 23, "DIS", nullptr, 0, nullptr, false},
};

constexpr const char *gps_names[] = {
    _tr_noop("Latitude"), _tr_noop("Longitude"), _tr_noop("Altitude"), _tr_noop("Speed"),
    _tr_noop("Time"),     _tr_noop("Heading"),   _tr_noop("SatCount")};

template <size_t N> const NameRun *find_run(const NameRun (&runs)[N], unsigned n) {
    for (const NameRun &run : runs)
        if (n >= run.first && n <= run.last) return &run;
    return nullptr;
}

const NameRun *layout_run(unsigned n) {
    switch (TELEMETRY_Type()) {
    case TELEM_DSM: return find_run(dsm_names, n);
    case TELEM_FRSKY: return find_run(frsky_names, n);
    default: return find_run(dave_names, n);
    }
}

char *run_name(char *buf, size_t len, const NameRun &run, unsigned n, bool short_form) {
    bool own_short = short_form && run.short_name;
    const char *name = own_short ? run.short_name : run.name;
    if (run.translate) name = _tr(name);
    unsigned i = n - run.first;
    if (own_short && run.first == run.last)
        tfp_snprintf(buf, len, "%s", name);
    else if (run.letters)
        tfp_snprintf(buf, len, "%s%c", name, run.letters[i]);
    else if (run.number)
        tfp_snprintf(buf, len, "%s%u", name, run.number + i);
    else
        tfp_snprintf(buf, len, "%s", name);
    return buf;
}

char *empty(char *buf, size_t len) {
    if (len) buf[0] = '\0';
    return buf;
}

} // namespace

void TELEMETRY_SetType(int type) {
    Telemetry.type &= (uint16_t) ~(TYPE_DSM_BIT | TYPE_FRSKY_BIT);
    if (type == TELEM_DSM) Telemetry.type |= TYPE_DSM_BIT;
    if (type == TELEM_FRSKY) Telemetry.type |= TYPE_FRSKY_BIT;
}

int TELEMETRY_Type() {
    if (Telemetry.type & TYPE_DSM_BIT) return TELEM_DSM;
    if (Telemetry.type & TYPE_FRSKY_BIT) return TELEM_FRSKY;
    return TELEM_DAVE;
}

unsigned TELEMETRY_GetNumTelemSrc() {
    switch (TELEMETRY_Type()) {
    case TELEM_DSM: return TELEM_NUM_DSM;
    case TELEM_FRSKY: return TELEM_NUM_FRSKY;
    default: return TELEM_NUM_DAVE;
    }
}

char *TELEMETRY_Name(char *buf, size_t len, unsigned n) {
    if (n == 0) {
        tfp_snprintf(buf, len, "%s", _tr("None"));
        return buf;
    }
    if (const NameRun *run = layout_run(n)) return run_name(buf, len, *run, n, false);
    if (TELEMETRY_Type() == TELEM_FRSKY && n < TELEM_NUM_VALUES) {
        tfp_snprintf(buf, len, "FrST%u", n);
        return buf;
    }
    return empty(buf, len);
}

char *TELEMETRY_ShortName(char *buf, size_t len, unsigned n) {
    if (n >= TELEM_GPS_LAT && n <= TELEM_LAST) {
        tfp_snprintf(buf, len, "%s", _tr(gps_names[n - TELEM_GPS_LAT]));
        return buf;
    }
    if (const NameRun *run = layout_run(n)) return run_name(buf, len, *run, n, true);
    return TELEMETRY_Name(buf, len, n);
}
