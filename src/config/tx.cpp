/*
 * Keeps the settings of the whole transmitter in the global Transmitter and moves them to and from
 * tx.ini. Tables give the name, place and size of most numeric keys, and both the parser callback
 * tx_handler and write_settings walk them, so reading and writing agree. CONFIG_LoadTx has to run
 * first: it fills in defaults, lets the file override them and takes a checksum.
 * CONFIG_SaveTxIfNeeded later writes only if the record no longer matches that checksum, and
 * keep_file stops any write.
 */
#include "config/tx.h"

#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <span>
#include <strings.h>
#include <type_traits>

#include "config/hardware.h"
#include "config/ini.h"
#include "config/language.h"
#include "platform/crc.h"
#include "platform/printf.h"

TransmitterRecord Transmitter;

namespace {

constexpr char TX_FILE[] = "tx.ini";
constexpr char SECTION_CALIBRATE[] = "calibrate";
// The terminating zero is not counted, which gives 9, so section[9] is the first character of the
// number in "calibrate3".
constexpr size_t CALIBRATE_PREFIX = sizeof(SECTION_CALIBRATE) - 1;
constexpr char SECTION_TOUCH[] = "touch";
constexpr char SECTION_AUTODIMMER[] = "autodimmer";
constexpr char SECTION_TIMERSETTINGS[] = "countdowntimersettings";
constexpr char SECTION_TELEMETRY[] = "telemetry";

// Checksum of Transmitter as last loaded or saved; a different one now means there is something to
// save.
uint32_t crc32;
bool keep_file; // tx.ini was there but could not be used: never written over

// A numeric key and the field it sets, located inside its group's record.
struct NumberField {
    const char *name;
    // Counted from the start of the group's record, not from Transmitter; group_record supplies
    // the rest.
    uint16_t offset;
    uint8_t size;
    // Matters only when a field is loaded for writing out, where a narrow negative value must keep
    // its sign.
    bool is_signed;
};

// clang-format off
#define NUMBER_FIELD(record, member)                                         \
    NumberField{#member, offsetof(record, member), sizeof(record::member),   \
                std::is_signed_v<decltype(record::member)>}
// clang-format on

// The keys of one section (or of the top level), in the order written.
struct FieldGroup {
    const char *section;
    std::span<const NumberField> fields;
    uint16_t base;   // offset of the group's record in Transmitter
    uint16_t stride; // size of one record of a numbered section
    bool indent;
    // Selects %u instead of %d for every field of the group.
    bool is_unsigned;
};

// The macro makes each member's name the key in the file, so renaming a member here also renames
// its key, and files already saved would no longer set it.
constexpr NumberField top_fields[] = {
    NUMBER_FIELD(TransmitterRecord, current_model),
    NUMBER_FIELD(TransmitterRecord, language),
    NUMBER_FIELD(TransmitterRecord, music_shutdown),
    NUMBER_FIELD(TransmitterRecord, mode),
    NUMBER_FIELD(TransmitterRecord, brightness),
    NUMBER_FIELD(TransmitterRecord, contrast),
    NUMBER_FIELD(TransmitterRecord, volume),
    NUMBER_FIELD(TransmitterRecord, vibration),
    NUMBER_FIELD(TransmitterRecord, power_alarm),
    NUMBER_FIELD(TransmitterRecord, batt_alarm),
    NUMBER_FIELD(TransmitterRecord, batt_critical),
    NUMBER_FIELD(TransmitterRecord, batt_warning_interval),
    NUMBER_FIELD(TransmitterRecord, splash_delay),
};
constexpr NumberField calibrate_fields[] = {
    NUMBER_FIELD(StickCalibration, max),
    NUMBER_FIELD(StickCalibration, min),
    NUMBER_FIELD(StickCalibration, zero),
};
constexpr NumberField touch_fields[] = {
    NUMBER_FIELD(TouchCalibrationSettings, xscale),
    NUMBER_FIELD(TouchCalibrationSettings, yscale),
    NUMBER_FIELD(TouchCalibrationSettings, xoffset),
    NUMBER_FIELD(TouchCalibrationSettings, yoffset),
};
constexpr NumberField autodimmer_fields[] = {
    NUMBER_FIELD(AutoDimmer, timer),
    NUMBER_FIELD(AutoDimmer, dimvalue),
};
constexpr NumberField timer_fields[] = {
    NUMBER_FIELD(CountDownTimerSettings, prealerttime),
    NUMBER_FIELD(CountDownTimerSettings, prealertinterval),
    NUMBER_FIELD(CountDownTimerSettings, timeupinterval),
};

constexpr FieldGroup top_group = {"", top_fields, 0, 0, false, false};
// Kept out of named_groups because its section name carries a number. The stride leads from one
// input's record to the next.
constexpr FieldGroup calibrate_group = {SECTION_CALIBRATE,
                                        calibrate_fields,
                                        offsetof(TransmitterRecord, calibrate),
                                        sizeof(StickCalibration),
                                        true,
                                        false};
constexpr FieldGroup named_groups[] = {
    {SECTION_TOUCH, touch_fields, offsetof(TransmitterRecord, touch), 0, true, false},
    {SECTION_AUTODIMMER, autodimmer_fields, offsetof(TransmitterRecord, autodimmer), 0, false,
     true},
    {SECTION_TIMERSETTINGS, timer_fields, offsetof(TransmitterRecord, countdowntimersettings), 0,
     false, true},
};

uint8_t *group_record(const FieldGroup &group, int index) {
    // With a stride of 0 the index has no effect. For "calibrate3" the index is 2, two
    // StickCalibration records past the base. The index is not checked here, so callers must keep
    // it in range.
    return reinterpret_cast<uint8_t *>(&Transmitter) + group.base + index * group.stride;
}

int set_field(const FieldGroup &group, int index, const char *key, const char *value) {
    for (const NumberField &field : group.fields) {
        if (strcasecmp(key, field.name) != 0) continue;
        // The size from the table lets fields of different widths share this one path.
        CONFIG_StoreField(group_record(group, index) + field.offset, field.size,
                          CONFIG_ParseNumber(value));
        return 1;
    }
    // An unknown key is answered with 0, which tx_handler passes on to the parser.
    return 0;
}

// The two formats are not in top_fields and are handled by hand, in write_settings too. Only their
// low four bits are kept, so 18 would be stored as 2.
int top_key(const char *key, const char *value) {
    if (strcasecmp(key, "time_format") == 0) {
        Transmitter.time_format = CONFIG_ParseNumber(value) & 0xF;
        return 1;
    }
    if (strcasecmp(key, "date_format") == 0) {
        Transmitter.date_format = CONFIG_ParseNumber(value) & 0xF;
        return 1;
    }
    return set_field(top_group, 0, key, value);
}

int telemetry_key(const char *key, const char *value) {
    if (strcasecmp(key, "temp") == 0) {
        // Only this unit sets its bit; any other text leaves the default from set_defaults. The
        // spelling is part of the file format and has to match the one in write_settings.
        if (strcasecmp(value, "farenheit") == 0) Transmitter.telem_units |= TELEM_UNITS_FAHRENHEIT;
        return 1;
    }
    if (strcasecmp(key, "length") == 0) {
        if (strcasecmp(value, "feet") == 0) Transmitter.telem_units |= TELEM_UNITS_FEET;
        return 1;
    }
    return 0;
}

// "calibrate1" ... "calibrate10"; sections numbered beyond are ignored.
int calibrate_key(const char *number_text, const char *key, const char *value) {
    long long n = CONFIG_ParseNumber(number_text);
    if (n < 1) return 0;
    if (n > NUM_CALIBRATED_INPUTS) return 1;
    // Sections count from 1 and records from 0, so "calibrate1" fills record 0.
    return set_field(calibrate_group, (int)n - 1, key, value);
}

int tx_handler(void *, const char *section, const char *key, const char *value) {
    // Keys ahead of the first section header arrive with an empty section name.
    if (!*section) return top_key(key, value);
    // Something must follow the prefix: a bare "calibrate" matches nothing below either and ends
    // as an error.
    if (strncasecmp(section, SECTION_CALIBRATE, CALIBRATE_PREFIX) == 0 && section[CALIBRATE_PREFIX])
        return calibrate_key(section + CALIBRATE_PREFIX, key, value);
    if (strcasecmp(section, SECTION_TELEMETRY) == 0) return telemetry_key(key, value);
    for (const FieldGroup &group : named_groups)
        if (strcasecmp(section, group.section) == 0) return set_field(group, 0, key, value);
    return 0;
}

void set_defaults() {
    // A key missing from the file keeps what is set here. Clearing the whole record also gives
    // padding bytes a known value, which matters because the checksum covers them.
    memset(&Transmitter, 0, sizeof(Transmitter));
    Transmitter.current_model = 1;
    Transmitter.brightness = 5;
    Transmitter.contrast = 5;
    Transmitter.mode = 2;
    Transmitter.batt_alarm = 4000;
    Transmitter.batt_critical = 3500;
    Transmitter.batt_warning_interval = 30;
    Transmitter.splash_delay = 35;
    Transmitter.volume = 10;
    Transmitter.autodimmer.timer = 20000;
    Transmitter.countdowntimersettings.prealerttime = 30000;
    Transmitter.countdowntimersettings.prealertinterval = 10000;
    Transmitter.countdowntimersettings.timeupinterval = 10000;
}

void write_fields(FILE *fh, const FieldGroup &group, int index) {
    const uint8_t *record = group_record(group, index);
    const char *indent = group.indent ? "  " : "";
    for (const NumberField &field : group.fields) {
        long long value = CONFIG_LoadField(record + field.offset, field.size, field.is_signed);
        // Through %d, an unsigned 32-bit value above 2147483647 would come out negative.
        if (group.is_unsigned)
            tfp_fprintf(fh, "%s%s=%u\n", indent, field.name, (unsigned)value);
        else
            tfp_fprintf(fh, "%s%s=%d\n", indent, field.name, (int)value);
    }
}

void write_settings(FILE *fh) {
    // The top-level keys have no header, so they must be written before the first section or they
    // would be read as part of it.
    write_fields(fh, top_group, 0);
    tfp_fprintf(fh, "%s=%d\n", "time_format", Transmitter.time_format);
    tfp_fprintf(fh, "%s=%d\n", "date_format", Transmitter.date_format);
    // Every input is written, whatever its values; the section number is one above the record
    // index.
    for (int n = 1; n <= NUM_CALIBRATED_INPUTS; n++) {
        tfp_fprintf(fh, "[%s%d]\n", SECTION_CALIBRATE, n);
        write_fields(fh, calibrate_group, n - 1);
    }
    for (const FieldGroup &group : named_groups) {
        tfp_fprintf(fh, "[%s]\n", group.section);
        write_fields(fh, group, 0);
    }
    tfp_fprintf(fh, "[%s]\n", SECTION_TELEMETRY);
    tfp_fprintf(fh, "%s=%s\n", "temp",
                (Transmitter.telem_units & TELEM_UNITS_FAHRENHEIT) ? "farenheit" : "celcius");
    tfp_fprintf(fh, "%s=%s\n", "length",
                (Transmitter.telem_units & TELEM_UNITS_FEET) ? "feet" : "meters");
}

uint32_t record_crc() {
    // Covers every byte of the record, so a new member takes part in change detection without
    // further work, whether or not it is written to the file.
    return Crc(&Transmitter, sizeof(Transmitter));
}

} // namespace

uint32_t CONFIG_LoadTx() {
    // Defaults go in before the file is parsed; later they would wipe out what it had set.
    set_defaults();
    MCU_InitModules();
    CONFIG_LoadHardware();
    IniOutcome outcome;
    CONFIG_IniParse(TX_FILE, tx_handler, nullptr, &outcome);
    keep_file = outcome.unusable;
    if (keep_file) CONFIG_ReportKeptFile(TX_FILE, outcome);
    // Taken once the file has been applied, so settings that were just loaded do not count as a
    // change.
    crc32 = record_crc();
    return crc32;
}

int CONFIG_WriteTx() {
    // The file could not be used at loading, so Transmitter lacks its contents and writing would
    // destroy them.
    if (keep_file) return CONFIG_RefuseSave(TX_FILE);
    return CONFIG_WriteIniFile(TX_FILE, write_settings);
}

int CONFIG_SaveTxIfNeeded() {
    // Taken before the write and stored only after it succeeds: a failed save is tried again on
    // the next call.
    uint32_t crc = record_crc();
    if (crc == crc32) return 1;
    if (!CONFIG_WriteTx()) return 0;
    crc32 = crc;
    return 1;
}
