/*
 * Checks what a mixer curve makes of an input, on a scale where 10000 is full travel and point
 * curves hold whole percent. Tables of exact results pin down each kind of curve, including its
 * rounding. The point curves are also compared with a plain reference implementation kept here,
 * using generated points and a sweep over the input range, because evaluation can be split into a
 * preparing call and a cheaper one per input. Both ways must agree to the last unit.
 */
#include "mixer/curves.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <random>
#include <string>

namespace {

// Points that are not listed stay zero, so a curve with two amounts can be given just the first.
// The list must not be longer than the array, as nothing checks it.
CurveDef curve(unsigned type, std::initializer_list<int> points = {}, bool smooth = false) {
    CurveDef c{};
    c.type = type & 0x7F;
    c.smooth = smooth;
    int i = 0;
    for (int p : points) c.points[i++] = (int8_t)p;
    return c;
}

// Thirteen falling points: most segment ends fall between whole percent.
CurveDef falling13(bool smooth) {
    return curve(CURVE_13POINT, {100, 90, 70, 40, 0, -30, -45, -50, -52, -60, -80, -95, -100},
                 smooth);
}

// x may lie beyond full travel, to show whether a curve clamps its input.
struct EvalCase {
    CurveDef curve;
    int32_t x, expected;
};

void expect_all(std::initializer_list<EvalCase> cases) {
    for (const auto &c : cases)
        EXPECT_EQ(CURVE_Evaluate(c.x, &c.curve), c.expected)
            << "type " << (int)c.curve.type << " smooth " << (int)c.curve.smooth << " x " << c.x;
}

// The threshold curves stretch what lies past the threshold to full travel. For > 0 at 50, 7500
// gives (7500 - 5000) * 10000 / 5000 = 5000; at -50, 0 gives 5000 * 10000 / 15000 = 3333. At 100
// no travel is left to stretch, and the result must be 0 rather than a division by zero.
TEST(Curves, PassThroughFixedAndThresholds) {
    expect_all({
        {curve(CURVE_NONE), 15000, 15000}, // never clamped
        {curve(CURVE_NONE), -32768, -32768},
        {curve(15), 15000, 15000}, // beyond the table: 1-to-1
        {curve(127, {100}), -20000, -20000},
        {curve(CURVE_FIXED), -20000, 10000},
        {curve(CURVE_FIXED), 0, 10000},
        {curve(CURVE_MIN_MAX, {0}), -1, -10000},
        {curve(CURVE_MIN_MAX, {0}), 0, 10000},
        {curve(CURVE_MIN_MAX, {50}), 4999, -10000},
        {curve(CURVE_MIN_MAX, {50}), 20000, 10000},
        {curve(CURVE_ZERO_MAX, {0}), -1, 0},
        {curve(CURVE_ZERO_MAX, {0}), 0, 10000},
        {curve(CURVE_GT_ZERO, {0}), 5000, 5000},
        {curve(CURVE_GT_ZERO, {0}), -100, 0},
        {curve(CURVE_GT_ZERO, {50}), 7500, 5000},
        {curve(CURVE_GT_ZERO, {-50}), 0, 3333},
        {curve(CURVE_GT_ZERO, {-50}), 25000, 10000}, // clamped first
        {curve(CURVE_GT_ZERO, {100}), 10000, 0},
        {curve(CURVE_GT_ZERO, {100}), -10000, 0},
        {curve(CURVE_LT_ZERO, {0}), -5000, -5000},
        {curve(CURVE_LT_ZERO, {0}), 1, 0},
        {curve(CURVE_LT_ZERO, {50}), 0, -3333},
        {curve(CURVE_LT_ZERO, {-100}), -10000, 0},
        {curve(CURVE_LT_ZERO, {-100}), 10000, 0},
        {curve(CURVE_ABSVAL, {0}), -10000, 10000},
        {curve(CURVE_ABSVAL, {0}), 10000, 10000},
        {curve(CURVE_ABSVAL, {0}), 0, 0},
        {curve(CURVE_ABSVAL, {0}), -2500, 2500},
        {curve(CURVE_ABSVAL, {50}), 0, 3333},
        {curve(CURVE_ABSVAL, {50}), 7500, 5000},
    });
}

// The amount blends the input with its cube: at 100, 5000 gives 5000 * 0.5 * 0.5 = 1250, and at 50
// the mean of 5000 and 1250, 3125. Negative amounts mirror this from the end of travel: 10000 -
// 1250 = 8750.
TEST(Curves, Expo) {
    expect_all({
        {curve(CURVE_EXPO, {100, 0}), 5000, 1250},
        {curve(CURVE_EXPO, {-100, 0}), 5000, 8750},
        {curve(CURVE_EXPO, {50, 0}), 5000, 3125},
        {curve(CURVE_EXPO, {0, 100}), -5000, -1250}, // the second amount below centre
        {curve(CURVE_EXPO, {100, 0}), -5000, -5000},
        {curve(CURVE_EXPO, {-100, -100}), 1, 3},
        {curve(CURVE_EXPO, {100, 100}), 1, 0},
        {curve(CURVE_EXPO, {37, 50}), 10000, 10000},
        {curve(CURVE_EXPO, {37, 50}), -10000, -10000},
        {curve(CURVE_EXPO, {-80, -3}), 20000, 10000},
        // The blend is rounded: 1989.9 for 37 % at 30 %, on either side.
        {curve(CURVE_EXPO, {37, 0}), 3000, 1990},
        {curve(CURVE_EXPO, {0, 37}), -3000, -1990},
        {curve(CURVE_EXPO, {-37, 0}), 7000, 8010},
        // Hand-edited amounts beyond 100 count as 100.
        {curve(CURVE_EXPO, {127, 0}), 5000, 1250},
        {curve(CURVE_EXPO, {-128, 0}), 5000, 8750},
        {curve(CURVE_EXPO, {0, 120}), -5000, -1250},
    });
}

// Amounts are tenths of a percent, the first for inputs above centre and the second below. The
// rest is stretched so that full travel is still reached: 5500 with a band of 1000 is 4500 of
// 9000, which integer arithmetic makes 4999 instead of 5000.
TEST(Curves, Deadband) {
    expect_all({
        {curve(CURVE_DEADBAND, {100, 100}), 999, 0},
        {curve(CURVE_DEADBAND, {100, 100}), -999, 0},
        {curve(CURVE_DEADBAND, {100, 100}), 1000, 0},
        {curve(CURVE_DEADBAND, {100, 100}), 10000, 10000},
        {curve(CURVE_DEADBAND, {100, 100}), -5500, -4999},
        {curve(CURVE_DEADBAND, {100, 100}), 5500, 4999},
        {curve(CURVE_DEADBAND, {100, 0}), -5500, -5500},
        {curve(CURVE_DEADBAND, {-56, 0}), 1999, 0}, // read as 200: 20.0 %
        {curve(CURVE_DEADBAND, {-56, 0}), 10000, 10000},
    });
}

// Results are cut to whole percent: -8000 on line7 is 2000 into a segment 3400 wide that rises by
// 40, so 23 is added to -100 and the result is -7700.
TEST(Curves, StraightSegmentsInWholePercent) {
    const CurveDef line3 = curve(CURVE_3POINT, {-100, 0, 100});
    const CurveDef peak3 = curve(CURVE_3POINT, {0, 100, 0});
    const CurveDef line7 = curve(CURVE_7POINT, {-100, -60, -30, 0, 30, 60, 100});
    const CurveDef fall13 = falling13(false);
    expect_all({
        {line3, 5000, 5000},
        {line3, 5050, 5000},
        {line3, -10000, -10000},
        {line3, 10000, 10000},
        {peak3, -5000, 5000},
        {peak3, 2500, 7500},
        {line7, -8000, -7700},
        {line7, -6650, -6100},
        {line7, 9900, 10000},
        {line7, 9950, 10000}, // past the last rounded segment end
        // Inside segments both of whose ends are rounded: -6600...-3300 and
        // 3300...6600 of 7 points; -8300...-6600, -1600...0, 0...1600 and
        // 8300...9900 of 13 points, where falling segments truncate toward zero.
        {line7, -5000, -4600},
        {line7, 5000, 4500},
        {fall13, -7777, 8400},
        {fall13, -50, -4400},
        {fall13, 1234, -4800},
        {fall13, 8400, -9500},
        {peak3, 3333, 6700},
        {curve(CURVE_7POINT, {0, 0, 0, 0, 0, 0, 42}), 9950, 4200},
        {curve(CURVE_13POINT, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -7}), 10000, -700},
    });
}

