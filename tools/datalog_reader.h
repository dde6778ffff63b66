#pragma once
// Reads a copy of the transmitter's flight log (datalog.bin) into CSV.
#include <cstddef>
#include <cstdint>
#include <string>

// The CSV of a whole log: a header row of item names and units, then one
// row per record of every run in file order, each row with its run number
// and its time logged: the record's number in its run times the run's
// rate, since the log holds no time stamp (a pause of the log switch does
// not show in it; a logged clock gives the time of day). Items a run did not select stay empty.
// Telemetry values are named and scaled as in layout (TELEM_DAVE,
// TELEM_DSM or TELEM_FRSKY), which the file does not record.
// A malformed log gives false and the reason in error; csv is then empty.
bool DLOGCSV_Convert(const uint8_t *log, size_t size, int layout, std::string &csv,
                     std::string &error);
