// String helpers.
#include <gtest/gtest.h>

#include <climits>

#include "platform/strings.h"

namespace {

// Checks the bounded copy and the strict number reader with tables of edge cases; each copy starts
// in a buffer full of 'x', so a missing terminator shows.
TEST(Strlcpy, CutsAndAlwaysTerminates) {
    struct Case {
        size_t size;
        const char *result;
    } cases[] = {{10, "hello"}, {6, "hello"}, {5, "hell"}, {1, ""}};
    for (const auto &c : cases) {
        char buf[10];
        memset(buf, 'x', sizeof(buf));
        // The result is the source's length whatever the size, so a result of size or more means
        // the text was cut.
        EXPECT_EQ(strlcpy(buf, "hello", c.size), 5u);
        EXPECT_STREQ(buf, c.result);
    }
    char untouched[2] = {'x', 'y'};
    EXPECT_EQ(strlcpy(untouched, "hello", 0), 5u);
    EXPECT_EQ(untouched[0], 'x');
}

TEST(ExactAtoi, OnlyWholeNumbers) {
    // Leading blanks and a sign are accepted, trailing characters are not. Bad or overflowing text
    // gives 0, the same as a real zero.
    struct Case {
        const char *text;
        int value;
    } cases[] = {
        {"12", 12},
        {"12a", 0},
        {"", 0},
        {"  -7", -7},
        {"+3", 3},
        {"-", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", 0},
        {"99999999999999999999", 0},
        {"1 ", 0},
        {"0x10", 0},
    };
    for (const auto &c : cases) EXPECT_EQ(exact_atoi(c.text), c.value) << '"' << c.text << '"';
}

} // namespace
