/*
 * Converts a flight log held in memory into CSV by walking the same bytes twice. The first walk
 * refuses malformed blocks and collects one Run per header; the second writes the rows, pairing
 * records with runs by counting the headers it meets in the same order. Between the walks, the
 * union of all the runs' selections fixes the columns, so rows of different runs line up. Names,
 * units and decimals come from global telemetry and language settings, which must be in place
 * before the first cell is made.
 */
#include "datalog_reader.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "config/language.h"
#include "services/datalog.h"
#include "services/rtc.h"
#include "services/telemetry.h"

namespace {

constexpr unsigned LAST_BYTE_ITEMS = DLOG_NUM_ITEMS % 8; // bits used in the last selection byte

struct Run {
    uint32_t header_pos;
    uint8_t rate;
    uint8_t selection[DLOG_SELECTION_BYTES];
};

struct Memory {
    const uint8_t *data;
    size_t size;
};

// A short count tells the walk where the log ends: with 10 bytes, asking for 8 at position 6 gives
// 4, and asking at 10 gives 0. Testing pos first keeps the subtraction from wrapping.
size_t read_memory(void *ctx, uint32_t pos, uint8_t *buf, size_t len) {
    const Memory &m = *static_cast<const Memory *>(ctx);
    if (pos >= m.size) return 0;
    size_t n = std::min(len, m.size - pos);
    memcpy(buf, m.data + pos, n);
    return n;
}

// Bits count from the lowest: item 10 is bit 2 of byte 1.
bool selected(const uint8_t *selection, unsigned item) {
    return selection[item / 8] & (1u << (item % 8));
}

std::string at(uint32_t pos) {
    return "byte " + std::to_string(pos);
}

// Checks each block as the walk meets it and keeps the runs.
struct Checker {
    std::vector<Run> runs;
    std::string error;
};

// Returning false stops the walk, so error is set exactly when the walk ends as Stopped.
bool check_block(void *ctx, uint32_t pos, const uint8_t *bytes, unsigned) {
    Checker &c = *static_cast<Checker *>(ctx);
    if (bytes[0] == DLOG_RECORD_MARK) {
        if (c.runs.empty()) c.error = "a record before any header at " + at(pos);
        return c.error.empty();
    }
    if (bytes[0] != DLOG_HEADER_MARK || bytes[1] != DLOG_HEADER_VERSION) {
        char kind[48];
        snprintf(kind, sizeof(kind), "an unknown block (%02x %02x) at ", bytes[0], bytes[1]);
        c.error = kind + at(pos);
    } else if (bytes[DLOG_HEADER_RATE] >= DLOG_NUM_RATES) {
        c.error =
            "a header with rate " + std::to_string(bytes[DLOG_HEADER_RATE]) + " at " + at(pos);
    } else if (bytes[DLOG_HEADER_SELECTION + DLOG_SELECTION_BYTES - 1] >> LAST_BYTE_ITEMS) {
        // If the last byte holds 3 items, 0x07 passes and 0x08 is refused, since a bit remains
        // after the shift.
        c.error = "a header selecting items past the last one at " + at(pos);
    } else {
        Run run{pos, bytes[DLOG_HEADER_RATE], {}};
        memcpy(run.selection, bytes + DLOG_HEADER_SELECTION, DLOG_SELECTION_BYTES);
        c.runs.push_back(run);
    }
    return c.error.empty();
}

// Number text with a decimal point: 1234 with two decimals is 12.34.
std::string fixed(int64_t value, unsigned decimals) {
    // Negating as unsigned is defined even for the lowest int64_t. The sign is printed separately
    // because -5 with two decimals has a whole part of 0 and must still give -0.05.
    uint64_t magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
    uint64_t scale = 1;
    for (unsigned i = 0; i < decimals; i++) scale *= 10;
    char buf[40];
    if (decimals)
        snprintf(buf, sizeof(buf), "%s%" PRIu64 ".%0*" PRIu64, value < 0 ? "-" : "",
                 magnitude / scale, (int)decimals, magnitude % scale);
    else
        snprintf(buf, sizeof(buf), "%s%" PRIu64, value < 0 ? "-" : "", magnitude);
    return buf;
}

std::string date_time(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                      unsigned second) {
    char buf[40];
    snprintf(buf, sizeof(buf), "%04u-%02u-%02u %02u:%02u:%02u", year, month, day, hour, minute,
             second);
    return buf;
}

// Little-endian: FE FF is -2 signed and 65534 unsigned. A signed size must stay below 8, or the
// extending shift would be as wide as the type.
int64_t le(const uint8_t *bytes, unsigned size, bool is_signed) {
    uint64_t v = 0;
    for (unsigned i = 0; i < size; i++) v |= (uint64_t)bytes[i] << (8 * i);
    unsigned bits = 8 * size;
    if (is_signed && (v >> (bits - 1)) & 1) v |= ~0ull << bits;
    return (int64_t)v;
}

unsigned telemetry_number(unsigned item) {
    return item - DLOG_TELEM1 + 1;
}

std::string column(const std::string &name, const char *unit) {
    std::string text = name;
    if (*unit) text += std::string(" (") + unit + ")";
    // Blanking commas and quotes lets the cells go unquoted without splitting a column.
    for (char &ch : text)
        if (ch == ',' || ch == '"') ch = ' ';
    return text;
}

// The header cells of an item: GPS positions have two.
std::string item_columns(unsigned item) {
    char name[48];
    DATALOG_Source(name, sizeof(name), item);
    // These range tests rely on the order of the item numbers, as do those in item_cells.
    if (item < DLOG_TELEM1) return column(name, "s");
    if (item < DLOG_INPUT1) return column(name, TELEMETRY_GetUnit(telemetry_number(item)));
    if (item < DLOG_GPS_LOC) return column(name, "%");
    switch (item) {
    case DLOG_GPS_LOC: return column("GPS Latitude", "deg") + "," + column("GPS Longitude", "deg");
    case DLOG_GPS_ALT: return column(name, "m");
    case DLOG_GPS_SPEED: return column(name, "km/h");
    default: return column(name, "");
    }
}

// Must give as many cells as item_columns gives headings, so a position yields two here as well.
std::string item_cells(unsigned item, const uint8_t *bytes) {
    if (item < DLOG_TELEM1) return fixed(le(bytes, 2, true), 0);
    if (item < DLOG_INPUT1) {
        unsigned n = telemetry_number(item);
        // The sign follows the value's minimum: without a negative one, 0x9C40 stays 40000 instead
        // of becoming -25536.
        return fixed(le(bytes, 2, TELEMETRY_GetMinValue(n) < 0), TELEMETRY_GetDecimals(n));
    }
    if (item < DLOG_GPS_LOC) return fixed(le(bytes, 1, true), 0);
    int64_t v = le(bytes, 4, item != DLOG_GPS_TIME && item != DLOG_RTC);
    switch (item) {
    // A degree is 3600000 ms of arc, so v * 100 / 36 counts ten-millionths: 162000000 becomes
    // 450000000, printed as 45.0000000. The product needs 64 bits.
    case DLOG_GPS_LOC:
        // Milliseconds of arc as degrees, to the millisecond.
        return fixed(v * 100 / 36, 7) + "," + fixed(le(bytes + 4, 4, true) * 100 / 36, 7);
    case DLOG_GPS_ALT: return fixed(v, 3);
    // Millimetres per second become metres per hour, so three decimals give km/h: 10000 prints as
    // 36.000.
    case DLOG_GPS_SPEED: return fixed(v * 3600 / 1000, 3);
    case DLOG_GPS_TIME: {
        // Packed from the top: 6 bits of year since 2000, 4 of month, 5 of day, 5 of hour, 6 of
        // minute and 6 of second.
        uint32_t t = (uint32_t)v;
        return date_time(2000 + (t >> 26), t >> 22 & 0x0F, t >> 17 & 0x1F, t >> 12 & 0x1F,
                         t >> 6 & 0x3F, t & 0x3F);
    }
    default: {
        uint32_t rtc = (uint32_t)v;
        return date_time(_RTC_GetYear(rtc), _RTC_GetMonth(rtc), _RTC_GetDay(rtc), _RTC_GetHour(rtc),
                         _RTC_GetMinute(rtc), _RTC_GetSecond(rtc));
    }
    }
}

struct Writer {
    const std::vector<Run> &runs;
    const std::vector<unsigned> &columns; // items selected by any run
    std::string &csv;
    size_t run = 0; // 1 + the run of the records that follow
    uint32_t record = 0;
};

bool write_row(void *ctx, uint32_t, const uint8_t *bytes, unsigned) {
    Writer &w = *static_cast<Writer *>(ctx);
    if (bytes[0] != DLOG_RECORD_MARK) {
        w.run++;
        w.record = 0;
        return true;
    }
    // The index cannot wrap, as check_block has refused any record before the first header.
    const Run &run = w.runs[w.run - 1];
    // The first record is at 0. The division drops fractions, so a 500 ms interval prints 0, 0, 1,
    // 1.
    uint64_t ms = (uint64_t)w.record++ * DATALOG_RateInterval(run.rate);
    w.csv += std::to_string(w.run) + "," + std::to_string(ms / 1000);
    const uint8_t *data = bytes + 1;
    // A record holds only its run's items, packed in ascending order like the columns. An
    // unselected column adds empty cells, two for a position, and must leave data where it is.
    for (unsigned item : w.columns) {
        w.csv += ",";
        bool in_run = selected(run.selection, item);
        if (in_run)
            w.csv += item_cells(item, data);
        else if (item == DLOG_GPS_LOC)
            w.csv += ",";
        if (in_run) data += DATALOG_ItemSize(item);
    }
    w.csv += "\n";
    return true;
}

} // namespace

