#include "mixer/curves.h"

#include <array>
#include <cstdlib>

#include "config/language.h"
#include "platform/printf.h"

namespace {

constexpr int32_t FULL = 10000;
constexpr int32_t ONE = 1024; // 1.0 in the spline's fixed point
constexpr int EXPO_LIMIT = 100;

struct CurveInfo {
    const char *name;
    unsigned points;
};
constexpr CurveInfo curve_info[CURVE_LAST + 1] = {
    {_tr_noop("1-to-1"), 0},   {_tr_noop("Fixed"), 0},     {_tr_noop("Min/Max"), 1},
    {_tr_noop("Zero/Max"), 1}, {_tr_noop("> 0"), 1},       {_tr_noop("< 0"), 1},
    {_tr_noop("ABSVAL"), 1},   {_tr_noop("EXPO %d"), 2},   {_tr_noop("Deadband"), 2},
    {_tr_noop("3 Point"), 3},  {_tr_noop("5 Point"), 5},   {_tr_noop("7 Point"), 7},
    {_tr_noop("9 Point"), 9},  {_tr_noop("11 Point"), 11}, {_tr_noop("13 Point"), 13},
};

int32_t clamp(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

bool is_point_curve(unsigned type) {
    return type >= CURVE_3POINT && type <= CURVE_LAST;
}

// What depends only on the type of a point curve: how many points, their
// distance on the channel scale and in percent, and where each straight
// segment ends (in whole percent, rounded toward zero).
struct PointLayout {
    int n;
    int32_t step, delta;
    std::array<int32_t, MAX_POINTS - 1> straight_end;
};

constexpr PointLayout point_layout(unsigned type) {
    PointLayout l{};
    l.n = 2 * (int)type - 15;
    l.step = 2 * FULL / (l.n - 1);
    l.delta = 200 / (l.n - 1);
    for (int i = 0; i < l.n - 1; i++)
        l.straight_end[(size_t)i] = ((i * l.step - FULL + l.step) / 100) * 100;
    return l;
}

constexpr auto point_layouts = [] {
    std::array<PointLayout, CURVE_LAST - CURVE_3POINT + 1> all{};
    for (unsigned t = CURVE_3POINT; t <= CURVE_LAST; t++) all[t - CURVE_3POINT] = point_layout(t);
    return all;
}();

const PointLayout &layout_of(unsigned type) {
    return point_layouts[type - CURVE_3POINT];
}

// Maps p...100 % onto 0...100 %.
int32_t above(int32_t x, int32_t p) {
    int32_t d = FULL - p;
    return d <= 0 ? 0 : (x - p) * FULL / d;
}

// Maps -100 %...p onto -100 %...0 (or, for ABSVAL, 100 %...0).
int32_t below(int32_t x, int32_t p) {
    int32_t d = -p - FULL;
    return d >= 0 ? 0 : (x - p) * FULL / d;
}

// The cube and the line blended k : 100 - k, rounded.
uint32_t expo_blend(uint32_t a, uint32_t k) {
    uint32_t c = a * a / 10000;
    c = c * a / 10000;
    return (k * c + (100 - k) * a + 50) / 100;
}

int32_t expo(int32_t x, const int8_t *points) {
    // Hand-edited files reach -127...127; beyond 100 the blend wraps.
    int k = clamp(x >= 0 ? points[0] : points[1], -EXPO_LIMIT, EXPO_LIMIT);
    if (k == 0) return x;
    uint32_t a = (uint32_t)abs(x);
    uint32_t y = k > 0 ? expo_blend(a, (uint32_t)k) : FULL - expo_blend(FULL - a, (uint32_t)-k);
    return x >= 0 ? (int32_t)y : -(int32_t)y;
}

int32_t deadband(int32_t x, const int8_t *points) {
    int32_t k = (uint8_t)(x >= 0 ? points[0] : points[1]);
    int32_t r = FULL;
    if (k) {
        int32_t a = abs(x);
        r = a < k * 10 ? 0 : ((a - FULL) * 1000 + (1000 - k) * FULL) / (1000 - k) * FULL / a;
    }
    return x * r / FULL;
}

// The segments meet end to start, so the first whose end is not below x
// is the first that holds it.
int32_t straight(int32_t x, const PointLayout &l, const int8_t *points) {
    int32_t x0 = -FULL;
    for (int i = 0; i < l.n - 1; i++) {
        int32_t x1 = l.straight_end[(size_t)i];
        if (x <= x1) return ((x - x0) * (points[i + 1] - points[i]) / (x1 - x0) + points[i]) * 100;
        x0 = x1;
    }
    return points[l.n - 1] * 100;
}

// Slope between points j and j + 1 in 1/1024 percent per percent.
int32_t secant(int j, int32_t delta, const int8_t *points) {
    return (points[j + 1] - points[j]) * ONE / delta;
}

// Slope at an inner point from the secants on its left and right: level
// at a peak or beside a flat side, and never more than three times either
// secant, which keeps every segment monotone.
int32_t inner_tangent(int32_t a, int32_t b) {
    if (a == 0 || b == 0 || (a < 0) != (b < 0)) return 0;
    int32_t m = (a + b) / 2;
    if (m * ONE / a > 3 * ONE) return 3 * a;
    if (m * ONE / b > 3 * ONE) return 3 * b;
    return m;
}

// The end points take the slope of their one segment.
void prepare_tangents(const PointLayout &l, const int8_t *points, int32_t *tangent) {
    int32_t left = secant(0, l.delta, points);
    tangent[0] = left;
    for (int j = 1; j < l.n - 1; j++) {
        int32_t right = secant(j, l.delta, points);
        tangent[j] = inner_tangent(left, right);
        left = right;
    }
    tangent[l.n - 1] = left;
}

int32_t spline(int32_t x, const PreparedCurve &c) {
    // The first segment whose ends enclose x; the last one ends at full
    // travel whatever the step leaves over.
    int last = c.last_segment;
    int i = (x + FULL - 1) / c.step;
    if (i > last) i = last;
    int32_t x0 = i * c.step - FULL, x1 = i == last ? FULL : x0 + c.step;
    int32_t y0 = c.curve.points[i] * 100, y1 = c.curve.points[i + 1] * 100;
    int32_t m0 = c.tangent[i], m1 = c.tangent[i + 1];
    int32_t dx = x1 - x0;
    // 0...1.0 of the way along the segment; never negative, so unsigned
    // arithmetic gives the same quotients for less work.
    int32_t t = (int32_t)((uint32_t)(x - x0) * ONE / (uint32_t)dx);
    int32_t t2 = (int32_t)((uint32_t)(t * t) / ONE);
    int32_t t3 = (int32_t)((uint32_t)(t2 * t) / ONE);
    int32_t h00 = 2 * t3 - 3 * t2 + ONE;
    int32_t h10 = t3 - 2 * t2 + t;
    int32_t h01 = 3 * t2 - 2 * t3;
    int32_t h11 = t3 - t2;
    return (y0 * h00 + (m0 * h10 / ONE) * dx + (m1 * h11 / ONE) * dx + y1 * h01) / ONE;
}

bool needs_preparing(const CurveDef *curve) {
    return curve->smooth && is_point_curve(curve->type);
}

// Every curve but a smooth point curve, which needs its slopes prepared.
int32_t evaluate_unprepared(int32_t x, const CurveDef *curve) {
    unsigned type = curve->type;
    // Types beyond the table have no points to read: pass the input on.
    if (type == CURVE_NONE || type > CURVE_LAST) return x;
    x = clamp(x, -FULL, FULL);
    if (is_point_curve(type)) return straight(x, layout_of(type), curve->points);
    int32_t p = curve->points[0] * 100;
    switch (type) {
    case CURVE_FIXED: return FULL;
    case CURVE_MIN_MAX: return x < p ? -FULL : FULL;
    case CURVE_ZERO_MAX: return x < p ? 0 : FULL;
    case CURVE_GT_ZERO: return x < p ? 0 : above(x, p);
    case CURVE_LT_ZERO: return x > p ? 0 : -below(x, p);
    case CURVE_ABSVAL: return x < p ? below(x, p) : above(x, p);
    case CURVE_EXPO: return expo(x, curve->points);
    default: return deadband(x, curve->points);
    }
}

// A translated format must still take exactly one number, or it would
// read what was never passed.
bool takes_one_number(const char *format) {
    int conversions = 0;
    for (const char *p = format; *p; p++) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            p++;
            continue;
        }
        if (p[1] != 'd') return false;
        conversions++;
    }
    return conversions == 1;
}

} // namespace

