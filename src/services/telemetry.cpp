/*
 * Turns stored telemetry numbers into names, text, units and ranges, and watches them for alarms.
 * A value number is looked up in the run table of the layout in use (DSM, FrSky or DAVE), while
 * GPS numbers go past the tables to fields of their own. The row found decides how the raw field
 * is read, and then how the reading is shown. Storing checks the field's range, writes it and
 * marks the value as updated. TELEMETRY_Alarm, called again and again, ages those marks and
 * handles one alarm slot per call, so a value that stops arriving also ends its alarm.
 */
#include "services/telemetry.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <limits>

#include "config/language.h"
#include "config/tx.h"
#include "mixer/model.h"
#include "platform/clock.h"
#include "platform/notice.h"
#include "platform/printf.h"
#include "platform/sound.h"
#include "platform/strings.h"
#include "protocol/protocol.h"

// Values stay here in their stored form; sign and offset are applied on reading, so use
// TELEMETRY_GetValue rather than the value array.
TelemetryRecord Telemetry;
// Alarm tunes are played through this pointer without a null check, so a replacement must be a
// real function.
void (*TELEMETRY_PlayTune)(enum Music music) = MUSIC_Play;

namespace {

// Neither bit set means the DAVE layout.
constexpr uint16_t TYPE_DSM_BIT = 1 << 0, TYPE_FRSKY_BIT = 1 << 1;

// How a stored value reads: as stored, as a signed 16-bit number, or as a
// DAVE temperature (offset by 20, 0 for none and 255 for no reading).
enum class Read : uint8_t { Raw, S16, DaveTemp };
// How a value reads as text.
enum class Form : uint8_t { Number, Temp, Length, OnOff, JetCatStatus, JetCatOff, DsmAmps };

// A run of values that share a name, told apart by a number or a letter
// after it (value first + i gets number + i or letters[i]), and share how
// they read and show.
struct ValueRun {
    // Both ends belong to the run.
    uint8_t first, last;
    const char *name;
    const char *short_name; // null: the same as name
    bool short_alone;       // the short name takes no number or letter
    uint8_t number;         // 0: no number
    const char *letters;    // null: no letter
    bool translate;         // the name is a word of the translation table
    Read read;
    Form form;
    uint8_t decimals;
    char unit; // 0: none
    // Limits are in the units of the reading before any conversion for display: 999 with one
    // decimal is 99.9.
    int32_t min, max;
    // Var.CR2 to Var.CR6 (values 45 to 49) use it: 50, 100, 150, 200, 250.
    int32_t max_step = 0; // the maximum grows by this from one number to the next
};

using R = Read;
using F = Form;

// The temperature limits apply after the offset of 20 has been taken off, so -20 is already in
// degrees.
constexpr ValueRun dave_runs[] = {
    {1, 3, "TelemV", "Volt", false, 1, nullptr, false, R::Raw, F::Number, 1, 'V', 2, 999},
    {4, 7, "TelemT", "Temp", false, 1, nullptr, false, R::DaveTemp, F::Temp, 0, 0, -20, 220},
    {8, 9, "TelemRPM", "RPM", false, 1, nullptr, false, R::Raw, F::Number, 0, 0, 120, 30600},
};

// Neighbours with the same name are split where their limits, decimals or short names differ, and
// number then carries the count on: 44 is Var.CR1 and 45 starts at Var.CR2. The Amps limits are
// raw steps, before the scaling done in run_text.
constexpr ValueRun dsm_runs[] = {
    {1, 4, _tr_noop("Fades"), nullptr, false, 0, "ABLR", true, R::Raw, F::Number, 0, 0, 0, 999},
    {5, 5, _tr_noop("Loss"), nullptr, false, 0, nullptr, true, R::Raw, F::Number, 0, 0, 0, 999},
    {6, 6, _tr_noop("Holds"), nullptr, false, 0, nullptr, true, R::Raw, F::Number, 0, 0, 0, 999},
    {7, 7, _tr_noop("Volt"), "RxV", true, 1, nullptr, true, R::Raw, F::Number, 2, 'V', 0, 800},
    {8, 8, _tr_noop("Volt"), "Bat", true, 2, nullptr, true, R::Raw, F::Number, 2, 'V', 0, 6000},
    {9, 9, _tr_noop("RPM"), nullptr, false, 0, nullptr, true, R::Raw, F::Number, 0, 0, 200, 65500},
    {10, 10, _tr_noop("Temp"), nullptr, false, 0, nullptr, true, R::S16, F::Temp, 0, 0, -40, 538},
    {11, 11, _tr_noop("Amps"), nullptr, false, 0, nullptr, true, R::S16, F::DsmAmps, 1, 'A', -762,
     762},
    {12, 13, "Pbox.V", nullptr, false, 1, nullptr, false, R::Raw, F::Number, 2, 'V', 0, 1000},
    {14, 15, "Pbox.C", nullptr, false, 1, nullptr, false, R::Raw, F::Number, 0, 0, 0, 32766},
    {16, 17, "PboxAV", nullptr, false, 1, nullptr, false, R::Raw, F::OnOff, 0, 0, 0, 1},
    {18, 19, "PboxAC", nullptr, false, 1, nullptr, false, R::Raw, F::OnOff, 0, 0, 0, 1},
    {20, 20, _tr_noop("AirSpd"), nullptr, false, 0, nullptr, true, R::Raw, F::Number, 0, 0, 0, 999},
    {21, 21, _tr_noop("Alt."), nullptr, false, 0, nullptr, true, R::S16, F::Length, 1, 0, 0, 65500},
    {22, 22, _tr_noop("Alt.max"), nullptr, false, 0, nullptr, true, R::S16, F::Length, 1, 0, 0,
     65500},
    {23, 25, "g -> ", nullptr, false, 0, "XYZ", false, R::S16, F::Number, 2, 'g', -4000, 4000},
    {26, 28, "g max ", nullptr, false, 0, "XYZ", false, R::S16, F::Number, 2, 'g', -4000, 4000},
    {29, 29, "g min Z", nullptr, false, 0, nullptr, false, R::S16, F::Number, 2, 'g', -4000, 4000},
    {30, 30, "Jc.Stat", nullptr, false, 0, nullptr, false, R::Raw, F::JetCatStatus, 0, 0, 0, 0},
    {31, 31, "Jc.THR", nullptr, false, 0, nullptr, false, R::Raw, F::Number, 0, '%', 0, 159},
    {32, 33, "Jc.V", nullptr, false, 1, nullptr, false, R::Raw, F::Number, 2, 'V', 0, 6000},
    {34, 34, "Jc.RPM", nullptr, false, 0, nullptr, false, R::Raw, F::Number, 0, 0, 0, 999999},
    {35, 35, "Jc.Temp", nullptr, false, 0, nullptr, false, R::Raw, F::Temp, 0, 0, 0, 999},
    {36, 36, "Jc.Off", nullptr, false, 0, nullptr, false, R::Raw, F::JetCatOff, 0, 0, 0, 0},
    {37, 37, "RxCap.A", nullptr, false, 0, nullptr, false, R::S16, F::Number, 2, 'A', -1800, 1800},
    {38, 38, "RxCap.C", nullptr, false, 0, nullptr, false, R::S16, F::Number, 1, 0, -32766, 32766},
    {39, 39, "RxCap.V", nullptr, false, 0, nullptr, false, R::Raw, F::Number, 2, 'V', 0, 1260},
    {40, 40, "BtCap.A", nullptr, false, 0, nullptr, false, R::S16, F::Number, 1, 'A', -1400, 1400},
    {41, 41, "BtCap.C", nullptr, false, 0, nullptr, false, R::S16, F::Number, 0, 0, -32766, 32766},
    {42, 42, "BtCap.T", nullptr, false, 0, nullptr, false, R::Raw, F::Temp, 1, 0, 0, 1500},
    {43, 43, "Var.Alt", nullptr, false, 0, nullptr, false, R::S16, F::Length, 1, 0, 0, 65500},
    {44, 44, "Var.CR", nullptr, false, 1, nullptr, false, R::S16, F::Length, 1, 0, 0, 25},
    {45, 49, "Var.CR", nullptr, false, 2, nullptr, false, R::S16, F::Length, 1, 0, 0, 50, 50},
    {50, 50, "ESC.A", nullptr, false, 1, nullptr, false, R::Raw, F::Number, 2, 'A', 0, 15000},
    {51, 51, "ESC.A", nullptr, false, 2, nullptr, false, R::Raw, F::Number, 1, 'A', 0, 254},
    {52, 52, "ESC.V", nullptr, false, 1, nullptr, false, R::Raw, F::Number, 2, 'V', 0, 6000},
    {53, 53, "ESC.V", nullptr, false, 2, nullptr, false, R::Raw, F::Number, 2, 'V', 0, 1270},
    {54, 55, "ESC.T", nullptr, false, 1, nullptr, false, R::Raw, F::Temp, 1, 0, 0, 1500},
    {56, 56, "ESC.RPM", nullptr, false, 0, nullptr, false, R::Raw, F::Number, 0, 0, 0, 655340},
    {57, 57, "ESC.THR", nullptr, false, 0, nullptr, false, R::Raw, F::Number, 1, '%', 0, 1270},
    {58, 58, "ESC.PWR", nullptr, false, 0, nullptr, false, R::Raw, F::Number, 1, '%', 0, 1270},
};

// The three TelemV rows differ only in number and maximum, so they read as one series, TelemV1 to
// TelemV3.
constexpr ValueRun frsky_runs[] = {
    {1, 1, "TelemRSSI", "RSSI", true, 0, nullptr, false, R::Raw, F::Number, 0, 'd', 0, 60000},
    {2, 2, "TelemV", "Volt", false, 1, nullptr, false, R::Raw, F::Number, 2, 'V', 0, 1326},
    {3, 3, "TelemV", "Volt", false, 2, nullptr, false, R::Raw, F::Number, 2, 'V', 0, 8538},
    {4, 4, "TelemV", "Volt", false, 3, nullptr, false, R::Raw, F::Number, 2, 'V', 0, 3000},
    {5, 5, "LQI", nullptr, false, 0, nullptr, false, R::Raw, F::Number, 0, 0, 0, 127},
    {6, 6, "LRSSI", nullptr, false, 0, nullptr, false, R::Raw, F::Number, 0, 'd', -200, -10},
    {7, 7, "TelemVAmp", "VoltA", true, 0, nullptr, false, R::Raw, F::Number, 2, 'V', 0, 4800},
    {8, 9, "TelemT", "Temp", false, 1, nullptr, false, R::Raw, F::Temp, 0, 0, -30, 250},
    {10, 10, "TelemRPM", "RPM", true, 0, nullptr, false, R::Raw, F::Number, 0, 'R', 60, 60000},
    {11, 11, "MinCell", nullptr, false, 0, nullptr, false, R::Raw, F::Number, 2, 'V', 0, 500},
    {12, 12, "AllCell", nullptr, false, 0, nullptr, false, R::Raw, F::Number, 2, 'V', 0, 3000},
    {13, 18, "C", nullptr, false, 1, nullptr, false, R::Raw, F::Number, 2, 'V', 0, 500},
    {19, 19, "Fuel", nullptr, false, 0, nullptr, false, R::Raw, F::Number, 0, '%', 0, 100},
    {20, 20, "Amps", nullptr, false, 0, nullptr, false, R::Raw, F::Number, 1, 'A', 0, 1000},
    {21, 21, "Alt", nullptr, false, 0, nullptr, false, R::Raw, F::Length, 2, 0, -50000, 900000},
    {22, 22, "VSI", nullptr, false, 0, nullptr, false, R::Raw, F::Length, 2, 0, -500000, 500000},
    {23, 23, "DIS", nullptr, false, 0, nullptr, false, R::Raw, F::Number, 0, 'D', 0, 500000},
};

// The order must follow the GPS value numbers from TELEM_GPS_LAT on, since short_name indexes by
// the distance from it.
constexpr const char *gps_names[] = {
    _tr_noop("Latitude"), _tr_noop("Longitude"), _tr_noop("Altitude"), _tr_noop("Speed"),
    _tr_noop("Time"),     _tr_noop("Heading"),   _tr_noop("SatCount")};
// Breaks the build when a GPS value is added or removed without its name.
static_assert(TELEM_GPS_LAT + std::size(gps_names) == TELEM_LAST + 1);

// Indexed by status code (codes above 15 lose 6 first).
constexpr const char *jetcat_status[] = {"OFF",
                                         "WAIT FOR RPM",
                                         "IGNITE",
                                         "ACCELERATE",
                                         "STABILIZE",
                                         "LEARN HIGH",
                                         "LEARN LOW",
                                         "?",
                                         "SLOW DOWN",
                                         "MANUAL",
                                         "AUTO OFF",
                                         "RUN",
                                         "ACCELERATION DELAY",
                                         "SPEED REG",
                                         "TWO SHAFT REGULATE",
                                         "PRE HEAT",
                                         "PRE HEAT 2",
                                         "MAIN F START",
                                         "",
                                         "KERO FULL ON",
                                         "MAX STATE"};
// Looked up through coded_text like the status texts, with the same shift for codes above 15.
constexpr const char *jetcat_off[] = {"NA",
                                      "OFF BY RC",
                                      "OVER TEMPERATURE",
                                      "IGNITION TIMEOUT",
                                      "ACCELERATION TIMEOUT",
                                      "ACCELERATION TOO SLOW",
                                      "OVER RPM",
                                      "LOW RPM OFF",
                                      "LOW BATTERY",
                                      "AUTO OFF",
                                      "LOW TEMP OFF",
                                      "HIGH TEMP OFF",
                                      "GLOW PLUG DEFECTIVE",
                                      "WATCH DOG TIMER",
                                      "FAIL SAFE OFF",
                                      "MANUAL OFF",
                                      "POWER BATT FAIL",
                                      "TEMP SENSOR FAIL",
                                      "FUEL FAIL",
                                      "PROP FAIL",
                                      "2nd ENGINE FAIL",
                                      "2nd ENGINE DIFFERENTIAL TOO HIGH",
                                      "2nd ENGINE NO COMMUNICATION",
                                      "MAX OFF CONDITION"};

// Returns the first run that holds n, or null when none does. Number 0 is in no run, as the tables
// start at 1.
template <size_t N> const ValueRun *find_run(const ValueRun (&runs)[N], unsigned n) {
    for (const ValueRun &run : runs)
        if (n >= run.first && n <= run.last) return &run;
    return nullptr;
}

// Any type other than DSM and FrSky gets the DAVE table.
const ValueRun *layout_run(int type, unsigned n) {
    switch (type) {
    case TELEM_DSM: return find_run(dsm_runs, n);
    case TELEM_FRSKY: return find_run(frsky_runs, n);
    default: return find_run(dave_runs, n);
    }
}

// The type is read afresh on each call, so the same number can mean another value once the layout
// changes.
const ValueRun *current_run(unsigned n) {
    return layout_run(TELEMETRY_Type(), n);
}

// GPS numbers mean the same in each layout, so callers test for them before they turn to a run
// table.
bool is_gps(unsigned n) {
    return n >= TELEM_GPS_LAT && n <= TELEM_LAST;
}

// Builds the name from the run and the place of n in it. In the DSM table value 3 is i = 2 of
// "ABLR" and gives "FadesL" untranslated, and value 13 gives "Pbox.V2". n must lie inside the run,
// or the letter index leaves the string.
char *run_name(char *buf, size_t len, const ValueRun &run, unsigned n, bool short_form) {
    bool own_short = short_form && run.short_name;
    const char *name = own_short ? run.short_name : run.name;
    if (run.translate) name = _tr(name);
    unsigned i = n - run.first;
    // Names such as "RxV" and "Bat" already tell the values apart, while the long form needs the
    // number: Volt1, Volt2.
    if (own_short && run.short_alone)
        tfp_snprintf(buf, len, "%s", name);
    else if (run.letters)
        tfp_snprintf(buf, len, "%s%c", name, run.letters[i]);
    else if (run.number)
        tfp_snprintf(buf, len, "%s%u", name, run.number + i);
    else
        tfp_snprintf(buf, len, "%s", name);
    return buf;
}

// Names of the current layout, and of numbers past it: FrSky's "FrST%d".
char *layout_name(char *buf, size_t len, int type, unsigned n, bool short_form) {
    // Number 0 stands for no source, in each layout.
    if (n == 0) {
        tfp_snprintf(buf, len, "%s", _tr("None"));
    } else if (const ValueRun *run = layout_run(type, n)) {
        run_name(buf, len, *run, n, short_form);
    } else if (type == TELEM_FRSKY && n < TELEM_NUM_VALUES) {
        tfp_snprintf(buf, len, "FrST%u", n);
    } else if (len) {
        // An unknown number gives an empty string; with len 0 there is no room even for the
        // terminator.
        buf[0] = '\0';
    }
    return buf;
}

// Adds the GPS names, which layout_name doesn't know. They are the same in each layout and have no
// separate short form.
char *short_name(char *buf, size_t len, int type, unsigned n) {
    if (!is_gps(n)) return layout_name(buf, len, type, n, true);
    tfp_snprintf(buf, len, "%s", _tr(gps_names[n - TELEM_GPS_LAT]));
    return buf;
}

// Number text: at least decimals + 1 digits; the decimal point goes in
// when the digits fit (at most decimals + 2 of them), else the decimals
// are dropped. Four digits leave room for the unit only over the last one.
char *number_text(char *buf, size_t len, int64_t value, unsigned decimals, char unit) {
    // Negating as unsigned keeps the most negative value well defined.
    uint64_t magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
    char reversed[24];
    unsigned count = 0;
    // Digits come out last first. The loop runs on past the end of the number to fill in leading
    // zeros: 5 with two decimals gives three digits and later reads 0.05.
    do {
        reversed[count++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude || count <= decimals);
    char out[32];
    unsigned pos = 0;
    if (value < 0) out[pos++] = '-';
    unsigned whole = count - decimals;
    for (unsigned i = 0; i < whole; i++) out[pos++] = reversed[count - 1 - i];
    // With two decimals, 123 reads 1.23, 1234 reads 12.3 and 12345 reads 123. Zero gets no point
    // and reads 0.
    if (decimals && value != 0 && count <= decimals + 2) {
        out[pos++] = '.';
        for (unsigned i = whole; i < count; i++) out[pos++] = reversed[count - 1 - i];
        // Stepping back lets the unit, or the terminator when there is none, overwrite the last
        // decimal.
        if (count == 4) pos--;
    }
    if (unit) out[pos++] = unit;
    out[pos] = '\0';
    tfp_snprintf(buf, len, "%s", out);
    return buf;
}

// Scales a constant to a value that carries that many decimals.
int64_t power_of_ten(unsigned decimals) {
    int64_t p = 1;
    while (decimals--) p *= 10;
    return p;
}

// Temperatures arrive in Celsius; 0 means no reading and stays 0.
char *temp_text(char *buf, size_t len, int32_t value, unsigned decimals) {
    if (!(Transmitter.telem_units & TELEM_UNITS_FAHRENHEIT))
        return number_text(buf, len, value, decimals, 'C');
    // The 160 is 32 times 5, brought under the common division and scaled like the value. With one
    // decimal, 250 (25.0 C) gives (2250 + 1600) / 5 = 770, shown as 77.0F. The 64-bit product
    // can't overflow.
    int64_t v = value ? ((int64_t)value * 9 + 160 * power_of_ten(decimals)) / 5 : 0;
    return number_text(buf, len, v, decimals, 'F');
}

// Lengths arrive in metres.
char *length_text(char *buf, size_t len, int32_t value, unsigned decimals) {
    if (!(Transmitter.telem_units & TELEM_UNITS_FEET))
        return number_text(buf, len, value, decimals, 'm');
    // Takes 3.28 feet to the metre and keeps the decimals: 100 with one decimal (10.0 m) becomes
    // 328, shown as 32.8'.
    return number_text(buf, len, (int64_t)value * 328 / 100, decimals, '\'');
}

// Code 17 becomes index 11, which is "RUN" in the status table. An index outside the table,
// negative ones included, gives an empty text.
template <size_t N> const char *coded_text(const char *const (&texts)[N], int32_t code) {
    int64_t index = code > 15 ? (int64_t)code - 6 : code;
    return index >= 0 && index < (int64_t)N ? texts[index] : "";
}

// Expects a value as TELEMETRY_GetValue returns it, not the raw field: the read rule of the run
// isn't applied here.
char *run_text(char *buf, size_t len, const ValueRun &run, int32_t value) {
    switch (run.form) {
    case F::Temp: return temp_text(buf, len, value, run.decimals);
    case F::Length: return length_text(buf, len, value, run.decimals);
    case F::OnOff: tfp_snprintf(buf, len, "%s", _tr(value ? "On" : "Off")); return buf;
    case F::JetCatStatus: tfp_snprintf(buf, len, "%s", coded_text(jetcat_status, value)); break;
    case F::JetCatOff: tfp_snprintf(buf, len, "%s", coded_text(jetcat_off, value)); break;
    case F::DsmAmps:
        // One raw step is 1.96791 tenths of an ampere: 100 becomes 196 after truncation and reads
        // 19.6A. The product needs 64 bits for large values.
        return number_text(buf, len, (int64_t)value * 196791 / 100000, run.decimals, run.unit);
    case F::Number: return number_text(buf, len, value, run.decimals, run.unit);
    }
    return buf;
}

// Degrees, minutes, seconds and milliseconds of arc.
char *coordinate_text(char *buf, size_t len, int32_t value, char positive, char negative) {
    // The value counts thousandths of a second of arc, 3600000 to the degree. With 'N' and 'S',
    // -5400000 reads as S, 1 degree, 30 minutes. The unsigned negation also covers the lowest
    // 32-bit value.
    uint32_t ms = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    tfp_snprintf(buf, len, "%c %3u\xc2\xb0 %02u' %02u.%03u\"", value < 0 ? negative : positive,
                 ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return buf;
}

// A length or speed in thousandths of its unit, with three decimals.
char *thousandths_text(char *buf, size_t len, int64_t value, const char *sign, const char *unit) {
    uint64_t magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
    // sign is the text put before a value that isn't negative: a space for altitude, so that it
    // lines up with a minus, and nothing for speed.
    tfp_snprintf(buf, len, "%s%u.%03u%s", value < 0 ? "-" : sign, (unsigned)(magnitude / 1000),
                 (unsigned)(magnitude % 1000), unit);
    return buf;
}

char *gps_text(char *buf, size_t len, unsigned n, int32_t value) {
    // The one setting for feet also switches speed from km/h to mph.
    bool feet = Transmitter.telem_units & TELEM_UNITS_FEET;
    switch (n) {
    case TELEM_GPS_LAT: return coordinate_text(buf, len, value, 'N', 'S');
    case TELEM_GPS_LONG: return coordinate_text(buf, len, value, 'E', 'W');
    case TELEM_GPS_ALT:
        // Altitude is held in millimetres: 1000 reads 1.000m or 3.280ft.
        return thousandths_text(buf, len, feet ? (int64_t)value * 328 / 100 : value, " ",
                                feet ? "ft" : "m");
    case TELEM_GPS_SPEED:
        // Speed is held in millimetres per second: 10000 becomes 36000 and reads 36.000km/h, or
        // 22370 and 22.370mph.
        return thousandths_text(buf, len, (int64_t)value * (feet ? 2237 : 3600) / 1000, "",
                                feet ? "mph" : "km/h");
    case TELEM_GPS_TIME: {
        // Date and time share one word, from the top: 6 bits of years since 2000, 4 of month, 5 of
        // day, 5 of hour, 6 of minute and 6 of second. It must be unsigned, since from 2032 on the
        // year sets the top bit and a signed shift would spread it.
        uint32_t t = (uint32_t)value;
        tfp_snprintf(buf, len, "%2u:%02u:%02u %4u-%02u-%02u", t >> 12 & 0x1F, t >> 6 & 0x3F,
                     t & 0x3F, 2000 + (t >> 26), t >> 22 & 0x0F, t >> 17 & 0x1F);
        return buf;
    }
    // Heading is in tenths: 900 reads 90.0.
    case TELEM_GPS_HEADING: return number_text(buf, len, value, 1, 0);
    default: return number_text(buf, len, value, 0, 0);
    }
}

// Calls use with the field of GPS value n.
template <typename Use> auto with_gps_field(unsigned n, Use use) {
    // Use must accept each field type and return the same type for all of them. Numbers that
    // aren't GPS values end up at satellites, so callers check is_gps first.
    switch (n) {
    case TELEM_GPS_LAT: return use(Telemetry.latitude);
    case TELEM_GPS_LONG: return use(Telemetry.longitude);
    case TELEM_GPS_ALT: return use(Telemetry.altitude);
    case TELEM_GPS_SPEED: return use(Telemetry.velocity);
    case TELEM_GPS_TIME: return use(Telemetry.time);
    case TELEM_GPS_HEADING: return use(Telemetry.heading);
    default: return use(Telemetry.satellites);
    }
}

// The time word may come out negative here; gps_text turns it back to unsigned before it takes the
// parts out.
int32_t gps_field(unsigned n) {
    return with_gps_field(n, [](const auto &field) { return (int32_t)field; });
}

// Leaves the field as it was and returns false when the value doesn't fit its type.
template <typename T> bool store(T &field, int64_t value) {
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
        return false;
    field = (T)value;
    return true;
}

// The first argument only picks the type. The result is true in each case so that callers can
// return it directly.
template <typename T> bool range_of(const T &, int64_t *min, int64_t *max) {
    *min = std::numeric_limits<T>::min();
    *max = std::numeric_limits<T>::max();
    return true;
}

// The updated flags are shared with the tick: whole-word atomic updates,
// so that a value marked while the flags age is never lost.
std::atomic_ref<uint32_t> updated_word(unsigned i) {
    // While such a reference is in use, other code must not touch the same word by plain access,
    // so go through this function.
    return std::atomic_ref<uint32_t>(Telemetry.updated[i]);
}

// Alarms.
constexpr unsigned NUM_ALARMS = NUM_TELEM_ALARMS;
// Each slot is checked at most every 500 ms, tunes of all slots together start at least 2 s apart,
// and the updated flags age every 5 s.
constexpr uint32_t ALARM_CHECK_MS = 500, ALARM_TUNE_MS = 2000, FRESHNESS_MS = 5000;
// Taken off the mute offset of alarms that sound at or below their threshold; see
// TELEMETRY_MuteAlarm.
constexpr int32_t MUTE_BELOW_MARGIN = 256;
constexpr unsigned RESET_BEEP_HZ = 3951, RESET_BEEP_MS = 100;
// A check moves a slot from quiet to sounding, and only TELEMETRY_MuteAlarm moves it on to muted.
// Both fall back to quiet when the condition ends or the source is lost.
enum AlarmState : uint8_t { ALARM_QUIET, ALARM_SOUNDING, ALARM_MUTED };

// The slot handled by the latest call. It moves on before use, so the first one after a restart is
// slot 1.
unsigned k;
uint8_t alarm_state[NUM_ALARMS];
// Subtracted from the reading before it meets the threshold; 0 when the alarm wasn't muted.
int32_t mute_value[NUM_ALARMS];
uint32_t alarm_time[NUM_ALARMS];
// Flags of the period before the current one. A value counts as updated if it is marked in either,
// so it stays fresh for about 5 to 10 s after its last arrival.
uint32_t last_updated[3];
// Shared by all slots, so that two alarms don't start their tunes over each other.
uint32_t music_time;
uint32_t error_time;
bool timing_started; // the due times above start at the first check

// Goes by how the bit is used in check_alarm: a set bit makes the alarm sound at or below the
// threshold, a clear one above it.
bool alarms_below(unsigned i) {
    return Model.telem_alarm_above & (1u << i);
}

void age_updated_flags() {
    // Reading and clearing in one step means a flag set at that moment lands in either this period
    // or the next. Two separate steps could wipe it.
    for (unsigned i = 0; i < 3; i++) last_updated[i] = updated_word(i).exchange(0);
}

void check_alarm(unsigned i, uint32_t now) {
    // Set before the early return, so that a slot without a source waits its turn too.
    alarm_time[i] = now + ALARM_CHECK_MS;
    unsigned src = Model.telem_alarm_src[i];
    // No source or a stale one ends the alarm and drops its mute offset: when data returns, the
    // plain threshold counts again.
    if (!src || !TELEMETRY_IsUpdated(src)) {
        TELEMETRY_ResetAlarm(i);
        return;
    }
    // The difference of two 32-bit numbers may not fit in 32 bits.
    int64_t d = (int64_t)TELEMETRY_GetValue(src) - mute_value[i];
    int64_t threshold = Model.telem_alarm_value[i];
    bool active = alarms_below(i) ? d <= threshold : d > threshold;
    // An active alarm that is already sounding or muted keeps its state, so a muted one doesn't
    // start again while the condition lasts.
    if (!active)
        alarm_state[i] = ALARM_QUIET;
    else if (alarm_state[i] == ALARM_QUIET)
        alarm_state[i] = ALARM_SOUNDING;
}

void sound_alarm(unsigned i, uint32_t now) {
    // Holds back the tunes of the other slots as well.
    music_time = now + ALARM_TUNE_MS;
    // The monitor page opens for the last three alarms (the pages keep it
    // from opening over a sub-screen or dialog: the tune still plays).
    if (i >= 3 && Model.telem_alarm_src[i] <= (unsigned)TELEMETRY_Type() + 9)
        NOTICE_Request(NoticeKind::TelemetryAlarm);
    // Slot i plays the i-th tune after MUSIC_TELEMALARM1, so those entries must stay together and
    // in order.
    TELEMETRY_PlayTune((Music)(MUSIC_TELEMALARM1 + i));
}

} // namespace

// Clears both layout bits first, so at most one is set, and leaves the other bits of the type
// alone. Stored values aren't converted: they're read by the new layout's rules from then on.
void TELEMETRY_SetType(int type) {
    Telemetry.type &= (uint16_t) ~(TYPE_DSM_BIT | TYPE_FRSKY_BIT);
    if (type == TELEM_DSM) Telemetry.type |= TYPE_DSM_BIT;
    if (type == TELEM_FRSKY) Telemetry.type |= TYPE_FRSKY_BIT;
}

// DSM wins should both bits be set.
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

void TELEMETRY_SetUpdated(unsigned n) {
    // Value 40 is bit 8 of word 1. Numbers past TELEM_LAST are ignored, which keeps the index
    // inside the array.
    if (n <= TELEM_LAST) updated_word(n / 32).fetch_or(1u << (n % 32));
}

// Returns 1 if the value was marked in the current or the previous freshness period. TELEM_ANY
// asks this of all values at once.
int TELEMETRY_IsUpdated(unsigned n) {
    if (n == TELEM_ANY) {
        for (unsigned i = 0; i < 3; i++)
            if (updated_word(i).load() | last_updated[i]) return 1;
        return 0;
    }
    if (n > TELEM_LAST) return 0;
    return ((updated_word(n / 32).load() | last_updated[n / 32]) >> (n % 32)) & 1;
}

// Gives the value in the units its run describes. GPS fields are returned without the check for
// missing readings, and numbers outside the layout give 0.
int32_t TELEMETRY_GetValue(unsigned n) {
    if (is_gps(n)) return gps_field(n);
    const ValueRun *run = current_run(n);
    if (!run) return 0;
    int32_t v = Telemetry.value[n];
    if (run->read == R::S16) v = (int16_t)v;
    if (run->read == R::DaveTemp) { // a byte, whatever else the field holds
        uint8_t raw = (uint8_t)v;
        // A raw 45 reads as 25 degrees. 255 turns into 0xFFFF so that the check on the last line
        // makes it 0.
        v = raw == 255 ? 0xFFFF : raw ? raw - 20 : 0;
    }
    // Fields such as 0x7FFF and 0xFFFF, with the low 15 bits all set, mark a missing reading.
    return (v & 0x7FFF) == 0x7FFF ? 0 : v;
}

// Gives the raw numbers the field can hold and read back unchanged, which aren't the limits of the
// run table. For a number outside the layout it returns false and leaves min and max unset.
bool TELEMETRY_FieldRange(unsigned n, int64_t *min, int64_t *max) {
    if (is_gps(n))
        return with_gps_field(n, [&](const auto &field) { return range_of(field, min, max); });
    const ValueRun *run = current_run(n);
    if (!run) return false;
    switch (run->read) {
    // Reading keeps only the low byte, so anything larger would come back changed.
    case R::DaveTemp: return range_of(uint8_t{}, min, max);
    case R::S16: return range_of(int16_t{}, min, max);
    case R::Raw: break;
    }
    return range_of(Telemetry.value[n], min, max);
}

// Asks about the given layout, whichever one is in use.
bool TELEMETRY_Stores(int type, unsigned n) {
    return is_gps(n) || layout_run(type, n);
}

// Takes the stored form: 25 degrees in the DAVE layout goes in as 45. Returns 0 and changes
// nothing if the value doesn't fit, such as 40000 for a signed 16-bit one.
int TELEMETRY_StoreValue(unsigned n, int64_t value) {
    int64_t min, max;
    if (!TELEMETRY_FieldRange(n, &min, &max) || value < min || value > max) return 0;
    if (is_gps(n))
        with_gps_field(n, [&](auto &field) { return store(field, value); });
    else
        store(Telemetry.value[n], value);
    // Marked only after the write, so the flag doesn't announce a value that isn't there yet.
    TELEMETRY_SetUpdated(n);
    return 1;
}

char *TELEMETRY_GetValueStr(char *buf, size_t len, unsigned n) {
    return TELEMETRY_GetValueStrByValue(buf, len, n, TELEMETRY_GetValue(n));
}

// The value needn't be the current reading, but it must be in the same units as TELEMETRY_GetValue
// returns.
char *TELEMETRY_GetValueStrByValue(char *buf, size_t len, unsigned n, int32_t value) {
    if (is_gps(n)) return gps_text(buf, len, n, value);
    if (const ValueRun *run = current_run(n)) return run_text(buf, len, *run, value);
    if (len) buf[0] = '\0';
    return buf;
}

// Tells how the integer is scaled, not how many decimals the text shows: 12345 with 2 means
// 123.45, though number_text prints 123.
unsigned TELEMETRY_GetDecimals(unsigned n) {
    if (n == TELEM_GPS_HEADING) return 1;
    const ValueRun *run = is_gps(n) ? nullptr : current_run(n);
    return run && run->form != F::OnOff ? run->decimals : 0;
}

// Names the unit before conversion, so it stays C and m even when the settings make the text show
// Fahrenheit or feet.
const char *TELEMETRY_GetUnit(unsigned n) {
    const ValueRun *run = is_gps(n) ? nullptr : current_run(n);
    if (!run) return "";
    switch (run->form) {
    case F::Temp: return "C";
    case F::Length: return "m";
    case F::DsmAmps: return "A";
    case F::Number: break;
    default: return "";
    }
    switch (run->unit) {
    case 'V': return "V";
    case 'A': return "A";
    case 'g': return "g";
    case '%': return "%";
    case 'd': return "dB";
    case 'R': return "rpm";
    case 'D': return "m";
    default: return "";
    }
}

char *TELEMETRY_Name(char *buf, size_t len, unsigned n) {
    return layout_name(buf, len, TELEMETRY_Type(), n, false);
}

char *TELEMETRY_ShortName(char *buf, size_t len, unsigned n) {
    return short_name(buf, len, TELEMETRY_Type(), n);
}

// Returns the lowest number whose short name matches, or 0 for none. The language is off only
// during the search, so the loop ends through found: an early return would leave it off.
unsigned TELEMETRY_FindShortName(int type, const char *name) {
    char buf[32];
    CONFIG_EnableLanguage(0);
    unsigned found = 0;
    for (unsigned n = 1; n <= TELEM_LAST && !found; n++) {
        short_name(buf, sizeof(buf), type, n);
        // Numbers without a name give an empty string, which must not match an empty search name.
        if (buf[0] && !mapstrcasecmp(buf, name)) found = n;
    }
    CONFIG_EnableLanguage(1);
    return found;
}

// Value 47 in the DSM layout gives 50 + 50 * 2 = 150. Numbers outside the layout give 0.
int32_t TELEMETRY_GetMaxValue(unsigned n) {
    const ValueRun *run = current_run(n);
    return run ? run->max + run->max_step * (int32_t)(n - run->first) : 0;
}

int32_t TELEMETRY_GetMinValue(unsigned n) {
    const ValueRun *run = current_run(n);
    return run ? run->min : 0;
}

// Does nothing while the protocol reports telemetry state 0: flags don't age and alarms keep their
// state.
void TELEMETRY_Alarm() {
    if (PROTOCOL_GetTelemetryState() == 0) return;
    uint32_t now = CLOCK_getms();
    // The due times start from the present clock, as their initial zeros could lie anywhere in
    // relation to it.
    if (!timing_started) {
        timing_started = true;
        error_time = music_time = now;
        for (uint32_t &t : alarm_time) t = now;
    }
    if (CLOCK_Reached(now, error_time)) {
        error_time = now + FRESHNESS_MS;
        age_updated_flags();
    }
    // One slot per call spreads the work, so a full round takes NUM_ALARMS calls and a check may
    // come later than its due time.
    k = (k + 1) % NUM_ALARMS;
    if (CLOCK_Reached(now, alarm_time[k])) check_alarm(k, now);
    // Comes after the check, so a slot that has just recovered stays silent and one that has just
    // tripped can sound in the same call.
    if (alarm_state[k] == ALARM_SOUNDING && CLOCK_Reached(now, music_time)) sound_alarm(k, now);
}

// A muted alarm counts as none.
int TELEMETRY_HasAlarm(unsigned n) {
    for (unsigned i = 0; i < NUM_ALARMS; i++)
        if (Model.telem_alarm_src[i] == n) return alarm_state[i] == ALARM_SOUNDING;
    return 0;
}

// Silences the sounding alarms and shifts their reference to the present reading. With a threshold
// of 100 and a reading of 120, an above alarm gets offset 120 and sounds again only past 220. The
// offset stays until TELEMETRY_ResetAlarm.
void TELEMETRY_MuteAlarm() {
    for (unsigned i = 0; i < NUM_ALARMS; i++) {
        if (alarm_state[i] != ALARM_SOUNDING) continue;
        // Right after muting, the shifted reading of a below alarm is 256 instead of 0, as 0 would
        // still be under any positive threshold.
        int64_t margin = alarms_below(i) ? MUTE_BELOW_MARGIN : 0;
        int64_t offset = (int64_t)TELEMETRY_GetValue(Model.telem_alarm_src[i]) - margin;
        // Only the lower end needs a limit, since the margin is never negative.
        mute_value[i] = (int32_t)std::max<int64_t>(offset, std::numeric_limits<int32_t>::min());
        alarm_state[i] = ALARM_MUTED;
    }
}

// Leaves the due times alone, so the slot is looked at again when its next check falls due.
void TELEMETRY_ResetAlarm(unsigned i) {
    if (i >= NUM_ALARMS) return;
    alarm_state[i] = ALARM_QUIET;
    mute_value[i] = 0;
}

// Drops all alarm states, mute offsets and aged flags. Clearing timing_started makes the next
// TELEMETRY_Alarm set new due times; stored values and the current updated flags are kept.
void TELEMETRY_Restart() {
    k = 0;
    for (unsigned i = 0; i < NUM_ALARMS; i++) TELEMETRY_ResetAlarm(i);
    for (uint32_t &word : last_updated) word = 0;
    timing_started = false;
}

// Leaves the clearing to the protocol and then sounds a short beep at ten times the volume
// setting.
void TELEMETRY_ResetValues() {
    PROTOCOL_ResetTelemetry();
    SOUND_SetFrequency(RESET_BEEP_HZ, Transmitter.volume * 10u);
    SOUND_StartWithoutVibrating(RESET_BEEP_MS, nullptr);
}
