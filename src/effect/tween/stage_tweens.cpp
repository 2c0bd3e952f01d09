#include "effect/tween/stage_tweens.h"

namespace {

// How far along a stage of `span` seconds is `into` seconds in: 1 for a
// stage without room (a fraction of 0, bad data), so nothing divides by 0.
double stage_fraction(double into, double span) { return span > 0.0 ? into / span : 1.0; }

float lerp(float from, float to, float e) { return from + e * (to - from); }

}  // namespace

bool TweenVec2TwoStage(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
                       const float* a, const float* b) {
  const double d = static_cast<double>(b[0]) * lifetime;
  if (elapsed < d) {
    const float e = easing(stage_fraction(elapsed, d));
    for (int i = 0; i < 2; ++i) out[i] = lerp(base[i], a[i], e);
  } else {
    const float e = easing(stage_fraction(elapsed - d, lifetime - d));
    for (int i = 0; i < 2; ++i) out[i] = lerp(a[i], b[1], e);
  }
  return true;
}
