/*
 * Holds the protocols' option tables and converts between the settings in Model.proto_opts and
 * their texts in the model file. PROTOOPT_Get does the parsing: it walks a table group by group
 * and fills a ProtoOption that points into the table's own texts. Counting, reading a key and
 * writing an option back all go through it. A group's position is also its index in
 * Model.proto_opts, and a list stores the position of the value name, so reordering groups or
 * names changes what stored numbers mean.
 */
#include "protocol/options.h"

#include <climits>
#include <cstdlib>

#include "platform/printf.h"
#include "platform/strings.h"
#include "protocol/protocol.h"

// Steps: the low 16 bits the small step, the high 16 bits (when set) the
// large step.
#define FREQ_TUNE "-300", "300", "655361"
// The full span of int16_t, the type that ReadOption stores.
#define ANY_16BIT "-32768", "32767", "1"
// With no third text the step is 1, small and large alike.
#define FINE_127 "-127", "127"

// Stored as On 0, X350 1, Off 2. Index 0 is simply the first name, so it means On here but Off in
// dsm_opts.
ProtoOptionTable dave_opts = {"Telemetry", "On", "X350", "Off", nullptr, nullptr};
ProtoOptionTable wk2601_opts = {"Chan mode", "5+1",    "Heli",     "6+1",   nullptr,
                                "COL Inv",   "Normal", "Inverted", nullptr, "COL Limit",
                                "-100",      "100",    nullptr,    nullptr};
ProtoOptionTable dsm_opts = {"Telemetry",    "Off",   "On",        nullptr, "OrangeRx", "No",
                             "Yes",          nullptr, "HighSpeed", "Off",   "On",       nullptr,
                             "F.Log filter", "Off",   "On",        nullptr, nullptr};
ProtoOptionTable wfly_opts = {"Freq-Fine", FREQ_TUNE, nullptr, nullptr};
ProtoOptionTable flysky_opts = {"WLToys ext.", "Off",       "V9x9",    "V6x6",  "V912", "CX20",
                                nullptr,       "Freq Tune", FREQ_TUNE, nullptr, nullptr};
// "LQI output" stores None as 0, Ch5 as 1 and so on up to Ch14 as 10, so the stored number is not
// the channel number.
ProtoOptionTable afhds2a_opts = {
    "Outputs", "PWM/IBUS", "PPM/IBUS", "PWM/SBUS",  "PPM/SBUS",   nullptr, "Servo Hz",
    "50",      "400",      "5",        nullptr,     "LQI output", "None",  "Ch5",
    "Ch6",     "Ch7",      "Ch8",      "Ch9",       "Ch10",       "Ch11",  "Ch12",
    "Ch13",    "Ch14",     nullptr,    "Freq Tune", FREQ_TUNE,    nullptr, "RX ID",
    ANY_16BIT, nullptr,    "RX ID2",   ANY_16BIT,   nullptr,      nullptr};
ProtoOptionTable hubsan4_opts = {"Format", "H107",  "H301",      "H501",    nullptr,     "vTX MHz",
                                 "5645",   "5945",  "5",         nullptr,   "Telemetry", "On",
                                 "Off",    nullptr, "Freq Tune", FREQ_TUNE, nullptr,     nullptr};
ProtoOptionTable joysway_opts = {"Freq Tune", FREQ_TUNE, nullptr, nullptr};
ProtoOptionTable bugs3_opts = {"Freq Tune", FREQ_TUNE, nullptr, nullptr};
ProtoOptionTable frsky2way_opts = {"Telemetry", "On",       "Off",         nullptr,  "Freq-Fine",
                                   FINE_127,    nullptr,    "Freq-Coarse", FINE_127, nullptr,
                                   "AD2GAIN",   "1",        "255",         nullptr,  "RSSIChan",
                                   "None",      "LastChan", nullptr,       nullptr};
ProtoOptionTable frsky1way_opts = {"Freq-Fine", FINE_127, nullptr, "Freq-Coarse",
                                   FINE_127,    nullptr,  nullptr};
ProtoOptionTable frskyx_opts = {"Failsafe", "Hold",     "NoPulse", "RX",    nullptr,     "AD2GAIN",
                                "0",        "2000",     "655361",  nullptr, "Freq-Fine", FINE_127,
                                nullptr,    "Format",   "FCC",     "EU",    nullptr,     "RSSIChan",
                                "None",     "LastChan", nullptr,   nullptr};
ProtoOptionTable SFHSS_opts = {"Freq-Fine", FINE_127, nullptr, "Freq-Coarse",
                               FINE_127,    nullptr,  nullptr};
ProtoOptionTable corona_opts = {"Format",    "V1",     "V2",    "FDV3", nullptr,
                                "Freq-Fine", FINE_127, nullptr, nullptr};
ProtoOptionTable hitec_opts = {"Format",    "OPTIMA", "MINIMA", nullptr,
                               "Freq-Fine", FINE_127, nullptr,  nullptr};
ProtoOptionTable e010_opts = {"Format",    "E010",   "Phoenix", nullptr,
                              "Freq-Fine", FINE_127, nullptr,   nullptr};