// For the peak at -5000, halfway into the first segment, the level tangent at the top adds
// nothing. The end point gives 5000 and the outer tangent 1250, together 6250.
TEST(Curves, SmoothSegments) {
    expect_all({
        {curve(CURVE_3POINT, {-100, 0, 100}, true), -10000, -10000},
        {curve(CURVE_3POINT, {-100, 0, 100}, true), 0, 0},
        {curve(CURVE_3POINT, {-100, 0, 100}, true), 10000, 10000},
        {curve(CURVE_3POINT, {-100, 0, 100}, true), 5000, 5000},
        // A peak and a flat side both get a level tangent.
        {curve(CURVE_3POINT, {0, 100, 0}, true), -5000, 6250},
        {curve(CURVE_3POINT, {0, 100, 0}, true), 0, 10000},
        {curve(CURVE_3POINT, {0, 0, 100}, true), 5000, 3750},
        // The tangent at 10 % is held to three times the left secant.
        {curve(CURVE_5POINT, {0, 10, 100, 100, 100}, true), -7500, 250},
        {curve(CURVE_5POINT, {0, -10, -100, -100, -100}, true), -7500, -250},
        // Falling secants -337 and -686: the tangent -511 halves toward zero.
        {curve(CURVE_3POINT, {0, -33, -100}, true), -5000, -1444},
        // Inside segments of 13 points (t 760 at 1234: t2 564.06, t3 418.6).
        {falling13(true), -7777, 8441},
        {falling13(true), -50, -4471},
        {falling13(true), 1234, -4917},
        {falling13(true), 8400, -9543},
        // The last segment runs to full travel whatever the step leaves.
        {curve(CURVE_13POINT, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100}, true), 10000, 10000},
        {curve(CURVE_13POINT, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100}, true), 9995, 9959},
    });
}

