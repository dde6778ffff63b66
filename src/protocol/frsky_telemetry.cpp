/*
 * Turns two serial telemetry formats into entries of the shared Telemetry table. Bytes are
 * collected by one state machine per stream until a frame is complete, then the value is scaled
 * and marked as updated. S.Port frames with ids below 256 go through the hub's value handler, so
 * both streams share the cell table, discharge count and partial values. A value that comes in
 * parts waits in kept until its last part arrives. FRSKY_TelemetryStart clears this state and must
 * come before the first byte of a new session.
 */
#include "protocol/frsky_telemetry.h"

#include <algorithm>

#include "mixer/model.h"
#include "platform/clock.h"
#include "services/telemetry.h"

namespace {

// FrSky layout value numbers.
enum : uint8_t {
    V_VOLT1 = 2,
    V_VOLT2 = 3,
    V_VOLT3 = 4,
    V_VOLTA = 7,
    V_TEMP1 = 8,
    V_TEMP2 = 9,
    V_RPM = 10,
    V_MINCELL = 11,
    V_ALLCELL = 12,
    V_CELL1 = 13,
    V_FUEL = 19,
    V_AMPS = 20,
    V_ALT = 21,
    V_VSI = 22,
    V_DIS = 23,
};
// Cells are stored at V_CELL1 + index, 13...18 for six cells; a seventh would land on V_FUEL.
constexpr unsigned MAX_CELLS = 6;

// Earlier parts of values that are reported in pieces. A new part overwrites the old one. Only the
// barometer and the 0x3A voltage check last_id before they combine; the others use whatever was
// kept last.
struct Kept {
    uint16_t gps_alt, baro_alt, speed, longitude, latitude, lon_frac, lat_frac;
    uint16_t day_month, year, hour_minute, volt;
    uint8_t last_id;   // 0x10 or 0x3A: whose fraction may follow
    bool baro_cm_seen; // a fraction of 10 or more: every fraction is in cm
};
Kept kept;

struct Cells {
    uint16_t volt[MAX_CELLS];
    uint8_t count;
};
Cells cells;

struct Discharge {
    bool started;
    uint32_t last_ms;
    uint64_t dAms; // deciampere milliseconds
};
Discharge discharge;

enum HubState : uint8_t { HUB_IDLE, HUB_ID, HUB_LOW, HUB_HIGH, HUB_END };
struct Hub {
    HubState state;
    bool escape;
    uint8_t id, low, high;
};
Hub hub;

constexpr unsigned SPORT_LEN = 8;
struct Sport {
    bool active, escape;
    uint8_t len;
    uint8_t bytes[SPORT_LEN];
};
Sport sport;

void store(unsigned n, int32_t value) {
    Telemetry.value[n] = value;
    TELEMETRY_SetUpdated(n);
}

// The lowest of the first count cells, and (for the hub) their sum; cells
// past the table are not kept.
void store_cell(unsigned index, uint16_t volt) {
    if (index >= MAX_CELLS) return;
    cells.volt[index] = volt;
    store(V_CELL1 + index, volt);
}
void set_cell_count(unsigned count) {
    cells.count = (uint8_t)std::min(count, MAX_CELLS);
}
void store_min_cell() {
    if (!cells.count) return;
    store(V_MINCELL, *std::min_element(cells.volt, cells.volt + cells.count));
}

// The low byte holds the cell index and the top four bits of a 12-bit value in 1/500 V, the high
// byte the rest: 0x0208 is cell 0 with 0x802 = 2050, stored as 410 (4.10 V). A hub report does not
// tell how many cells there are, so the highest index seen raises the count.
void hub_cell(uint16_t data) {
    unsigned index = (data >> 4) & 0x0F;
    store_cell(index, (uint16_t)((((data & 0x0F) << 8) | data >> 8) / 5));
    if (index + 1 > cells.count) set_cell_count(index + 1);
    int32_t sum = 0;
    for (unsigned i = 0; i < cells.count; i++) sum += cells.volt[i];
    store(V_ALLCELL, sum);
    store_min_cell();
}

// Current in deciamperes: integrated from the first report on.
void current(uint32_t dA) {
    store(V_AMPS, (int32_t)std::min<uint32_t>(dA, INT32_MAX));
    uint32_t now = CLOCK_getms();
    // The unsigned difference stays right when the millisecond clock wraps. The new current is
    // counted for the whole time since the previous report; the first report only sets the
    // starting time.
    if (discharge.started) discharge.dAms += (uint64_t)dA * (uint32_t)(now - discharge.last_ms);
    discharge.started = true;
    discharge.last_ms = now;
    // One mAh is 36000 deciampere milliseconds: 12.3 A for an hour is 123 * 3600000 / 36000 =
    // 12300. A 32-bit sum would overflow after about 119304 mAh.
    store(V_DIS, (int32_t)std::min<uint64_t>(discharge.dAms / 36000, INT32_MAX));
}

void relative_altitude(int32_t altitude) {
    // 0 means that no ground level is taken yet: the first non-zero altitude becomes the ground
    // and is shown as 0.
    if (Model.ground_level == 0) Model.ground_level = altitude;
    store(V_ALT, (int32_t)((int64_t)altitude - Model.ground_level));
}

// Degrees and minutes as DDDMM with the minutes' ten-thousandths: ms of arc.
int32_t coordinate(uint16_t whole, uint16_t fraction, bool negative) {
    // 4807 with fraction 3850 is 48 degrees 7.3850 minutes: 2887 * 60000 + 3850 * 6 = 173243100.
    int32_t ms = ((whole % 100) + (whole / 100) * 60) * 60000 + fraction * 6;
    return negative ? -ms : ms;
}

void gps_time(uint32_t seconds, uint32_t minute, uint32_t hour) {
    uint32_t day = kept.day_month & 0xFF, month = kept.day_month >> 8;
    Telemetry.time = (seconds & 0x3F) | (minute & 0x3F) << 6 | (hour & 0x1F) << 12 |
                     (day & 0x1F) << 17 | (month & 0x0F) << 22 | (uint32_t)kept.year << 26;
    TELEMETRY_SetUpdated(TELEM_GPS_TIME);
}

void baro_fraction(uint16_t data) {
    if (kept.last_id != 0x10) return;
    // A fraction below 10 does not tell its unit, so it counts as 0 until one of 10 or more has
    // been seen: 123 and 5 give 12300 before that and 12305 after. Below zero the fraction has to
    // be subtracted: -3 and 20 give -320.
    if (data >= 10) kept.baro_cm_seen = true;
    int32_t whole = (int16_t)kept.baro_alt;
    int32_t fraction = kept.baro_cm_seen ? data : 0;
    if (whole < 0) fraction = -fraction;
    relative_altitude(whole * 100 + fraction);
}

// Bits 0-3 are the index, bits 4-7 the count, then come two 12-bit cells in 1/500 V. Dividing by
// 1280 (256 * 5) or 0x500000 (2^20 * 5) shifts and scales in one step: 0x80C80230 is cells 0 and 1
// of 3, at 410 and 412. With an odd count the last report's second value lies past the count and
// is skipped.
void sport_cells(uint32_t data) {
    unsigned index = data & 0x0F, count = (data >> 4) & 0x0F;
    set_cell_count(count);
    store_cell(index, (uint16_t)((data & 0xFFFFF) / 1280));
    if (index + 1 < count) store_cell(index + 1, (uint16_t)(data / 0x500000));
    store_min_cell();
}

// Ten-thousandths of a minute, with the axis (bit 31: longitude) and the
// sign (bit 30) on top.
void sport_coordinate(uint32_t data) {
    uint32_t c = data & 0x3FFFFFFF;
    uint32_t d = (c / 600000) * 100 + (c / 10000) % 60;
    int32_t ms = (int32_t)(((d % 100) + (d / 100) * 60) * 60000 + (c % 10000) * 6);
    if (data & 0x40000000) ms = -ms;
    if (data & 0x80000000) {
        Telemetry.longitude = ms;
        TELEMETRY_SetUpdated(TELEM_GPS_LONG);
    } else {
        Telemetry.latitude = ms;
        TELEMETRY_SetUpdated(TELEM_GPS_LAT);
    }
}

void sport_date_time(uint32_t data) {
    // A non-zero low byte marks a date, which is only kept; the next time report publishes both
    // together.
    if (data & 0xFF) {
        kept.year = (uint16_t)(data >> 24);
        kept.day_month = (uint16_t)((data >> 8) & 0xFFFF);
        return;
    }
    gps_time((data >> 8) & 0x3F, (data >> 16) & 0x3F, data >> 24);
}

void sport_value(uint16_t id, uint32_t data, int32_t ad2gain) {
    uint32_t byte0 = data & 0xFF;
    switch (id) {
    case 0xF102: return store(V_VOLT3, (int32_t)(byte0 * 132 / 100));
    case 0xF103: return store(V_VOLT2, (int32_t)(byte0 * 132 * (uint32_t)ad2gain / 10000));
    case 0xF104: return store(V_VOLTA, (int32_t)(byte0 * 132 / 100));
    default: break;
    }
    // The low four bits of the id are ignored here, so 0x0100...0x010F are all altitudes. The ids
    // above must match in full.
    switch (id & 0xFFF0) {
    case 0x0100: return relative_altitude((int32_t)data);
    case 0x0110: return store(V_VSI, (int32_t)data);
    case 0x0200: return current(data);
    case 0x0210: return store(V_VOLTA, (int32_t)data);
    case 0x0300: return sport_cells(data);
    case 0x0400: return store(V_TEMP1, (int32_t)data);
    case 0x0410: return store(V_TEMP2, (int32_t)data);
    case 0x0500: return store(V_RPM, (int32_t)data);
    case 0x0600: return store(V_FUEL, (int32_t)data);
    case 0x0800: return sport_coordinate(data);
    case 0x0820:
        Telemetry.altitude = (int32_t)data * 10;
        return TELEMETRY_SetUpdated(TELEM_GPS_ALT);
    case 0x0830:
        Telemetry.velocity = (int32_t)((uint64_t)data * 5556 / 10800);
        return TELEMETRY_SetUpdated(TELEM_GPS_SPEED);
    case 0x0850: return sport_date_time(data);
    default: break;
    }
}

void sport_frame(int32_t ad2gain) {
    const uint8_t *b = sport.bytes;
    if (b[1] != 0x10) return;
    uint16_t id = (uint16_t)(b[2] | b[3] << 8);
    uint32_t data = (uint32_t)(b[4] | b[5] << 8 | b[6] << 16) | (uint32_t)b[7] << 24;
    if (id < 256)
        FRSKY_HubValue((uint8_t)id, (uint16_t)data);
    else
        sport_value(id, data, ad2gain);
}

} // namespace

