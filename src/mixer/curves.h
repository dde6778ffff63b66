#pragma once
// Curves: the shaping every mixer applies to its input, on the channel
// scale (10000 = 100 %), in integer arithmetic that truncates toward zero.
#include <cstddef>
#include <cstdint>

#include "mixer/model.h"

int32_t CURVE_Evaluate(int32_t value, const CurveDef *curve);

// A curve with what its evaluation needs that depends only on its type and
// points: for a smooth point curve the slope at every point, the step
// between points and its last segment. Evaluating a prepared curve gives
// exactly CURVE_Evaluate of the curve it was prepared from, without working
// the slopes out again for every input.
struct PreparedCurve {
    CurveDef curve;
    uint8_t last_segment; // 0 for a curve without slopes
    int32_t step;
    int32_t tangent[MAX_POINTS];
};
void CURVE_Prepare(const CurveDef *curve, PreparedCurve *out);
int32_t CURVE_EvaluatePrepared(int32_t value, const PreparedCurve *prepared);

// How many of the curve's parameters its type uses.
unsigned CURVE_NumPoints(const CurveDef *curve);
// The display name into buf (at most len bytes); returns buf.
const char *CURVE_GetName(char *buf, size_t len, const CurveDef *curve);
// The name model files store a curve type by (never translated); empty
// past the last type.
const char *CURVE_FileName(unsigned type);