// The point curves as they were evaluated before their slopes were prepared
// once per curve, kept to prove the prepared evaluation the same to the bit.
namespace before_preparing {

// ONE is 1.0 in the fixed-point numbers used for slopes, positions within a segment and weights.
constexpr int32_t FULL = 10000, ONE = 1024;

// Expects x already clamped: an input below -FULL would match no segment and get the last point.
// Segment ends are cut to whole percent toward zero, and neighbours share the same cut end, so
// there is no gap between them.
int32_t straight(int32_t x, unsigned type, const int8_t *points) {
    int n = 2 * (int)type - 15;
    int32_t s = 2 * FULL / (n - 1);
    for (int i = 0; i < n - 1; i++) {
        int32_t x0 = ((i * s - FULL) / 100) * 100;
        int32_t x1 = ((i * s - FULL + s) / 100) * 100;
        if (x >= x0 && x <= x1)
            return ((x - x0) * (points[i + 1] - points[i]) / (x1 - x0) + points[i]) * 100;
    }
    // Reached when the last end was cut short. With 7 points a segment is 3333 wide, the last ends
    // at 9998, cut to 9900, and inputs above that get the last point.
    return points[n - 1] * 100;
}

// The slope of segment j, where delta is its width in percent. A rise from 0 to 10 over 50 percent
// gives 10 * 1024 / 50 = 204.
int32_t secant(int j, int32_t delta, const int8_t *points) {
    return (points[j + 1] - points[j]) * ONE / delta;
}

// Level where the slope is flat or changes sign, which also keeps zero out of the divisions below.
// Otherwise it is the mean, held to three times the flatter secant so that the curve does not
// overshoot: 204 and 1843 average 1023, which is held to 612.
int32_t inner_tangent(int32_t a, int32_t b) {
    if (a == 0 || b == 0 || (a < 0) != (b < 0)) return 0;
    int32_t m = (a + b) / 2;
    if (m * ONE / a > 3 * ONE) return 3 * a;
    if (m * ONE / b > 3 * ONE) return 3 * b;
    return m;
}

// A cubic Hermite spline: each segment is shaped by its two points and a tangent at either end.
int32_t spline(int32_t x, unsigned type, const int8_t *points) {
    int n = 2 * (int)type - 15;
    int32_t s = 2 * FULL / (n - 1), delta = 200 / (n - 1);
    // The - 1 puts an input that falls on an inner point into the segment to its left. With 3
    // points, 0 gives 9999 / 10000, segment 0.
    int i = (x + FULL - 1) / s;
    // The step is rounded down, so the end of travel can land past the last segment: with 13
    // points, 19999 / 1666 is 12, while the last segment is 11.
    if (i > n - 2) i = n - 2;
    int32_t x0 = i * s - FULL, x1 = i == n - 2 ? FULL : x0 + s;
    int32_t y0 = points[i] * 100, y1 = points[i + 1] * 100;
    int32_t mid = secant(i, delta, points);
    // The outer ends have no neighbour, so the segment's own slope serves as tangent there, and no
    // point outside the curve is read.
    int32_t m0 = i == 0 ? mid : inner_tangent(secant(i - 1, delta, points), mid);
    int32_t m1 = i == n - 2 ? mid : inner_tangent(mid, secant(i + 1, delta, points));
    int32_t dx = x1 - x0;
    // The position within the segment, 0 to ONE. Each power is cut down before the next is built
    // from it, so the order of these divisions is part of the result.
    int32_t t = (int32_t)((uint32_t)(x - x0) * ONE / (uint32_t)dx);
    int32_t t2 = (int32_t)((uint32_t)(t * t) / ONE);
    int32_t t3 = (int32_t)((uint32_t)(t2 * t) / ONE);
    int32_t h00 = 2 * t3 - 3 * t2 + ONE;
    int32_t h10 = t3 - 2 * t2 + t;
    int32_t h01 = 3 * t2 - 2 * t3;
    int32_t h11 = t3 - t2;
    // The tangent terms are divided by ONE before they are multiplied by dx. Multiplying first
    // would give other low digits and no longer serve as an exact reference.
    return (y0 * h00 + (m0 * h10 / ONE) * dx + (m1 * h11 / ONE) * dx + y1 * h01) / ONE;
}

// The clamp comes first because both functions below rely on x being within full travel.
int32_t evaluate(int32_t x, const CurveDef &c) {
    x = x < -FULL ? -FULL : x > FULL ? FULL : x;
    return c.smooth ? spline(x, c.type, c.points) : straight(x, c.type, c.points);
}

} // namespace before_preparing

