/*
 * Moves a selector value by a small or big step, clamps it to the range and, for steps above 1,
 * snaps it to a multiple.
 */
#include "controls/value_step.h"

namespace {

// Division in C++ truncates toward zero, which would round negative values wrongly: with step 5,
// -8 becomes -6 / 5, floored to -2, giving -10 and not -5.
int floor_div(int a, int b) {
    int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The nearest multiple of step, halves upward, without leaving min...max.
int round_to_step(int value, int min, int max, int step) {
    int r = floor_div(value + step / 2, step) * step;
    if (r > max) r -= step;
    if (r < min) r += step;
    return r >= min && r <= max ? r : value;
}

} // namespace

int GUI_TextSelectHelper(int value, int min, int max, int direction, int step, int big_step,
                         bool *changed) {
    int v = value;
    if (direction > 0 && v < max)
        v += direction > 1 ? big_step : step;
    else if (direction < 0 && v > min)
        v -= direction < -1 ? big_step : step;
    if (v > max)
        v = max;
    else if (v < min)
        v = min;
    else if (step > 1)
        v = round_to_step(v, min, max, step);
    if (changed) *changed = v != value;
    return v;
}