ProtoOptionTable v202_opts = {"Format", "V202",    "JXD-506", nullptr, "Re-bind", "No",   "Yes",
                              nullptr,  "250kbps", "No",      "Yes",   nullptr,   nullptr};
ProtoOptionTable slt_opts = {"Format", "V1", "V2", "Q100", "Q200", "MR100", nullptr, nullptr};
ProtoOptionTable hisky_opts = {"Format", "Default", "HK310 3Ch", nullptr, nullptr};
ProtoOptionTable yd717_opts = {"Format", "YD717",     "Sky Wlkr", "XinXun", "Ni Hui", "SymaX4",
                               nullptr,  "USE A.ACK", "Yes",      "No",     nullptr,  nullptr};
ProtoOptionTable symax_opts = {"SymaX5C", "Off", "On", nullptr, nullptr};
ProtoOptionTable cflie_opts = {"Telemetry", "Off",  "ACKPKT", "CRTPLOG", nullptr,
                               "CRTP Mode", "RPYT", "CPPM",   nullptr,   nullptr};
ProtoOptionTable KN_PROTOCOL_OPTIONS = {"Re-bind", "No",    "Yes",    nullptr,  "1Mbps",  "No",
                                        "Yes",     nullptr, "Format", "WLToys", "Feilun", nullptr,
                                        "DynTrim", "Off",   "On",     nullptr,  nullptr};
ProtoOptionTable ESKY2_PROTOCOL_OPTIONS = {"Re-bind", "No", "Yes", nullptr, nullptr};
ProtoOptionTable cx10_opts = {"Format",   "Green",   "Blue-A", "DM007", "Q282", "JC3015-1",
                              "JC3015-2", "MK33041", "Q242",   nullptr, nullptr};
ProtoOptionTable cg023_opts = {"Format", "CG023", "YD-829", nullptr, "Dyn Trims",
                               "Off",    "On",    nullptr,  nullptr};
ProtoOptionTable hontai_opts = {"Format", "Hontai", "JJRCX1", "FQ777-951", nullptr, nullptr};
ProtoOptionTable fy326_opts = {"Format", "FY326", "FY319", nullptr, "Expert",
                               "On",     "Off",   nullptr, nullptr};
ProtoOptionTable bay_opts = {"Telemetry", "Off",     "On",     nullptr,  "Format", "regular",
                             "X16-AH",    "IRDRONE", "DHD D4", "H8S 3D", nullptr,  "Analog Aux",
                             "Off",       "On",      nullptr,  nullptr};
ProtoOptionTable h8_3d_opts = {"Format", "H8 3D", "H20H", "H20 Mini", "H30 Mini", nullptr, nullptr};
ProtoOptionTable mjxq_opts = {"Format", "WLH08", "X600",    "X800",  "H26D",
                              "H26WH",  "E010",  "Phoenix", nullptr, nullptr};
ProtoOptionTable mt99xx_opts = {"Format", "MT9916", "H7",    "YZ i6S",
                                "LS114",  "FY805",  nullptr, nullptr};
ProtoOptionTable fq777_opts = {"Format", "124 SSV", nullptr, nullptr};
ProtoOptionTable inav_opts = {"Telemetry",  "On",      "Off",   nullptr,
                              "RxTx Addr1", ANY_16BIT, nullptr, "RxTx Addr2",
                              ANY_16BIT,    nullptr,   nullptr};
ProtoOptionTable q303_opts = {"Format", "Q303", "CX35", "CX10D", "CX10WD", nullptr, nullptr};
ProtoOptionTable bugs3mini_opts = {"Format", "Bugs3 Mini", "Bugs 3H", nullptr,
                                   "RX Id",  ANY_16BIT,    nullptr,   nullptr};
// Eight groups, as many as PROTOOPT_Get will reach; a ninth would be ignored. The same index can
// differ between groups: 2 is PWM for "Chan 1" but SBUS for "Chan 5".
ProtoOptionTable loli_opts = {"Chan 1", "Servo",  "SW",    "PWM",    "PPM",    nullptr,  "Chan 2",
                              "Servo",  "SW",     "PWM",   nullptr,  "Chan 3", "Servo",  "SW",
                              nullptr,  "Chan 4", "Servo", "SW",     nullptr,  "Chan 5", "Servo",
                              "SW",     "SBUS",   nullptr, "Chan 6", "Servo",  "SW",     nullptr,
                              "Chan 7", "Servo",  "SW",    "PWM",    nullptr,  "Chan 8", "Servo",
                              "SW",     nullptr,  nullptr};
// The group order must match the CENTER_PW ... PERIOD_PW indices in ppmout.cpp, which also clamps
// the stored values to these limits. 3276810 is 50 * 65536 + 10, so small step 10 and large step
// 50; 32768100 is 500 * 65536 + 100, so 100 and 500.
ProtoOptionTable ppm_opts = {
    "Center PW", "1000",       "1800",  "3276810",  nullptr,    "Delta PW", "100",
    "700",       "3276810",    nullptr, "Notch PW", "100",      "500",      "3276810",
    nullptr,     "Frame Size", "10000", "30000",    "32768100", nullptr,    nullptr};