// Each type gets 24 curves, alternately straight and smooth: the first 12 with arbitrary points,
// the others with points from the few levels.
TEST(Curves, PreparedPointCurvesGiveWhatTheyAlwaysGave) {
    // Any points a hand-edited file can hold, and points from a few levels,
    // which give flat sides, peaks and slopes held to three secants.
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> any(-127, 127), level(0, 4);
    constexpr int levels[] = {-100, -10, 0, 10, 100};
    for (unsigned type = CURVE_3POINT; type <= CURVE_LAST; type++) {
        for (int k = 0; k < 24; k++) {
            CurveDef c{};
            c.type = type & 0x7F;
            c.smooth = k % 2 != 0;
            for (auto &point : c.points)
                point = (int8_t)(k < 12 ? any(random) : levels[level(random)]);
            PreparedCurve prepared;
            CURVE_Prepare(&c, &prepared);
            int mismatches = 0;
            // Goes one unit beyond full travel at both ends to include the clamp. It stops after
            // three mismatches, so that one wrong curve does not fill the log with thousands of
            // failures.
            for (int32_t x = -10001; x <= 10001 && mismatches < 3; x++) {
                int32_t expected = before_preparing::evaluate(x, c);
                int32_t got = CURVE_EvaluatePrepared(x, &prepared);
                // Preparing on the way gives the same: a sample is enough.
                if (x % 97 == 0) {
                    EXPECT_EQ(CURVE_Evaluate(x, &c), expected) << x;
                }
                if (got == expected) continue;
                mismatches++;
                ADD_FAILURE() << "type " << type << " smooth " << (int)c.smooth << " curve " << k
                              << " x " << x << ": " << got << " instead of " << expected;
            }
            for (int32_t x : {-32768, 32767})
                EXPECT_EQ(CURVE_EvaluatePrepared(x, &prepared), before_preparing::evaluate(x, c));
        }
    }
}

