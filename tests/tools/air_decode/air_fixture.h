#pragma once
// Decoder tests: a model flown through the headless emulator, its air log
// decoded, and the channels the emulator reported to compare with.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "air_decode.h"
#include "support/files.h"

class AirDecodeTest : public ::testing::Test {
protected:
    TempDir dir;

    // A model whose first CHANNELS outputs follow AIL, ELE, THR, RUD, then
    // the knobs AUX2…, each through one plain mixer, on the protocol given
    // by the [radio] lines.
    void model(const std::string &radio, unsigned channels) {
        static const char *const sources[] = {"AIL",  "ELE",  "THR",  "RUD",
                                              "AUX2", "AUX3", "AUX4", "AUX5"};
        std::string text = "name=Air\n[radio]\n" + radio + "\n";
        for (unsigned ch = 1; ch <= channels && ch <= 8; ch++)
            text += "[channel" + std::to_string(ch) +
                    "]\ntemplate=simple\n[mixer]\nsrc=" + sources[ch - 1] + "\ndest=Ch" +
                    std::to_string(ch) + "\n";
        dir.write("filesystem/zuve12/models/model1.ini", text);
    }
    // Runs the script with the air log on, each protocol delay counted in
    // microseconds as on the air; the log's text.
    std::string fly(const std::string &script, const std::string &options = "") {
        last = TEST_RunHeadless(dir.path(), script, "--radio-rate real --air air.log " + options);
        EXPECT_EQ(last.exit_code, 0) << last.err;
        return TEST_ReadFile(dir.file("air.log"));
    }
    // The values of the last `print channels` of the run.
    std::vector<int32_t> printed_channels() const {
        std::vector<int32_t> values;
        std::istringstream in(last.out);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("channels:", 0) != 0) continue;
            values.clear();
            std::istringstream words(line.substr(9));
            int32_t v;
            while (words >> v) values.push_back(v);
        }
        return values;
    }
    static DecodeResult decode(const std::string &protocol, const std::string &log,
                               const DecodeOptions &options = {}) {
        const AirDecoder *decoder = AIR_FindDecoder(protocol);
        EXPECT_NE(decoder, nullptr) << protocol;
        std::istringstream in(log);
        return decoder ? AIR_DecodeLog(*decoder, in, options) : DecodeResult{};
    }
    // The lines of the result that start with the word.
    static std::vector<std::string> lines_of(const DecodeResult &r, const std::string &word) {
        std::vector<std::string> found;
        for (const std::string &line : r.lines)
            if (line.rfind(word + " ", 0) == 0) found.push_back(line);
        return found;
    }
    // The values of a frame line.
    static std::vector<int32_t> frame_values(const std::string &frame) {
        std::istringstream in(frame);
        std::string word;
        uint64_t us;
        in >> word >> us;
        std::vector<int32_t> values;
        int32_t v;
        while (in >> v) values.push_back(v);
        return values;
    }

    RunResult last;
};

// Each decoded value is within the protocol's resolution of what the
// emulator's channels were.
inline void EXPECT_CHANNELS_NEAR(const std::vector<int32_t> &decoded,
                                 const std::vector<int32_t> &channels, int32_t resolution) {
    ASSERT_LE(decoded.size(), channels.size());
    for (size_t i = 0; i < decoded.size(); i++)
        EXPECT_NEAR(decoded[i], channels[i], resolution) << "channel " << i + 1;
}
