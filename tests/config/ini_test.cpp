#include "config/ini.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"

namespace {

// Records each call as "section|key|value". The key "stop" answers -1,
// "reject" answers 0, every other key is accepted.
int record(void *user, const char *section, const char *key, const char *value) {
    auto *calls = static_cast<std::vector<std::string> *>(user);
    calls->push_back(std::string(section) + "|" + key + "|" + value);
    if (std::string(key) == "stop") return -1;
    if (std::string(key) == "reject") return 0;
    return 1;
}

struct ReaderCase {
    const char *name;
    std::string text;
    int result;
    std::vector<std::string> calls;
};

const std::string x197(197, 'x'), y49(49, 'y'), s60(60, 's');

void PrintTo(const ReaderCase &c, std::ostream *os) {
    *os << c.name;
}

const ReaderCase reader_cases[] = {
    {"equals", "a=1\nb = 2\n", 0, {"|a|1", "|b|2"}},
    {"colon_when_no_equals", "c : 3\n", 0, {"|c|3"}},
    {"equals_before_colon", "d = x:y\ne:f = g\n", 0, {"|d|x:y", "|e:f|g"}},
    {"empty_key_and_value", "=\nk=\n", 0, {"||", "|k|"}},
    {"trims_white_space", "  key \t=\t value  \r\n\v\f k2=v2\f\n", 0, {"|key|value", "|k2|v2"}},
    {"comment_lines", "; one\n# two\n   ; three\n\n\t\nk=v\n", 0, {"|k|v"}},
    {"inline_comment_after_space", "k = v ; note\nm = w\t;note\n", 0, {"|k|v", "|m|w"}},
    {"semicolon_without_space_stays", "k = v;x\nm = a ;b;c\n", 0, {"|k|v;x", "|m|a"}},
    {"hash_inside_value_stays", "k = v # not a comment\n", 0, {"|k|v # not a comment"}},
    {"comment_hides_separator", "k ; c = v\n", 1, {}},
    {"sections", "top=1\n[one]\na=1\n[ two ]\nb=2\n", 0, {"|top|1", "one|a|1", " two |b|2"}},
    {"semicolon_inside_section_name", "[a;b]\nk=v\n", 0, {"a;b|k|v"}},
    {"unclosed_section_keeps_section", "[one]\n[two\nk=v\n", 2, {"one|k|v"}},
    {"comment_before_bracket", "[two ; x]\nk=v\n", 1, {"|k|v"}},
    {"long_section_name_cut_to_49", "[" + s60 + "]\nk=v\n", 0, {std::string(49, 's') + "|k|v"}},
    {"byte_order_mark_on_line_1", "\xEF\xBB\xBF[s]\nk=v\n", 0, {"s|k|v"}},
    {"byte_order_mark_on_line_2_is_text",
     "a=1\n\xEF\xBB\xBF"
     "b=2\n",
     0,
     {"|a|1", "|\xEF\xBB\xBF"
              "b|2"}},
    {"250_characters_read_as_two_lines",
     "a=" + x197 + "b=" + y49 + "\nbad\n",
     3,
     {"|a|" + x197, "|b|" + y49}},
    {"no_separator_is_an_error_reading_goes_on",
     "a=1\nnonsense\nb=2\nworse\n",
     2,
     {"|a|1", "|b|2"}},
    {"handler_rejection_is_an_error", "a=1\nreject=1\nb=2\n", 2, {"|a|1", "|reject|1", "|b|2"}},
    {"handler_stop_ends_the_read", "a=1\nb=2\nstop=1\nc=3\n", 3, {"|a|1", "|b|2", "|stop|1"}},
    {"stop_after_an_error_keeps_the_first", "bad\nstop=1\nc=3\n", 1, {"|stop|1"}},
    {"last_line_without_line_end", "a=1\nb=2", 0, {"|a|1", "|b|2"}},
    {"empty_file", "", 0, {}},
};

class IniReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(IniReader, HandsKeysToTheHandler) {
    const ReaderCase &c = GetParam();
    TempDir dir;
    dir.write("test.ini", c.text);
    std::vector<std::string> calls;
    EXPECT_EQ(ini_parse(dir.file("test.ini").c_str(), record, &calls), c.result);
    EXPECT_EQ(calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniReader, ::testing::ValuesIn(reader_cases),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

TEST(IniReaderFile, MissingFileNeverCallsTheHandler) {
    TempDir dir;
    std::vector<std::string> calls;
    EXPECT_EQ(ini_parse(dir.file("absent.ini").c_str(), record, &calls), -1);
    EXPECT_EQ(CONFIG_IniParse(dir.file("absent.ini").c_str(), record, &calls), -1);
    EXPECT_TRUE(calls.empty());
}

TEST(IniReaderFile, OpenFileIsReadFromWhereItStands) {
    TempDir dir;
    dir.write("test.ini", "skipped=1\nk=v\n");
    FILE *fh = fopen(dir.file("test.ini").c_str(), "r");
    ASSERT_NE(fh, nullptr);
    char first[32];
    ASSERT_NE(fgets(first, sizeof(first), fh), nullptr);
    std::vector<std::string> calls;
    EXPECT_EQ(ini_parse_file(fh, record, &calls), 0);
    fclose(fh);
    EXPECT_EQ(calls, std::vector<std::string>{"|k|v"});
}

TEST(IniReaderFile, BinaryJunkIsErrorsNotACrash) {
    TempDir dir;
    std::string junk;
    for (int i = 0; i < 2000; i++) junk += (char)((i * 37 + 11) % 256);
    dir.write("junk.ini", junk);
    std::vector<std::string> calls;
    EXPECT_GT(ini_parse(dir.file("junk.ini").c_str(), record, &calls), 0);
}

} // namespace
