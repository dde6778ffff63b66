#pragma once
// Curves: the shaping every mixer applies to its input, on the channel
// scale (10000 = 100 %), in integer arithmetic that truncates toward zero.
#include <cstddef>
#include <cstdint>

#include "mixer/model.h"

int32_t CURVE_Evaluate(int32_t value, const CurveDef *curve);
// How many of the curve's parameters its type uses.
unsigned CURVE_NumPoints(const CurveDef *curve);
// The display name into buf (at most len bytes); returns buf.
const char *CURVE_GetName(char *buf, size_t len, const CurveDef *curve);
// The name model files store a curve type by (never translated); empty
// past the last type.
const char *CURVE_FileName(unsigned type);
