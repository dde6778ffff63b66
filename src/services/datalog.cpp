/*
 * Samples the selected values of the model into a file of fixed length as a chain of headers and
 * records. DATALOG_Init opens the file and walks its blocks to find where the next one goes;
 * DATALOG_Update then checks the switch, the room left and the interval, and hands over to
 * write_log, which builds a block in memory and lets write_block store it. The file handle, the
 * write position and the pending-header flag are shared by these steps, so DATALOG_Init has to
 * come first. The remaining functions serve sizes, names and rates.
 */
#include "services/datalog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "config/language.h"
#include "controls/inputs.h"
#include "mixer/mixer.h"
#include "mixer/model.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/printf.h"
#include "services/rtc.h"
#include "services/telemetry.h"
#include "services/timer.h"

static_assert(DLOG_SELECTION_BYTES == NUM_DATALOG_BYTES);

namespace {

constexpr const char *LOG_FILE = "datalog.bin";
constexpr const char *rate_names[DLOG_NUM_RATES] = {_tr_noop("1 sec"), _tr_noop("5 sec"),
                                                    _tr_noop("10 sec"), _tr_noop("30 sec"),
                                                    _tr_noop("60 sec")};
constexpr uint32_t rate_ms[DLOG_NUM_RATES] = {1000, 5000, 10000, 30000, 60000};
constexpr const char *fixed_names[] = {_tr_noop("GPS Coords"), _tr_noop("GPS Alt."),
                                       _tr_noop("GPS Speed"), _tr_noop("GPS Time"),
                                       _tr_noop("RTC Time")};
static_assert(DLOG_GPS_LOC + std::size(fixed_names) == DLOG_NUM_ITEMS);
constexpr uint32_t STATE_CHANGE_DELAY_MS = 4000;
constexpr uint32_t MAX_LOG_SIZE = 0x7FFFFFFF;

FILE *fh;
uint32_t dlog_size; // the capacity: the file's length when it was opened
uint32_t dlog_pos;  // where the next block goes
uint32_t next_update;
bool need_header_update;
// The selection of the last header written: its records follow it even if
// the model's selection changes without a new header.
uint8_t logged_bits[DLOG_SELECTION_BYTES];
bool off_reported; // why the log is off has been said once

bool selected(const uint8_t *selection, unsigned item) {
    return selection[item / 8] & (1u << (item % 8));
}

const uint8_t *next_selection() {
    return need_header_update ? Model.datalog.source_bits : logged_bits;
}

// A window of the file for the search of the end of the log, so that a
// log of small records takes few reads.
struct FileWindow {
    uint32_t start, len;
    uint8_t bytes[4096];
};
FileWindow window;

// Serves DATALOG_Walk from the window and reloads it at pos when the range is not fully inside.
// After a reload near the end of the file fewer than len bytes may remain; the short count tells
// the walk that the block is cut off.
size_t read_file(void *, uint32_t pos, uint8_t *buf, size_t len) {
    if (pos < window.start || pos + len > window.start + window.len) {
        window.start = pos;
        window.len = 0;
        if (fseek(fh, (long)pos, SEEK_SET) != 0) return 0;
        window.len = (uint32_t)fread(window.bytes, 1, sizeof(window.bytes), fh);
    }
    size_t available = window.start + window.len - pos;
    size_t n = std::min(len, available);
    memcpy(buf, window.bytes + (pos - window.start), n);
    return n;
}

// An incomplete last block is left out, so the next write starts over it. The minimum keeps
// dlog_size - dlog_pos from going below zero.
uint32_t find_fpos() {
    window = {};
    return std::min(DATALOG_Walk({read_file, nullptr, nullptr, nullptr}).end, dlog_size);
}

// Moves the caller's pointer past what it wrote. Negative values keep their two's complement
// bytes: -2 in 2 bytes becomes FE FF.
void put_le(uint8_t *&out, uint32_t value, unsigned bytes) {
    for (unsigned i = 0; i < bytes; i++) *out++ = (uint8_t)(value >> (8 * i));
}

// The byte counts here must agree with DATALOG_ItemSize, from which the room check and
// DATALOG_Walk take the record length.
void put_item(uint8_t *&out, unsigned item) {
    if (item < DLOG_TELEM1) {
        // Only the low 16 bits are kept: a quotient of 65536 is stored as 0.
        put_le(out, (uint32_t)(TIMER_GetValue(item - DLOG_TIMER1) / 1000), 2);
    } else if (item < DLOG_INPUT1) {
        put_le(out, (uint32_t)TELEMETRY_GetValue(item - DLOG_TELEM1 + 1), 2);
    } else if (item < DLOG_GPS_LOC) {
        int32_t percent =
            MIXER_GetSourceVal(item - DLOG_INPUT1 + 1, APPLY_SAFETY | APPLY_SCALAR) / 100;
        // Clamped to what a signed byte holds, so 150 is stored as 127 instead of wrapping to
        // -106.
        put_le(out, (uint32_t)std::clamp(percent, -128, 127), 1);
    } else if (item == DLOG_GPS_LOC) {
        put_le(out, (uint32_t)Telemetry.latitude, 4);
        put_le(out, (uint32_t)Telemetry.longitude, 4);
    } else {
        uint32_t value = item == DLOG_GPS_ALT     ? (uint32_t)Telemetry.altitude
                         : item == DLOG_GPS_SPEED ? (uint32_t)Telemetry.velocity
                         : item == DLOG_GPS_TIME  ? Telemetry.time
                                                  : RTC_GetValue();
        put_le(out, value, 4);
    }
}

void report_off(const char *why) {
    if (!off_reported) fprintf(stderr, "%s %s: the flight log is off\n", why, LOG_FILE);
    off_reported = true;
}

// Closing the file makes this final until the next DATALOG_Init: DATALOG_Update finds no handle
// and the message is not repeated.
void logging_failed(const char *why) {
    report_off(why);
    if (fh) fclose(fh);
    fh = nullptr;
}

// A block becomes part of the log only when its first byte is written,
// after the rest and a 0 behind it that ends the log there: a run cut off
// mid-write leaves the log as it was before the block.
bool write_block(uint8_t *block, unsigned len) {
    // A block that ends exactly at the capacity gets no end mark, as that byte would make the file
    // longer; the walk then stops at the end of the file.
    bool room_for_end = dlog_pos + len < dlog_size;
    unsigned body = len - 1 + (room_for_end ? 1 : 0);
    block[len] = DLOG_END_MARK;
    bool ok = fseek(fh, (long)dlog_pos + 1, SEEK_SET) == 0 &&
              fwrite(block + 1, 1, body, fh) == body && fseek(fh, (long)dlog_pos, SEEK_SET) == 0 &&
              fwrite(block, 1, 1, fh) == 1;
    if (ok) dlog_pos += len;
    return ok;
}

void write_log() {
    // Header, record mark, the largest record and a spare byte for the end mark that write_block
    // adds: 20 + 1 + 213 + 1 = 235.
    uint8_t block[DLOG_HEADER_SIZE + 1 + DLOG_MAX_DATA + 1];
    uint8_t *out = block;
    if (need_header_update) {
        need_header_update = false;
        memcpy(logged_bits, Model.datalog.source_bits, sizeof(logged_bits));
        *out++ = DLOG_HEADER_MARK;
        *out++ = DLOG_HEADER_VERSION;
        *out++ = Model.datalog.rate;
        out = std::copy(std::begin(logged_bits), std::end(logged_bits), out);
    }
    next_update = CLOCK_getms() + DATALOG_RateInterval(Model.datalog.rate);
    *out++ = DLOG_RECORD_MARK;
    for (unsigned item = 0; item < DLOG_NUM_ITEMS; item++)
        if (selected(logged_bits, item)) put_item(out, item);
    if (!write_block(block, (unsigned)(out - block))) logging_failed("cannot write");
}

} // namespace

