/*
 * Writes small INI texts to a temporary directory, runs the reader over them and compares its
 * return value and handler calls with what is expected. The user pointer carries a vector of
 * strings to the shared handler, which appends to it and whose answer can reject a key or stop the
 * read. A table covers the syntax of lines; the tests after it cover missing files, open streams,
 * outcomes, messages and binary input.
 */
#include "config/ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"

namespace {

// Records each call as "section|key|value". The key "stop" answers -1,
// "reject" answers 0, every other key is accepted.
int record(void *user, const char *section, const char *key, const char *value) {
    auto *calls = static_cast<std::vector<std::string> *>(user);
    // The call is recorded before the answer is chosen, so a rejected key and the one that stops
    // the read also belong in the expected lists.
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

// "a=" and x197 make 199 characters, which still pass as one line; s60 is longer than the 49
// characters kept of a section name. These must stay above the table, which copies them at
// start-up in order of definition.
const std::string x197(197, 'x'), y49(49, 'y'), s60(60, 's'), c197("; " + std::string(195, 'c'));

void PrintTo(const ReaderCase &c, std::ostream *os) {
    *os << c.name;
}

// The NUL case gives its length, 12, because a string built without it would end at the NUL. The
// byte order mark before "b=2" stands in a literal of its own, since b is a hex digit and would be
// read as part of \xBF.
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
    {"199_characters_are_one_line", "a=" + x197 + "\nb=1\n", 0, {"|a|" + x197, "|b|1"}},
    {"longer_line_is_one_error_and_its_tail_is_dropped",
     "a=" + x197 + "b=" + y49 + "\nc=1\nbad\n",
     1,
     {"|c|1"}},
    {"long_comment_sets_nothing", c197 + "name=Injected\nk=v\n", 1, {"|k|v"}},
    {"nul_byte_makes_the_line_an_error", std::string("a=1\0b=2\nc=3\n", 12), 1, {"|c|3"}},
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

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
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
    // Takes "skipped=1" off the stream, so the reader must start at the second line and report k
    // alone.
    ASSERT_NE(fgets(first, sizeof(first), fh), nullptr);
    std::vector<std::string> calls;
    EXPECT_EQ(ini_parse_file(fh, record, &calls), 0);
    fclose(fh);
    EXPECT_EQ(calls, std::vector<std::string>{"|k|v"});
}

// Files that are there but give nothing: the owners of saved files keep them.
TEST(IniReaderFile, OutcomeTellsAnUnusableFileFromAMissingOne) {
    TempDir dir;
    dir.write("junk.ini", std::string("\x9c\0\x01=\n[\0\n", 8));
    dir.write("errors.ini", "bad\nk=v\n");
    dir.write("comments.ini", "; only a comment\n\n");
    std::filesystem::create_directory(dir.file("folder.ini"));
    // The link points at itself: the name exists but opening it fails, which must not pass for a
    // missing file.
    std::filesystem::create_symlink("loop.ini", dir.file("loop.ini"));
    // Neither a bad line nor a lack of keys is enough to make a file unusable: errors.ini still
    // gives k, and comments.ini gives nothing but has no bad line. The error field is set for the
    // directory and the link, which cannot be read at all.
    const struct {
        const char *name;
        bool unusable;
        bool has_error;
    } cases[] = {
        {"absent.ini", false, false},   {"junk.ini", true, false},  {"errors.ini", false, false},
        {"comments.ini", false, false}, {"folder.ini", true, true}, {"loop.ini", true, true},
        {"absent/x.ini", false, false},
    };
    for (const auto &c : cases) {
        std::vector<std::string> calls;
        IniOutcome outcome{};
        CONFIG_IniParse(dir.file(c.name).c_str(), record, &calls, &outcome);
        EXPECT_EQ(outcome.unusable, c.unusable) << c.name;
        EXPECT_EQ(outcome.error != 0, c.has_error) << c.name;
    }
}

// A file saved again (one read with an outcome) loses the lines it ignored:
// one line on standard error says how many and where the first is.
TEST(IniReaderFile, LinesInErrorOfAFileSavedAgainAreCountedOnce) {
    TempDir dir;
    const struct {
        std::string text;
        bool outcome;
        std::string message; // after the path
    } cases[] = {
        {"a=1\nb=2\n", true, ""},
        {"a=1\nreject=2\n", true, ": line 2 not understood; ignored\n"},
        {"a=1\n\nno equals\n[open\nreject=x\nb=2\n", true,
         ": 3 lines not understood, the first line 3; ignored\n"},
        {"bad\n", true, ""},            // unusable: its owner reports it
        {"a=1\nreject=2\n", false, ""}, // not saved again: nothing is lost
        {std::string("a=1\n\0\n", 6), true, ": line 2 not understood; ignored\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.c_str());
        dir.write("f.ini", c.text);
        std::vector<std::string> calls;
        IniOutcome outcome{};
        testing::internal::CaptureStderr();
        CONFIG_IniParse(dir.file("f.ini").c_str(), record, &calls, c.outcome ? &outcome : nullptr);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, c.message.empty() ? "" : dir.file("f.ini") + c.message);
    }
}

TEST(IniReaderFile, BinaryJunkIsErrorsNotACrash) {
    TempDir dir;
    std::string junk;
    // 37 is odd, so 256 steps in a row pass through all 256 byte values, NUL and line end among
    // them.
    for (int i = 0; i < 2000; i++) junk += (char)((i * 37 + 11) % 256);
    dir.write("junk.ini", junk);
    std::vector<std::string> calls;
    EXPECT_GT(ini_parse(dir.file("junk.ini").c_str(), record, &calls), 0);
}

} // namespace