int32_t CURVE_Evaluate(int32_t x, const CurveDef *curve) {
    if (!needs_preparing(curve)) return evaluate_unprepared(x, curve);
    PreparedCurve prepared;
    CURVE_Prepare(curve, &prepared);
    return CURVE_EvaluatePrepared(x, &prepared);
}

void CURVE_Prepare(const CurveDef *curve, PreparedCurve *out) {
    out->curve = *curve;
    out->last_segment = 0;
    if (!needs_preparing(curve)) return;
    const PointLayout &l = layout_of(curve->type);
    out->last_segment = (uint8_t)(l.n - 2);
    out->step = l.step;
    prepare_tangents(l, curve->points, out->tangent);
}

int32_t CURVE_EvaluatePrepared(int32_t x, const PreparedCurve *prepared) {
    if (!prepared->last_segment) return evaluate_unprepared(x, &prepared->curve);
    return spline(clamp(x, -FULL, FULL), *prepared);
}

unsigned CURVE_NumPoints(const CurveDef *curve) {
    return curve->type <= CURVE_LAST ? curve_info[curve->type].points : 0;
}

const char *CURVE_GetName(char *buf, size_t len, const CurveDef *curve) {
    unsigned type = curve->type;
    if (type > CURVE_LAST) {
        tfp_snprintf(buf, len, "%s", _tr("Unknown"));
    } else if (type == CURVE_EXPO) {
        const char *format = _tr(curve_info[type].name);
        // A translated format is used only when it takes exactly one number.
        if (!takes_one_number(format)) format = curve_info[type].name;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        tfp_snprintf(buf, len, format, curve->points[0]);
#pragma GCC diagnostic pop
    } else if (type == CURVE_GT_ZERO || type == CURVE_LT_ZERO) {
        tfp_snprintf(buf, len, "%s", curve_info[type].name);
    } else {
        tfp_snprintf(buf, len, "%s", _tr(curve_info[type].name));
    }
    return buf;
}

const char *CURVE_FileName(unsigned type) {
    static constexpr const char *names[CURVE_LAST + 1] = {
        "none",        "fixed",  "min/max", "zero/max", "greater-than-0",
        "less-than-0", "absval", "expo",    "deadband", "3point",
        "5point",      "7point", "9point",  "11point",  "13point",
    };
    return type <= CURVE_LAST ? names[type] : "";
}
