// The small text formatter.
#include <gtest/gtest.h>

#include <string>

#include "platform/printf.h"
#include "support/files.h"

namespace {

// The formats under test are data here, not literals.
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

std::string fmt_int(const char *f, int v) {
    char buf[64];
    tfp_snprintf(buf, sizeof(buf), f, v);
    return buf;
}

TEST(Formatter, Conversions) {
    // Zero padding comes after the sign and the sign counts in the width, so %05d of -42 gives
    // "-0042". An unknown conversion such as %q prints nothing, and the text after it goes on.
    struct Case {
        const char *format;
        int value;
        const char *result;
    } cases[] = {
        {"%d", -42, "-42"},
        {"%5d", 42, "   42"},
        {"%05d", -42, "-0042"},
        {"%u", 7, "7"},
        {"%x", 255, "ff"},
        {"%X", 255, "FF"},
        {"%04X", 10, "000A"},
        {"%ld", 9, "9"},
        {"%c", 'Z', "Z"},
        {"%3c", 'Z', "  Z"},
        {"%%%d", 1, "%1"},
        {"a%qb", 0, "ab"},
        {"%d", INT32_MIN, "-2147483648"},
        {"%u", -1, "4294967295"},
    };
    for (const auto &c : cases) EXPECT_EQ(fmt_int(c.format, c.value), c.result) << c.format;
}

TEST(Formatter, StringsAndWidths) {
    char buf[32];
    tfp_snprintf(buf, sizeof(buf), "[%8s|%s]", "ab", "cd");
    EXPECT_STREQ(buf, "[      ab|cd]");
}

TEST(Formatter, BoundedOutputIsCutAndTerminated) {
    char buf[6] = "xxxxx";
    // The result is the length of the whole text, 9 for "volume=10", although only five characters
    // and the terminator fit. A caller can tell from it that the text was cut.
    EXPECT_EQ(tfp_snprintf(buf, sizeof(buf), "%s=%d", "volume", 10), 9);
    EXPECT_STREQ(buf, "volum");
    // A size of one has room for the terminator alone, which must replace the 'x'.
    char one[1] = {'x'};
    tfp_snprintf(one, 1, "abc");
    EXPECT_EQ(one[0], '\0');
}

TEST(Formatter, ToAFile) {
    TempDir dir;
    FILE *fh = fopen(dir.file("out.txt").c_str(), "w");
    ASSERT_TRUE(fh);
    EXPECT_EQ(tfp_fprintf(fh, "%s=%d\n", "mode", 2), 7);
    // Closing writes out what the stream still buffers; the file must not be read before.
    fclose(fh);
    EXPECT_EQ(TEST_ReadFile(dir.file("out.txt")), "mode=2\n");
}

} // namespace