// These types are not point curves, so the prepared result is held against direct evaluation,
// including inputs beyond full travel, types beyond the table and a smooth flag that must make no
// difference between the two ways.
TEST(Curves, PreparedCurvesOfEveryOtherType) {
    for (unsigned type : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 15u, 127u}) {
        for (bool smooth : {false, true}) {
            CurveDef c = curve(type, {37, -20}, smooth);
            PreparedCurve prepared;
            CURVE_Prepare(&c, &prepared);
            for (int32_t x : {-20000, -10000, -3000, -1, 0, 1, 2999, 10000, 20000})
                EXPECT_EQ(CURVE_EvaluatePrepared(x, &prepared), CURVE_Evaluate(x, &c))
                    << "type " << type << " smooth " << smooth << " x " << x;
        }
    }
}

// The arrays are read in pairs by index. From type 9 to 14 the count is 2 * type - 15, the formula
// the reference above uses: 3 points for 9, 13 for 14.
TEST(Curves, PointsInUse) {
    const unsigned expected[] = {0, 0, 1, 1, 1, 1, 1, 2, 2, 3, 5, 7, 9, 11, 13, 0, 0};
    const unsigned types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 127};
    for (size_t i = 0; i < sizeof(types) / sizeof(types[0]); i++) {
        CurveDef c = curve(types[i]);
        EXPECT_EQ(CURVE_NumPoints(&c), expected[i]) << types[i];
    }
}

// The length includes the terminator: with 5, "EXPO -35" is cut to its first four characters. No
// length in the table may exceed the 20 bytes of the buffer.
TEST(Curves, Names) {
    const struct {
        CurveDef curve;
        size_t len;
        const char *expected;
    } cases[] = {
        {curve(CURVE_NONE), 20, "1-to-1"},      {curve(CURVE_GT_ZERO), 20, "> 0"},
        {curve(CURVE_LT_ZERO), 20, "< 0"},      {curve(CURVE_EXPO, {-35}), 20, "EXPO -35"},
        {curve(CURVE_EXPO, {-35}), 5, "EXPO"},  {curve(CURVE_DEADBAND), 20, "Deadband"},
        {curve(CURVE_13POINT), 20, "13 Point"}, {curve(15), 20, "Unknown"},
    };
    for (const auto &c : cases) {
        char buf[20];
        EXPECT_EQ(std::string(CURVE_GetName(buf, c.len, &c.curve)), c.expected);
    }
}

} // namespace
