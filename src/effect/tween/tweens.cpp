/*
 * Computes the animated values of effect items. Each callback combines a base value with the
 * operands a and b, driven by the life fraction, the raw seconds or both, and writes the result to
 * out. Nothing is kept between calls, so a value depends only on the arguments and can be computed
 * for any moment in any order. What a and b mean differs from tween to tween: goals, rates,
 * offsets or times. Only TweenCurve can return false.
 */
#include "effect/tween/tweens.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// π as the single-precision constant the effects were tuned with.
constexpr double kTweenPi = static_cast<double>(3.1415927f);

// Needs a lifetime other than 0. The result is not clamped: 3 seconds into a life of 2 gives 1.5,
// which TweenCurve relies on to go on past its goal.
double tween_fraction(double elapsed, double lifetime) { return elapsed / lifetime; }

// base + e × (A − base) over `width` floats.
void channel_lerp(float* out, const float* base, const float* a, float e, int width) {
  // An e outside 0 to 1 extrapolates: base 2, a 6 and e 1.5 give 8.
  for (int i = 0; i < width; ++i) out[i] = base[i] + e * (a[i] - base[i]);
}

// base + A × e over `width` floats.
void channel_drift(float* out, const float* base, const float* a, float e, int width) {
  for (int i = 0; i < width; ++i) out[i] = base[i] + a[i] * e;
}

D3DXVECTOR3 as_vector(const float* v) { return D3DXVECTOR3(v[0], v[1], v[2]); }

void store_vector(float* out, const D3DXVECTOR3& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

}  // namespace

template <int Width>
bool TweenLerp(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
               const float* a, const float* b) {
  (void)b;
  channel_lerp(out, base, a, easing(tween_fraction(elapsed, lifetime)), Width);
  return true;
}
// The template bodies are visible only here and the header declares these widths extern, so a new
// width needs a line in both places.
template bool TweenLerp<1>(float*, const float*, double, double, EaseFunc, const float*, const float*);
template bool TweenLerp<2>(float*, const float*, double, double, EaseFunc, const float*, const float*);
template bool TweenLerp<3>(float*, const float*, double, double, EaseFunc, const float*, const float*);
template bool TweenLerp<4>(float*, const float*, double, double, EaseFunc, const float*, const float*);

template <int Width>
bool TweenLerpFraction(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
                       const float* a, const float* b) {
  // With b[0] at 0.25 and a life of 4 the span is 1 second, so half a second in the easing
  // receives 0.5.
  const double span = static_cast<double>(b[0]) * lifetime;
  float v = 1.0f;
  if (span > 0) {
    const float eased = easing(elapsed / span);
    // The cap is on the eased value, not on the time, so a is held only by an easing that stays at
    // 1 or above beyond the span.
    if (!(eased > 1.0f)) v = eased;
  }
  channel_lerp(out, base, a, v, Width);
  return true;
}
template bool TweenLerpFraction<1>(float*, const float*, double, double, EaseFunc, const float*, const float*);
template bool TweenLerpFraction<2>(float*, const float*, double, double, EaseFunc, const float*, const float*);

bool TweenEnvelope(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
                   const float* a, const float* b) {
  const double f = tween_fraction(elapsed, lifetime);
  double w;
  // With a[0] at 0 this branch is not taken for any f from 0 up, so nothing divides by 0 and the
  // value starts at full strength.
  if (f < a[0]) {
    w = f / a[0];
  } else if (f < b[0]) {
    w = 1.0;
  } else {
    // A fall that starts at the very end (B = 1) has no room: the value is
    // already at its end, not 0 / 0.
    const double room = 1.0 - static_cast<double>(b[0]);
    // With b[0] at 0.7, f = 0.85 gives 0.15 / 0.3, a weight of one half.
    w = room > 0 ? (1.0 - f) / room : 0.0;
  }
  out[0] = easing(w) * base[0];
  return true;
}

template <int Width>
bool TweenDrift(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
                const float* a, const float* b) {
  (void)lifetime;
  (void)b;
  // The lifetime plays no part: with EaseLinear, an a of 3 adds 6 after 2 seconds however long the
  // item lives.
  channel_drift(out, base, a, easing(elapsed), Width);
  return true;
}
template bool TweenDrift<1>(float*, const float*, double, double, EaseFunc, const float*, const float*);
template bool TweenDrift<3>(float*, const float*, double, double, EaseFunc, const float*, const float*);
template bool TweenDrift<4>(float*, const float*, double, double, EaseFunc, const float*, const float*);

bool AccelerateVec3(float* out, const float* base, double elapsed, double, EaseFunc easing, const float* a,
                    const float* b) {
  const float s = easing(elapsed);
  // With base 0, a 10, b −4 and s 2 this gives 20 − 8 = 12.
  for (int i = 0; i < 3; ++i) out[i] = base[i] + a[i] * s + b[i] * s * s / 2;
  return true;
}

bool TweenArc(float* out, const float* base, double elapsed, double lifetime, EaseFunc, const float* a,
              const float*) {
  const double f = tween_fraction(elapsed, lifetime);
  const auto ff = static_cast<float>(f);
  out[0] = base[0] + ff * (a[0] - base[0]);
  out[2] = base[2] + ff * (a[2] - base[2]);
  // a[1] is the height of the peak, reached at f = 0.5, not the landing height. The absolute value
  // keeps the path on the same side of the base when f passes 1.
  out[1] = base[1] + static_cast<float>(std::fabs(std::sin(kTweenPi * f))) * (a[1] - base[1]);
  return true;
}

