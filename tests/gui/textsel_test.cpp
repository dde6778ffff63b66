#include "gui/textsel.h"

#include <gtest/gtest.h>

namespace {

struct StepCase {
    int value, min, max, direction, step, big_step;
    int expected;
    bool changed;
};

TEST(TextSelectHelper, StepsClampsAndRounds) {
    const StepCase cases[] = {
        {5, 0, 10, +1, 1, 5, 6, true},
        {5, 0, 10, -1, 1, 5, 4, true},
        {5, 0, 10, +2, 1, 5, 10, true},
        {5, 0, 10, -2, 1, 5, 0, true},
        {5, 0, 10, 0, 1, 5, 5, false},
        {10, 0, 10, +1, 1, 5, 10, false}, // at max: no move, no change
        {0, 0, 10, -1, 1, 5, 0, false},
        {8, 0, 10, +2, 1, 5, 10, true}, // big step clamped at max
        {2, 0, 10, -2, 1, 5, 0, true},
        {7, 0, 100, 0, 5, 10, 5, true}, // moved to the nearest multiple
        {8, 0, 100, 0, 5, 10, 10, true},
        {-7, -100, 100, 0, 5, 10, -5, true},
        {-8, -100, 100, 0, 5, 10, -10, true},
        {-5, -100, 100, 0, 5, 10, -5, false},
        {-6, -100, 100, 0, 4, 8, -4, true}, // a half rounds upward
        {12, 0, 14, +1, 5, 10, 14, true},   // 17 is clamped to max, not rounded
        {9, 0, 14, +1, 5, 10, 10, true},    // 14 rounds to 15 > max: stays below max
        {20, -100, 100, 0, 1, 1, 20, false},
        {200, 0, 65, 0, 1, 1, 65, true}, // out of range values come back in
    };
    for (const auto &c : cases) {
        bool changed = !c.changed;
        int r =
            GUI_TextSelectHelper(c.value, c.min, c.max, c.direction, c.step, c.big_step, &changed);
        EXPECT_EQ(r, c.expected) << c.value << " dir " << c.direction << " step " << c.step;
        EXPECT_EQ(changed, c.changed) << c.value << " dir " << c.direction;
    }
}

TEST(TextSelectHelper, ChangedFlagIsOptional) {
    EXPECT_EQ(GUI_TextSelectHelper(3, 0, 65, +1, 1, 1, nullptr), 4);
}

} // namespace
