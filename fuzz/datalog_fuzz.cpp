// One input read as a flight log: by the CSV reader in each telemetry layout,
// and by the firmware, which then logs into it. Besides surviving, the
// firmware's end of the log must lie inside the file, logging must never
// grow the file, and a log the reader accepts must still be accepted, with
// no fewer rows, after the firmware appended a run of its own.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"

#include "datalog_reader.h"
#include "mixer/mixer.h"
#include "mixer/model.h"
#include "services/datalog.h"
#include "services/telemetry.h"
#include "support/virtual_target.h"

namespace {

constexpr uint8_t SWITCH = 20;

bool convert(const uint8_t *data, size_t size, int layout, std::string &csv) {
    std::string error;
    bool ok = DLOGCSV_Convert(data, size, layout, csv, error);
    if (ok != error.empty() || ok == csv.empty()) abort(); // a table or a reason, never both
    return ok;
}

size_t rows(const std::string &csv) {
    size_t n = 0;
    for (char ch : csv) n += ch == '\n';
    return n;
}

std::string read_log() {
    std::string bytes;
    FILE *fh = fopen("datalog.bin", "rb");
    if (!fh) abort();
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof(buf), fh)) bytes.append(buf, n);
    fclose(fh);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string csv[3];
    bool readable = false;
    for (int layout : {TELEM_FRSKY, TELEM_DAVE, TELEM_DSM})
        readable = convert(data, size, layout, csv[layout]);

    fuzz::InScratch in_scratch;
    TEST_InstallVirtualTarget(0);
    MIXER_ClearModel();
    MIXER_GetInputs()[SWITCH] = 10000;
    Model.datalog.switch_src = SWITCH;
    Model.datalog.source_bits[0] = 0x11; // Timer1 and TelemV1
    fuzz::write_file("datalog.bin", data, size);
    DATALOG_Init();
    if (DATALOG_Remaining() > size) abort();
    for (int i = 0; i < 30; i++) {
        TEST_Advance(100);
        DATALOG_Update();
    }
    std::string after = read_log();
    if (after.size() != size) abort();

    // The firmware only appends whole blocks: a readable log stays readable
    // and keeps every record.
    std::string again;
    if (readable && (!convert((const uint8_t *)after.data(), after.size(), TELEM_DAVE, again) ||
                     rows(again) < rows(csv[TELEM_DAVE])))
        abort();
    return 0;
}