bool TweenBounce(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
                 const float* a, const float*) {
  const float p = easing(tween_fraction(elapsed, lifetime));
  float g, height;
  if (p < 0.5f) {
    // The first hop peaks at p = 0.25, with 35 % of the ground covered.
    g = 2 * p * 0.7f;
    height = static_cast<float>(std::sin(2 * kTweenPi * p)) * a[1];
  } else {
    // q restarts at 0, so ground 0.7 and height 0 join the first hop without a jump. At p = 0.75
    // the ground is 0.85 and the height half of a[1].
    const float q = 2 * (p - 0.5f);
    g = 0.7f + 0.3f * q;
    height = static_cast<float>(std::sin(kTweenPi * q)) * a[1] / 2;
  }
  out[0] = base[0] + g * a[0];
  out[1] = base[1] + height;
  out[2] = base[2] + g * a[2];
  return true;
}

D3DXVECTOR3 CurvePoint(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, double a) {
  const auto t = static_cast<float>(a);
  // Control points one quarter before and after p1 give both segments the same velocity there, so
  // the motion has no kink.
  const D3DXVECTOR3 quarter = (p2 - p0) / 4;
  D3DXVECTOR3 g, h, l;
  float c;
  if (t < 0.5f) {
    c = 2 * t;
    g = p0;
    l = p1;
    h = p1 - quarter;
  } else {
    c = 2 * t - 1;
    g = p1;
    l = p2;
    h = p1 + quarter;
  }
  // A quadratic Bézier curve from g to l with control point h; c = 0.5 gives g / 4 + h / 2 + l /
  // 4.
  return g + 2 * c * (h - g) + c * c * (l - 2 * h + g);
}

bool TweenCurve(float* out, const float* base, double elapsed, double lifetime, EaseFunc, const float* a,
                const float* b) {
  const D3DXVECTOR3 start = as_vector(base), end = as_vector(a);
  // b is an offset from the midpoint: between two ends at y 2, a b with y 4 makes the curve pass
  // through y 6 halfway.
  const D3DXVECTOR3 middle = (start + end) / 2 + as_vector(b);
  const D3DXVECTOR3 point = CurvePoint(start, middle, end, tween_fraction(elapsed, lifetime));
  store_vector(out, point);
  // The test holds from the first call, so a point at or below 0 asks to stop even before the
  // lifetime is over.
  return point.y > 0;
}

// Only for tweens that do not call their easing: one that does would jump to the number as if it
// were an address.
EaseFunc EaseSlotPhase(int phase) {
  return reinterpret_cast<EaseFunc>(static_cast<intptr_t>(phase));  // NOLINT: a number, never called
}

int PhaseOfEaseSlot(EaseFunc slot) { return static_cast<int>(reinterpret_cast<intptr_t>(slot)); }

bool TweenSwoop(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
                const float* a, const float* b) {
  const double f = tween_fraction(elapsed, lifetime);
  if (f < 0.15) {
    // The square root makes the toss quick at first: half the way to a is done at f = 0.0375.
    channel_lerp(out, base, a, static_cast<float>(std::sqrt(f / 0.15)), 3);
  } else if (f < 0.6) {
    // Starts from a, where the toss ended. The power 1.5 makes a slow start: at f = 0.375 about 35
    // % of the way to b is done.
    channel_lerp(out, a, b, static_cast<float>(std::pow((f - 0.15) / 0.45, 1.5)), 3);
  } else {
    for (int i = 0; i < 3; ++i) out[i] = b[i];
  }
  // Clamping freezes the sway during toss and rest but does not remove it: x keeps a constant
  // offset of up to 0.3 there.
  const double tau = std::clamp(elapsed, 0.15 * lifetime, 0.6 * lifetime);
  out[0] += static_cast<float>(0.3 * std::sin(4 * (PhaseOfEaseSlot(easing) / 100.0 + tau)));
  return true;
}

bool TweenSwing(float* out, const float* base, double elapsed, double lifetime, EaseFunc, const float* a,
                const float* b) {
  const double f = tween_fraction(elapsed, lifetime);
  if (f >= 0.6) {
    out[0] = base[0];
    out[1] = base[1];
    return true;
  }
  // b[1] is the whole turn of the middle part: with b[0] 0 and b[1] 2π, f = 0.375 gives a phase of
  // π and so the base value.
  const double phase = f < 0.15 ? b[0] : b[0] + b[1] * (f - 0.15) / 0.45;
  channel_lerp(out, base, a, static_cast<float>(std::fabs(std::sin(phase))), 2);
  return true;
}

bool TweenOrbit(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
                const float* a, const float* b) {
  float polar[3];
  // Here base is the centre and a the starting place in polar form. Angles are interpolated as
  // plain numbers, so an azimuth difference above 2π makes more than one round.
  channel_lerp(polar, a, b, easing(tween_fraction(elapsed, lifetime)), 3);
  const float azimuth = polar[0], elevation = polar[1], radius = polar[2];
  out[0] = base[0] + radius * std::cos(azimuth) * std::cos(elevation);
  out[1] = base[1] + radius * std::sin(elevation);
  out[2] = base[2] + radius * std::sin(azimuth) * std::cos(elevation);
  return true;
}

bool TweenWobble(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
                 const float* a, const float* b) {
  const float e = easing(tween_fraction(elapsed, lifetime));
  // Uses seconds, so the wobble's pace does not depend on the lifetime. At 0 the cosine is 1, so
  // the item starts one radius off the line along the heading.
  const float turn = b[0] * static_cast<float>(elapsed);
  const float radius = b[1], heading = b[2];
  const float swing = radius * std::cos(turn);
  channel_lerp(out, base, a, e, 3);
  out[0] += swing * std::cos(heading);
  out[1] += radius * std::sin(turn);
  out[2] += swing * std::sin(heading);
  return true;
}
