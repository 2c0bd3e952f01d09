// The animation vocabulary's two function kinds and the channel that pairs
// them: every animated value of the effect layer is a tween callback driven
// through an easing function.
#pragma once

// An easing: a time fraction (normally 0..1) to a value, rounded to float.
using EaseFunc = float (*)(double x);

// (out value, base value, elapsed, lifetime, easing, A, B) → true while it
// wants to go on. Out, base, A and B point to floats of the channel's width.
using TweenFunc = bool (*)(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
                           const float* a, const float* b);

// The callback of an empty channel: writes nothing and goes on.
bool TweenNone(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing, const float* a,
               const float* b);

// A channel of Width floats.
template <int Width>
struct TweenChannel {
  TweenFunc func = TweenNone;
  EaseFunc ease = nullptr;
  float a[Width] = {};
  float b[Width] = {};

  bool empty() const { return func == TweenNone; }
  void set(TweenFunc f, EaseFunc e) {
    func = f;
    ease = e;
  }
  bool run(float* out, const float* base, double elapsed, double lifetime) const {
    return func(out, base, elapsed, lifetime, ease, a, b);
  }
};
