// Tween kinds that reach their goal at a set fraction of the life: one that
// then holds it, and one that moves on to a second goal over the rest.
#pragma once

#include "effect/tween/tween_types.h"
#include "effect/tween/tweens.h"

// Two floats, B = (k, c): with d = k × lifetime, base + e(elapsed / d) ×
// (A − base) before d, then A + e((elapsed − d) / (lifetime − d)) ×
// ((c, c) − A). A stage with no room (its span not above 0) is at its end.
// Always goes on.
bool TweenVec2TwoStage(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
                       const float* a, const float* b);
// One float, B = k: A reached at the fraction k of the life and held (at
// once when k × lifetime is not above 0): the fraction tween by its other
// name.
inline constexpr TweenFunc TweenFloatStage = TweenFloatFraction;
