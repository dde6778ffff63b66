#pragma once
// The flight log: while the model's switch is on, a selection of values is
// sampled at the model's rate into datalog.bin, a file whose length, set
// when it was made, is the log's capacity.
//
// The file is a sequence of blocks from offset 0; a block whose first byte
// is 0 ends the log. A header (20 bytes: 3, 12, the rate index, the 17
// selection bytes) describes the records after it; a record is 0xFF and the
// selected items in ascending order, each little-endian in the size
// DATALOG_ItemSize gives.
#include <cstddef>
#include <cstdint>

// Loggable items, numbered as the model's selection bits.
constexpr unsigned DLOG_TIMER1 = 0, DLOG_TELEM1 = 4, DLOG_INPUT1 = 62, DLOG_GPS_LOC = 127,
                   DLOG_GPS_ALT = 128, DLOG_GPS_SPEED = 129, DLOG_GPS_TIME = 130, DLOG_RTC = 131;
constexpr unsigned DLOG_NUM_ITEMS = DLOG_RTC + 1;
constexpr unsigned DLOG_NUM_RATES = 5;
constexpr unsigned DLOG_SELECTION_BYTES = 17;

constexpr unsigned DLOG_HEADER_SIZE = 20;
constexpr unsigned DLOG_HEADER_RATE = 2, DLOG_HEADER_SELECTION = 3; // offsets in a header
constexpr uint8_t DLOG_END_MARK = 0, DLOG_HEADER_MARK = 3, DLOG_HEADER_VERSION = 12,
                  DLOG_RECORD_MARK = 0xFF;
constexpr unsigned DLOG_MAX_DATA = 213; // a record's data with every item selected

void DATALOG_Init();   // starts over: opens the log (logging is off without the file)
void DATALOG_Update(); // every 100 ms
// The selection or the enable source changed, or another model was loaded:
// a new header and the next record 4 s later.
void DATALOG_UpdateState();
void DATALOG_Reset();         // empties the log, keeping its capacity
uint32_t DATALOG_Remaining(); // bytes left; 0 without a log file
// Data bytes of one record for a selection (DLOG_SELECTION_BYTES bytes).
uint16_t DATALOG_GetSize(const uint8_t *selection);
unsigned DATALOG_ItemSize(unsigned item); // 0 past the last item
// The name of an item; empty for numbers past the last item.
char *DATALOG_Source(char *buf, size_t len, unsigned item);
// "1 sec" ... "60 sec"; empty for indices past the last rate.
const char *DATALOG_RateString(unsigned rate);
// The interval of a rate in ms; indices past the last rate count as the last.
uint32_t DATALOG_RateInterval(unsigned rate);
// Sets (on) or clears an item's selection bit in the model.
void DATALOG_ApplyMask(unsigned item, int on);

// Walking the blocks of a log, the same for the firmware's search for the
// end and for readers of copied logs.
struct DatalogWalker {
    // Reads at most len bytes at pos; returns how many there were.
    size_t (*read)(void *ctx, uint32_t pos, uint8_t *buf, size_t len);
    void *read_ctx;
    // Each whole block in order (null: none wanted); false stops the walk.
    bool (*block)(void *ctx, uint32_t pos, const uint8_t *bytes, unsigned len);
    void *block_ctx;
};
enum class DatalogEnd {
    Mark,      // a block starting with 0: the end of the log
    File,      // the file ended after a whole block
    Truncated, // the file ended inside the block at end
    Stopped,   // the block callback stopped at the block at end
};
struct DatalogWalk {
    uint32_t end; // where the log ends: the next block would go here
    DatalogEnd how;
};
DatalogWalk DATALOG_Walk(const DatalogWalker &walker);
