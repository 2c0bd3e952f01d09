/*
 * Gives empty channels a callback that leaves the output untouched.
 */
#include "effect/tween/tween_types.h"

bool TweenNone(float*, const float*, double, double, EaseFunc, const float*, const float*) { return true; }
