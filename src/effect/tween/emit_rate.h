// The two helpers with which effects emit particles: a random value in a
// range from the program-wide engine, and the number of emission ticks a step
// passed.
#pragma once

#include <utility>

// min + (w / 2^32) × (max − min) for the next word w of the program-wide
// xorshift128 engine (one step): a value in [min, max).
double RandomRange(std::pair<double, double> range);

// trunc(elapsed / interval) − trunc((elapsed − step) / interval): how many
// multiples of the interval the last step passed. 0 for an interval that is
// not a positive finite number, for a non-finite elapsed time or step, and
// for a step that went backwards.
unsigned CountTicks(double interval, double elapsed, double step);