void FRSKY_TelemetryStart() {
    kept = {};
    cells = {};
    discharge = {};
    FRSKY_HubRestart();
    FRSKY_SportRestart();
}

void FRSKY_TelemetryReset() {
    Model.ground_level = 0;
    // This also clears the start mark, so the time between the last report and the reset is not
    // added to the new count.
    discharge = {};
    Telemetry.value[V_MINCELL] = TELEMETRY_GetMaxValue(V_MINCELL);
}

void FRSKY_HubRestart() {
    hub = {};
}

void FRSKY_HubByte(uint8_t byte) {
    if (byte == 0x5E) {
        // 0x5E closes one frame and opens the next, so a value is delivered when the following
        // 0x5E arrives. A frame that is cut short or has a byte too many never stands at HUB_END
        // here and is dropped.
        if (hub.state == HUB_END) FRSKY_HubValue(hub.id, (uint16_t)(hub.low | hub.high << 8));
        hub = {HUB_ID, false, 0, 0, 0};
        return;
    }
    if (hub.state == HUB_IDLE) return;
    if (byte == 0x5D) {
        hub.escape = true;
        return;
    }
    // A data byte 0x5E travels as 0x5D 0x3E, and 0x3E ^ 0x60 restores it.
    if (hub.escape) byte ^= 0x60;
    hub.escape = false;
    switch (hub.state) {
    case HUB_ID:
        hub.id = byte;
        hub.state = byte < 0x40 ? HUB_LOW : HUB_IDLE;
        break;
    case HUB_LOW:
        hub.low = byte;
        hub.state = HUB_HIGH;
        break;
    case HUB_HIGH:
        hub.high = byte;
        hub.state = HUB_END;
        break;
    default: hub.state = HUB_IDLE; break;
    }
}