// Reads the first byte to learn the block's kind, then the whole block from the same position. A
// header sets the length of the records after it: with one timer and the GPS position selected
// that is 1 + 2 + 8 = 11 bytes. Before any header a record counts as its mark alone. A first byte
// other than 0 and 0xFF is taken as a header.
DatalogWalk DATALOG_Walk(const DatalogWalker &walker) {
    uint8_t block[std::max(DLOG_HEADER_SIZE, 1 + DLOG_MAX_DATA)];
    unsigned record_len = 1;
    uint32_t pos = 0;
    for (;;) {
        if (walker.read(walker.read_ctx, pos, block, 1) == 0) return {pos, DatalogEnd::File};
        if (block[0] == DLOG_END_MARK) return {pos, DatalogEnd::Mark};
        unsigned len = block[0] == DLOG_RECORD_MARK ? record_len : DLOG_HEADER_SIZE;
        if (walker.read(walker.read_ctx, pos, block, len) < len)
            return {pos, DatalogEnd::Truncated};
        if (block[0] != DLOG_RECORD_MARK)
            record_len = 1u + DATALOG_GetSize(block + DLOG_HEADER_SELECTION);
        if (walker.block && !walker.block(walker.block_ctx, pos, block, len))
            return {pos, DatalogEnd::Stopped};
        if (pos > MAX_LOG_SIZE - len) return {pos, DatalogEnd::Truncated};
        pos += len;
    }
}

