// The tween callbacks of the effect layer: each turns a channel's base value,
// the item's elapsed time and lifetime, its easing and operands A and B into
// the channel's value. f below is elapsed / lifetime (double), e the easing.
#pragma once

#include "effect/tween/tween_types.h"
#include "platform/d3dx9/d3dx9math.h"

#define EFFECT_TWEEN(name)                                                                                   \
  bool name(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing, const float* a, \
            const float* b)

// base + e(f) × (A − base) on Width floats.
template <int Width>
EFFECT_TWEEN(TweenLerp);
extern template EFFECT_TWEEN(TweenLerp<1>);
extern template EFFECT_TWEEN(TweenLerp<2>);
extern template EFFECT_TWEEN(TweenLerp<3>);
extern template EFFECT_TWEEN(TweenLerp<4>);
inline constexpr TweenFunc TweenFloat = TweenLerp<1>;
inline constexpr TweenFunc TweenVec2 = TweenLerp<2>;
inline constexpr TweenFunc TweenVec3 = TweenLerp<3>;
inline constexpr TweenFunc TweenVec4 = TweenLerp<4>;
// The four-float form for colours and texture rectangles.
inline constexpr TweenFunc TweenColor = TweenLerp<4>;
// base + min(e(f / B[0]), 1) × (A − base) on Width floats: A is reached at
// the fraction B[0] of the life and held. With no room to grow (B[0] × the
// lifetime not above 0) the value is A from the start.
template <int Width>
EFFECT_TWEEN(TweenLerpFraction);
extern template EFFECT_TWEEN(TweenLerpFraction<1>);
extern template EFFECT_TWEEN(TweenLerpFraction<2>);
inline constexpr TweenFunc TweenFloatFraction = TweenLerpFraction<1>;
inline constexpr TweenFunc TweenVec2Fraction = TweenLerpFraction<2>;
// e(w) × base: w rises f / A over the first A of the life, holds 1 until B,
// then falls (1 − f) / (1 − B) to 0 at the end.
EFFECT_TWEEN(TweenEnvelope);
// base + A × e(elapsed) on Width floats: the easing takes seconds, so with
// EaseLinear A is a rate per second.
template <int Width>
EFFECT_TWEEN(TweenDrift);
extern template EFFECT_TWEEN(TweenDrift<1>);
extern template EFFECT_TWEEN(TweenDrift<3>);
extern template EFFECT_TWEEN(TweenDrift<4>);
inline constexpr TweenFunc DriftFloat = TweenDrift<1>;
inline constexpr TweenFunc DriftVec3 = TweenDrift<3>;
inline constexpr TweenFunc DriftVec4 = TweenDrift<4>;
// base + A s + B s² / 2 with s = e(elapsed): start velocity A, acceleration B.
EFFECT_TWEEN(AccelerateVec3);
// A hop from base to (A.x, base.y, A.z) topping out A.y − base.y above the
// base; moves linearly in f, the easing is not used.
EFFECT_TWEEN(TweenArc);
// Two hops along the offset A with p = e(f): 70 % of it at full height A.y,
// then the last 30 % at half height.
EFFECT_TWEEN(TweenBounce);
// The two-segment curve from base through (base + A) / 2 + B to A; true only
// while the written y is above 0, so an item let run past its lifetime keeps
// falling until it reaches the ground.
EFFECT_TWEEN(TweenCurve);
// Tossed up from base to A in the first 15 % of the life, falling to B by
// 60 %, resting there; x sways by 0.3 sin(4 (k / 100 + τ)) with k the phase
// held in the easing slot (EaseSlotPhase) and τ the elapsed time clamped to
// [0.15, 0.6] × lifetime.
EFFECT_TWEEN(TweenSwoop);
// Two floats: base + (A − base) |sin phase| while f < 0.6, the phase B[0]
// until 0.15 then turning by B[1] over the next 0.45; base afterwards.
EFFECT_TWEEN(TweenSwing);
// base + radius × D(azimuth, elevation), the three interpolated from A to B
// (each holding azimuth, elevation, radius) by e(f).
EFFECT_TWEEN(TweenOrbit);
// A line from base to A by e(f), wobbling about it on a circle: B holds the
// angular speed ω (radians per second of elapsed time), the radius and the
// circle's heading φ; the offset is radius × (cos ωt cos φ, sin ωt,
// cos ωt sin φ). Always goes on.
EFFECT_TWEEN(TweenWobble);

#undef EFFECT_TWEEN

// The names other effect families use for the same callbacks.
inline constexpr TweenFunc TweenFloatRate = DriftFloat;
inline constexpr TweenFunc TweenVec3Rate = DriftVec3;
inline constexpr TweenFunc TweenVec4Rate = DriftVec4;
inline constexpr TweenFunc TweenBallistic = AccelerateVec3;
inline constexpr TweenFunc TweenToss = TweenSwoop;
inline constexpr TweenFunc TweenTossPair = TweenSwing;
inline constexpr TweenFunc TweenSpherical = TweenOrbit;

// TweenSwoop reads its easing slot as an integer phase in hundredths: the
// slot value that carries `phase`, and the phase a slot carries.
EaseFunc EaseSlotPhase(int phase);
int PhaseOfEaseSlot(EaseFunc slot);

// The curve of TweenCurve at fraction a (rounded to float): two quadratic
// segments, P0 to P1 and P1 to P2, meeting at P1 with a tangent parallel to
// P2 − P0; past a = 1 the second segment's parabola goes on.
D3DXVECTOR3 CurvePoint(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, double a);