bool DLOGCSV_Convert(const uint8_t *log, size_t size, int layout, std::string &csv,
                     std::string &error) {
    csv.clear();
    Memory memory{log, size};
    Checker checker;
    DatalogWalk walk = DATALOG_Walk({read_memory, &memory, check_block, &checker});
    if (walk.how == DatalogEnd::Stopped) {
        error = "not a flight log: " + checker.error;
        return false;
    }
    if (walk.how == DatalogEnd::Truncated) {
        error = "cut off: the block at " + at(walk.end) + " runs past the end of the file";
        return false;
    }

    // Set only after the refusals above, so no early return leaves the language off.
    CONFIG_EnableLanguage(0);
    TELEMETRY_SetType(layout);
    std::vector<unsigned> columns;
    for (unsigned item = 0; item < DLOG_NUM_ITEMS; item++)
        for (const Run &run : checker.runs)
            if (selected(run.selection, item)) {
                // Going item by item keeps the columns ascending, as write_row needs, and the
                // break adds an item once however many runs select it.
                columns.push_back(item);
                break;
            }
    csv = "run,time logged (s)";
    for (unsigned item : columns) csv += "," + item_columns(item);
    csv += "\n";
    Writer writer{checker.runs, columns, csv};
    DATALOG_Walk({read_memory, &memory, write_row, &writer});
    CONFIG_EnableLanguage(1);
    return true;
}
