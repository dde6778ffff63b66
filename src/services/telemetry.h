#pragma once
// Telemetry: the values receivers send back, their names, units and text,
// how fresh they are, and the model's six telemetry alarms.
#include <cstddef>
#include <cstdint>

#include "services/music.h"

// Value numbers 1...58 belong to the layout of the telemetry family the
// protocol fills; 59...65 are the GPS values of every layout.
constexpr unsigned TELEM_NUM_VALUES = 59; // the value array; index 0 unused
constexpr unsigned TELEM_GPS_LAT = 59, TELEM_GPS_LONG = 60, TELEM_GPS_ALT = 61,
                   TELEM_GPS_SPEED = 62, TELEM_GPS_TIME = 63, TELEM_GPS_HEADING = 64,
                   TELEM_GPS_SATCOUNT = 65;
constexpr unsigned TELEM_LAST = TELEM_GPS_SATCOUNT;
constexpr unsigned TELEM_ANY = 255; // TELEMETRY_IsUpdated: any value at all

// Layout numbers as protocols report them.
constexpr int TELEM_FRSKY = 0, TELEM_DAVE = 1, TELEM_DSM = 2;
constexpr unsigned TELEM_NUM_DAVE = 9, TELEM_NUM_DSM = 58, TELEM_NUM_FRSKY = 23;

// Protocols store what they receive here from the tick (plain 32-bit
// stores) and mark each value with TELEMETRY_SetUpdated.
struct TelemetryRecord {
    int32_t latitude;  // milliseconds of arc, north positive
    int32_t longitude; // milliseconds of arc, east positive
    int32_t altitude;  // millimetres
    int32_t velocity;  // millimetres per second
    uint32_t time;     // second 0-5, minute 6-11, hour 12-16, day 17-21, month 22-25,
                       // year - 2000 26-31
    uint16_t heading;  // tenths of a degree
    uint8_t satellites;
    int32_t value[TELEM_NUM_VALUES];
    uint16_t type;       // bit 0 DSM layout, bit 1 FrSky layout, neither DAVE
    uint32_t updated[3]; // bit n mod 32 of word n / 32: value n arrived in this interval
};
static_assert(sizeof(TelemetryRecord) == 276, "the field order or packing changed");
extern TelemetryRecord Telemetry;

void TELEMETRY_SetType(int type);
int TELEMETRY_Type();
unsigned TELEMETRY_GetNumTelemSrc(); // the values of the current layout

// Freshness. Numbers past TELEM_LAST are ignored (and read as not updated).
void TELEMETRY_SetUpdated(unsigned n);
// Arrived in this interval or the one before; TELEM_ANY: any value did.
int TELEMETRY_IsUpdated(unsigned n);

// The value in its own units: GPS values from their fields, the others
// from the current layout (0 for numbers outside it, and for the "no
// value" pattern of 15 one bits).
int32_t TELEMETRY_GetValue(unsigned n);
// Stores value into number n of the current layout (or its GPS field) and
// marks it updated, as a receiving protocol does; 0 when n is outside the
// layout or the value does not fit the field.
int TELEMETRY_StoreValue(unsigned n, int64_t value);
// What the field of number n holds as a protocol stores it (a DAVE
// temperature a byte, a signed 16-bit reading its 16 bits); false for
// numbers outside the current layout.
bool TELEMETRY_FieldRange(unsigned n, int64_t *min, int64_t *max);
// Whether layout type stores number n (names go past some layouts' ends).
bool TELEMETRY_Stores(int type, unsigned n);
// The text of the current value, and of a given one (alarm thresholds), in
// the transmitter's units; empty for numbers outside the layout.
char *TELEMETRY_GetValueStr(char *buf, size_t len, unsigned n);
char *TELEMETRY_GetValueStrByValue(char *buf, size_t len, unsigned n, int32_t value);
// How stored values read as numbers: the decimals and the unit text
// ("V", "C", "m" ...; "" without unit), untouched by the unit settings.
unsigned TELEMETRY_GetDecimals(unsigned n);
const char *TELEMETRY_GetUnit(unsigned n);

// Names of value n in the current layout: the long name (main page boxes,
// the data log) knows 1...58; the short name (alarms, the model file)
// knows the GPS values too. Unknown numbers give an empty text.
char *TELEMETRY_Name(char *buf, size_t len, unsigned n);
char *TELEMETRY_ShortName(char *buf, size_t len, unsigned n);
// The number whose untranslated short name in layout type is name (case
// and space/underscore insensitive); 0 when there is none.
unsigned TELEMETRY_FindShortName(int type, const char *name);
// The range an alarm threshold may take; both 0 for numbers that cannot be
// alarm sources.
int32_t TELEMETRY_GetMaxValue(unsigned n);
int32_t TELEMETRY_GetMinValue(unsigned n);

// Alarms: one is checked per call, so each every 600 ms at the 100 ms rhythm.
void TELEMETRY_Alarm();
int TELEMETRY_HasAlarm(unsigned n); // the first alarm on value n is sounding
void TELEMETRY_MuteAlarm();
void TELEMETRY_ResetAlarm(unsigned i);
// Asks the protocol to reset its values and beeps.
void TELEMETRY_ResetValues();
// Forgets every alarm's state and timing, as at a new start.
void TELEMETRY_Restart();

// Every tune of the alarms goes through here: MUSIC_Play, unless a test
// listens in.
extern void (*TELEMETRY_PlayTune)(enum Music music);