void FRSKY_HubValue(uint8_t id, uint16_t data) {
    switch (id) {
    case 0x01: kept.gps_alt = data; break;
    case 0x02: store(V_TEMP1, (int16_t)data); break;
    case 0x03: store(V_RPM, data); break;
    case 0x04: store(V_FUEL, data); break;
    case 0x05: store(V_TEMP2, (int16_t)data); break;
    case 0x06: hub_cell(data); break;
    case 0x09:
        Telemetry.altitude = ((int16_t)kept.gps_alt * 100 + data) * 10;
        TELEMETRY_SetUpdated(TELEM_GPS_ALT);
        break;
    case 0x10:
        kept.baro_alt = data;
        kept.last_id = id;
        break;
    case 0x11: kept.speed = data; break;
    case 0x12: kept.longitude = data; break;
    case 0x13: kept.latitude = data; break;
    case 0x15: kept.day_month = data; break;
    case 0x16: kept.year = data; break;
    case 0x17: kept.hour_minute = data; break;
    // The kept word has the hour in its low byte and the minute in its high byte; the seconds come
    // last and publish the time.
    case 0x18: gps_time(data, kept.hour_minute >> 8, kept.hour_minute & 0xFF); break;
    case 0x19:
        // Whole knots and hundredths to mm/s: 10 knots and 0 give 1000 * 5556 / 1080 = 5144.
        Telemetry.velocity = (int32_t)(((uint32_t)data + kept.speed * 100u) * 5556 / 1080);
        TELEMETRY_SetUpdated(TELEM_GPS_SPEED);
        break;
    case 0x1A: kept.lon_frac = data; break;
    case 0x1B: kept.lat_frac = data; break;
    case 0x21: baro_fraction(data); break;
    case 0x22:
        Telemetry.longitude = coordinate(kept.longitude, kept.lon_frac, data == 'W');
        TELEMETRY_SetUpdated(TELEM_GPS_LONG);
        break;
    case 0x23:
        Telemetry.latitude = coordinate(kept.latitude, kept.lat_frac, data == 'S');
        TELEMETRY_SetUpdated(TELEM_GPS_LAT);
        break;
    case 0x28: current(data); break;
    case 0x30: store(V_VSI, (int16_t)data); break;
    // Values below 2000 are tenths of a volt, others are hundredths with 2000 added: 100 and 3000
    // both store 1000.
    case 0x39: store(V_VOLT3, data < 2000 ? data * 10 : data - 2000); break;
    case 0x3A:
        kept.volt = data;
        kept.last_id = id;
        break;
    case 0x3B:
        if (kept.last_id == 0x3A)
            store(V_VOLTA, (int32_t)((kept.volt * 21000u + data * 2100u) / 110));
        break;
    default: break;
    }
}

void FRSKY_SportRestart() {
    sport = {};
}

void FRSKY_SportByte(uint8_t byte, int32_t ad2gain) {
    if (byte == 0x7E) {
        sport = {true, false, 0, {}};
        return;
    }
    if (!sport.active) return;
    if (byte == 0x7D) {
        sport.escape = true;
        return;
    }
    if (sport.escape) byte ^= 0x20;
    sport.escape = false;
    // The eighth byte clears active, so len cannot run past the array and later bytes are ignored
    // until the next 0x7E.
    sport.bytes[sport.len++] = byte;
    if (sport.len < SPORT_LEN) return;
    sport.active = false;
    sport_frame(ad2gain);
}
