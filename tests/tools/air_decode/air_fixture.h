#pragma once
// Decoder tests: a model flown through the headless emulator, its air log
// decoded, and the channels the emulator reported to compare with.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "air_decode.h"
#include "support/files.h"

// Each decoded value is within the protocol's resolution of what the
// emulator's channels were.
inline void EXPECT_CHANNELS_NEAR(const std::vector<int32_t> &decoded,
                                 const std::vector<int32_t> &channels, int32_t resolution) {
    ASSERT_LE(decoded.size(), channels.size());
    for (size_t i = 0; i < decoded.size(); i++)
        EXPECT_NEAR(decoded[i], channels[i], resolution) << "channel " << i + 1;
}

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

    // The last frame of the run against its last `print channels`: count
    // values, the first compared of them (all when 0) within resolution,
    // and the sticks seen off centre so that the comparison means something.
    void expect_last_frame(const DecodeResult &r, size_t count, int32_t resolution,
                           size_t compared = 0) const {
        std::vector<std::string> frames = lines_of(r, "frame");
        ASSERT_FALSE(frames.empty());
        std::vector<int32_t> decoded = frame_values(frames.back()), channels = printed_channels();
        ASSERT_EQ(decoded.size(), count);
        decoded.resize(compared ? compared : count);
        EXPECT_CHANNELS_NEAR(decoded, channels, resolution);
        ASSERT_GE(channels.size(), 4u);
        EXPECT_NE(channels[0], 0);
        EXPECT_NE(channels[3], 0);
    }

    RunResult last;
};

// Both sticks moved off centre, then the channels printed.
inline const std::string MOVE_STICKS = "radio model\nwait 200\nhostkey r\nhostkey r\nhostkey "
                                       "e\nhostkey w\nhostkey d\nwait 200\nprint channels\n";
