#pragma once
// The stepping rule of every selector: the text selectors' value callbacks
// and the source selection of the inputs share it.

// One step of a selector's value: direction +1/-1 steps by step, +2/-2 by
// big_step, 0 only asks. The result stays within min...max and, for a step
// above 1, on a multiple of it; changed (if given) tells whether it moved.
int GUI_TextSelectHelper(int value, int min, int max, int direction, int step, int big_step,
                         bool *changed);
