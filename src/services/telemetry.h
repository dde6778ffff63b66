#pragma once
// Telemetry values, their names, and the alarms.
#include <cstddef>
#include <cstdint>

// Value numbers 1...58 belong to the layout of the telemetry family the
// protocol fills; 59...65 are the GPS values of every layout.
constexpr unsigned TELEM_NUM_VALUES = 59; // the value array; index 0 unused
constexpr unsigned TELEM_GPS_LAT = 59, TELEM_GPS_LONG = 60, TELEM_GPS_ALT = 61,
                   TELEM_GPS_SPEED = 62, TELEM_GPS_TIME = 63, TELEM_GPS_HEADING = 64,
                   TELEM_GPS_SATCOUNT = 65;
constexpr unsigned TELEM_LAST = TELEM_GPS_SATCOUNT;

// Layout numbers as protocols report them.
constexpr int TELEM_FRSKY = 0, TELEM_DAVE = 1, TELEM_DSM = 2;
constexpr unsigned TELEM_NUM_DAVE = 9, TELEM_NUM_DSM = 58, TELEM_NUM_FRSKY = 23;

struct TelemetryRecord {
    int32_t latitude;  // milliseconds of arc, north positive
    int32_t longitude; // milliseconds of arc, east positive
    int32_t altitude;  // millimetres
    int32_t velocity;  // millimetres per second
    uint32_t time;     // packed date and time
    uint16_t heading;  // tenths of a degree
    uint8_t satellites;
    int32_t value[TELEM_NUM_VALUES];
    uint16_t type;       // bit 0 DSM layout, bit 1 FrSky layout, neither DAVE
    uint32_t updated[3]; // bit n of the bit set: value n arrived in this interval
};
extern TelemetryRecord Telemetry;

void TELEMETRY_SetType(int type);
int TELEMETRY_Type();
unsigned TELEMETRY_GetNumTelemSrc(); // the values of the current layout
// Names of value n in the current layout: the long name (shown on boxes and
// in the log) knows 1...58; the short name (alarms) knows the GPS values
// too. Unknown numbers give an empty text.
char *TELEMETRY_Name(char *buf, size_t len, unsigned n);
char *TELEMETRY_ShortName(char *buf, size_t len, unsigned n);

// A protocol stored value n: it counts as updated for a while.
void TELEMETRY_SetUpdated(unsigned n);
void TELEMETRY_Alarm();
