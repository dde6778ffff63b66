// Turns a copy of the transmitter's flight log into CSV for plotting:
//
//   datalog_csv [--layout dave|dsm|frsky] LOG [CSV]
//
// The layout names the telemetry family the model's protocol reported
// (DAVE by default); the log itself does not record it. Without CSV the
// table goes to standard output. A malformed log is refused with the reason
// and exit code 1; nothing is written then.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datalog_reader.h"
#include "platform/files.h"
#include "services/telemetry.h"

namespace {

void usage(FILE *out) {
    fputs("usage: datalog_csv [--layout dave|dsm|frsky] LOG [CSV]\n"
          "  turns a copy of the transmitter's flight log into CSV (standard output\n"
          "  without CSV); --layout names the telemetry family (dave by default)\n",
          out);
}

int refused() {
    usage(stderr);
    return 2;
}

bool layout_named(const char *name, int *layout) {
    static constexpr struct {
        const char *name;
        int layout;
    } layouts[] = {{"dave", TELEM_DAVE}, {"dsm", TELEM_DSM}, {"frsky", TELEM_FRSKY}};
    for (const auto &l : layouts) {
        if (strcmp(name, l.name) != 0) continue;
        *layout = l.layout;
        return true;
    }
    return false;
}

// The CSV file is replaced whole, or left as it was.
bool write_csv(const char *path, const std::string &csv) {
    if (!path)
        return fwrite(csv.data(), 1, csv.size(), stdout) == csv.size() && fflush(stdout) == 0;
    ReplaceFile rf;
    FILE *out = FS_ReplaceBegin(&rf, path);
    if (out) fwrite(csv.data(), 1, csv.size(), out);
    return FS_ReplaceCommit(&rf);
}

} // namespace

int main(int argc, char **argv) {
    int layout = TELEM_DAVE;
    std::vector<const char *> files;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            usage(stdout);
            return 0;
        } else if (strcmp(argv[i], "--layout") == 0) {
            if (++i == argc) {
                fputs("datalog_csv: --layout needs a layout name\n", stderr);
                return refused();
            }
            if (!layout_named(argv[i], &layout)) {
                fprintf(stderr, "datalog_csv: unknown layout %s (dave, dsm or frsky)\n", argv[i]);
                return refused();
            }
        } else if (argv[i][0] == '-' && argv[i][1]) {
            fprintf(stderr, "datalog_csv: unknown option %s\n", argv[i]);
            return refused();
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty() || files.size() > 2) return refused();

    // Read through the stream, not its buffer: a failing read (a directory
    // named as the log) then sets the stream's state instead of throwing.
    std::ifstream in(files[0], std::ios::binary);
    std::vector<uint8_t> log;
    char chunk[4096];
    while (in.read(chunk, sizeof(chunk)) || in.gcount() > 0)
        log.insert(log.end(), chunk, chunk + in.gcount());
    if (!in.is_open() || in.bad()) {
        fprintf(stderr, "datalog_csv: cannot read %s: %s\n", files[0], strerror(errno));
        return 1;
    }
    std::string csv, error;
    if (!DLOGCSV_Convert(log.data(), log.size(), layout, csv, error)) {
        fprintf(stderr, "datalog_csv: %s: %s\n", files[0], error.c_str());
        return 1;
    }
    const char *path = files.size() == 2 ? files[1] : nullptr;
    if (!write_csv(path, csv)) {
        fprintf(stderr, "datalog_csv: cannot write %s\n", path ? path : "the output");
        return 1;
    }
    return 0;
}