namespace {

constexpr unsigned MAX_VALUE_TEXTS = 16;

// Relies on exact_atoi giving 0 for a text that is not wholly a number. A parser that stopped at
// the first odd character would take "5+1", "Heli", "6+1" in wk2601_opts for a range from 5 to 0.
bool is_range(const ProtoOption &o) {
    // Must come before the conversions: with fewer than two texts, values[1] is the group's
    // closing null or lies beyond it.
    if (o.count != 2 && o.count != 3) return false;
    int lo = exact_atoi(o.values[0]), hi = exact_atoi(o.values[1]);
    // One limit may be 0, as in "0", "2000"; two zeros are what a pair of names such as "Off",
    // "On" yields.
    if (lo == 0 && hi == 0) return false;
    return o.count == 2 || exact_atoi(o.values[2]) != 0;
}

// Expects a group that is_range accepted. "655361" is 10 * 65536 + 1, giving small step 1 and
// large step 10; a plain "5" has no high half, so both steps are 5.
void set_range(ProtoOption &o) {
    o.min = exact_atoi(o.values[0]);
    o.max = exact_atoi(o.values[1]);
    unsigned step = o.count == 3 ? (unsigned)exact_atoi(o.values[2]) : 1;
    uint16_t small = (uint16_t)(step & 0xFFFF);
    // A step with only its high half set, such as 65536, would otherwise leave a small step of 0.
    if (!small) small = 1;
    o.small_step = small;
    o.large_step = step > 0xFFFF ? (uint16_t)(step >> 16) : small;
}

// Null for a protocol without options; PROTOCOL_ReadOption tests for that itself,
// PROTOCOL_OptionText leaves it to PROTOOPT_Get.
const char *const *model_options() {
    return PROTOCOL_TABLE[PROTOCOL_Current()].options;
}

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536.
int16_t clamp16(long long v) {
    return (int16_t)(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
}

} // namespace

// Groups differ in length, so each call walks from the start of the table. *out is written only
// when true is returned.
bool PROTOOPT_Get(const char *const *table, unsigned i, ProtoOption *out) {
    if (!table) return false;
    const char *const *p = table;
    for (unsigned n = 0; n < NUM_PROTO_OPTS; n++) {
        // A null where a name should stand is the table's end.
        if (!*p) return false;
        ProtoOption o{};
        o.name = *p++;
        o.values = p;
        while (*p && o.count < MAX_VALUE_TEXTS) o.count++, p++;
        while (*p) p++; // a longer group than any table holds
        // Steps over the group's closing null, onto the next name or the null that ends the table.
        p++;
        // Earlier groups are walked just to find where the next one starts; their texts are not
        // converted.
        if (n != i) continue;
        o.numeric = is_range(o);
        if (o.numeric) set_range(o);
        *out = o;
        return true;
    }
    return false;
}

// Ends at the latest at NUM_PROTO_OPTS, where PROTOOPT_Get returns false; a null table counts 0.
unsigned PROTOOPT_Count(const char *const *table) {
    ProtoOption o;
    unsigned n = 0;
    while (PROTOOPT_Get(table, n, &o)) n++;
    return n;
}

int PROTOCOL_ReadOption(const char *key, const char *value) {
    const char *const *table = model_options();
    if (!table) return 1;
    ProtoOption o;
    for (unsigned i = 0; PROTOOPT_Get(table, i, &o); i++) {
        if (mapstrcasecmp(key, o.name) != 0) continue;
        if (o.numeric) {
            // Text without leading digits gives 0, and numbers too big for long long are already
            // saturated by strtoll. The option's own min and max are not applied here.
            Model.proto_opts[i] = clamp16(strtoll(value, nullptr, 10));
            return 1;
        }
        // A value name that matches none leaves the option as it is.
        for (unsigned v = 0; v < o.count; v++) {
            if (mapstrcasecmp(value, o.values[v]) != 0) continue;
            // For dave_opts, "Off" is the third name and stores 2.
            Model.proto_opts[i] = (int16_t)v;
            break;
        }
        // The key was found, so the result is 1 whether or not the value matched.
        return 1;
    }
    return 0;
}

// On success *key points at the table's own text, not at a copy; on false neither *key nor value
// is touched.
bool PROTOCOL_OptionText(unsigned i, const char **key, char *value, size_t len) {
    ProtoOption o;
    if (!PROTOOPT_Get(model_options(), i, &o)) return false;
    *key = o.name;
    int v = Model.proto_opts[i];
    // A number is written as stored, even outside min ... max. A list index that is negative or
    // not below count, such as 2 with just "Off" and "On", gives an empty text instead of reading
    // past the group's names.
    if (o.numeric)
        tfp_snprintf(value, len, "%d", v);
    else
        tfp_snprintf(value, len, "%s", v >= 0 && (unsigned)v < o.count ? o.values[v] : "");
    return true;
}
