// Reads an air log (the headless driver's --air file, or its `print air`
// output) and prints what a receiver of the protocol recovers from it:
//
//   air_decode --protocol NAME [--channels N] [--id ID] [LOG|-]
//
// One line per packet of the protocol's chip: `frame US V1 … Vn`,
// `bind US FIELD=VALUE …` or `skip US REASON`. Malformed air lines are
// reported on standard error and make the exit code 1; bad arguments 2.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "air_decode.h"

namespace {

constexpr const char *USAGE =
    "usage: air_decode --protocol NAME [--channels N] [--id ID] [LOG|-]\n";

int usage_error(const std::string &what) {
    fprintf(stderr, "air_decode: %s\n%s", what.c_str(), USAGE);
    return 2;
}

bool parse_unsigned(const char *text, uint32_t *value) {
    const char *end = text + strlen(text);
    auto [stop, ec] = std::from_chars(text, end, *value);
    return *text && ec == std::errc() && stop == end;
}

std::string known_protocols() {
    std::string names;
    for (std::string_view name : AIR_DecoderNames()) {
        if (!names.empty()) names += ", ";
        names += name;
    }
    return names;
}

} // namespace

int main(int argc, char **argv) {
    const char *protocol = nullptr, *log = nullptr;
    DecodeOptions options;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        bool has_value = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            printf("%sprotocols: %s\n", USAGE, known_protocols().c_str());
            return 0;
        } else if (arg == "--protocol" && has_value) {
            protocol = argv[++i];
        } else if (arg == "--channels" && has_value) {
            if (!parse_unsigned(argv[++i], &options.channels) || options.channels < 1 ||
                options.channels > 16)
                return usage_error("--channels takes a number from 1 to 16");
        } else if (arg == "--id" && has_value) {
            if (!parse_unsigned(argv[++i], &options.id))
                return usage_error("--id takes a whole number");
            options.has_id = true;
        } else if (arg.rfind("--", 0) == 0) {
            return usage_error("unknown or incomplete option " + arg);
        } else if (!log) {
            log = argv[i];
        } else {
            return usage_error("more than one log given");
        }
    }
    if (!protocol) return usage_error("--protocol is required");
    const AirDecoder *decoder = AIR_FindDecoder(protocol);
    if (!decoder)
        return usage_error(std::string("no decoder for ") + protocol +
                           " (decoders: " + known_protocols() + ")");

    std::ifstream file;
    bool from_stdin = !log || strcmp(log, "-") == 0;
    if (!from_stdin) {
        file.open(log);
        if (!file) {
            fprintf(stderr, "air_decode: cannot read %s: %s\n", log, strerror(errno));
            return 1;
        }
    }
    DecodeResult result = AIR_DecodeLog(*decoder, from_stdin ? std::cin : file, options);
    int read_error = errno; // before the printing below can change it
    for (const std::string &line : result.lines) printf("%s\n", line.c_str());
    for (const std::string &error : result.errors)
        fprintf(stderr, "air_decode: %s: %s\n", from_stdin ? "-" : log, error.c_str());
    bool read_failed = from_stdin ? std::cin.bad() : file.bad();
    if (read_failed)
        fprintf(stderr, "air_decode: cannot read %s: %s\n", from_stdin ? "-" : log,
                strerror(read_error));
    return result.errors.empty() && !read_failed ? 0 : 1;
}