void DATALOG_Init() {
    if (fh) fclose(fh);
    fh = nullptr;
    dlog_size = dlog_pos = 0;
    next_update = 0;
    need_header_update = true;
    memset(logged_bits, 0, sizeof(logged_bits));
    off_reported = false;
    fh = FS_Open(LOG_FILE, "r+b");
    if (!fh) {
        if (errno != ENOENT) report_off("cannot open");
        return;
    }
    // Without buffering the writes leave in the order write_block issues them, with the first byte
    // last.
    setvbuf(fh, nullptr, _IONBF, 0);
    long size = fseek(fh, 0, SEEK_END) == 0 ? ftell(fh) : -1;
    if (size < 0) {
        logging_failed("cannot read");
        return;
    }
    dlog_size = (uint32_t)std::min<long>(size, MAX_LOG_SIZE);
    dlog_pos = find_fpos();
    next_update = CLOCK_getms();
}

void DATALOG_Update() {
    if (!MIXER_SourceAsBoolean(Model.datalog.switch_src)) return;
    if (!fh) {
        report_off("no");
        return;
    }
    // With 10 data bytes selected a record needs 11 bytes, and 31 together with a header. A full
    // log just stops growing.
    uint32_t needed =
        1u + DATALOG_GetSize(next_selection()) + (need_header_update ? DLOG_HEADER_SIZE : 0);
    if (needed > dlog_size - dlog_pos) return;
    if (!CLOCK_Reached(CLOCK_getms(), next_update)) return;
    write_log();
}

// Each call starts the delay again, so a series of quick changes ends in one header.
void DATALOG_UpdateState() {
    next_update = CLOCK_getms() + STATE_CHANGE_DELAY_MS;
    need_header_update = true;
}

void DATALOG_Reset() {
    if (!fh) return;
    fempty(fh);
    dlog_pos = 0;
    DATALOG_UpdateState();
}

uint32_t DATALOG_Remaining() {
    return fh ? dlog_size - dlog_pos : 0;
}

unsigned DATALOG_ItemSize(unsigned item) {
    if (item < DLOG_INPUT1) return 2;
    if (item < DLOG_GPS_LOC) return 1;
    if (item == DLOG_GPS_LOC) return 8;
    return item < DLOG_NUM_ITEMS ? 4 : 0;
}

uint16_t DATALOG_GetSize(const uint8_t *selection) {
    unsigned size = 0;
    for (unsigned item = 0; item < DLOG_NUM_ITEMS; item++)
        if (selected(selection, item)) size += DATALOG_ItemSize(item);
    return (uint16_t)size;
}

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

uint32_t DATALOG_RateInterval(unsigned rate) {
    return rate_ms[std::min(rate, DLOG_NUM_RATES - 1)];
}

// Item 130 is bit 2 of byte 16. The records follow the change only after a new header.
void DATALOG_ApplyMask(unsigned item, int on) {
    if (item >= DLOG_NUM_ITEMS) return;
    uint8_t &byte = Model.datalog.source_bits[item / 8];
    uint8_t bit = (uint8_t)(1u << (item % 8));
    byte = (uint8_t)(on ? byte | bit : byte & ~bit);
}
