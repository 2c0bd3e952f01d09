/*
 * Forces the numbers of a request into the range of their role. BoundEffectValue holds the rules,
 * working in double for float and integer callers alike; BoundEffectRequest applies them field by
 * field, and the parameter words apply them when they are read as floats.
 */
#include "effect/factory/effect_bounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effect/factory/effect_request.h"

namespace {

double clamp_or(double value, double low, double high, double if_nan) {
  // NaN compares false with both limits, so std::clamp would hand it back unchanged. Infinities
  // need no such test and end at a limit.
  if (std::isnan(value)) return if_nan;
  return std::clamp(value, low, high);
}

}  // namespace

double BoundEffectValue(double value, effect_bound_t role) {
  switch (role) {
    case effect_bound_t::kSize:
      return clamp_or(value, 0.0, kEffectSizeLimit, 1.0);
    case effect_bound_t::kAngle:
      if (!std::isfinite(value)) return 0.0;
      // fmod keeps the sign, which RequestAngle depends on: -5000 becomes about -4.87.
      if (std::fabs(value) > kEffectAngleLimit) return std::fmod(value, 2.0 * std::numbers::pi);
      return value;
    case effect_bound_t::kCoordinate:
      return clamp_or(value, -kEffectCoordinateLimit, kEffectCoordinateLimit, 0.0);
    case effect_bound_t::kScalar:
      return clamp_or(value, -kEffectScalarLimit, kEffectScalarLimit, 0.0);
    case effect_bound_t::kIndex:
      // Clamping first keeps the result within int32, so the cast in BoundEffectInt is defined.
      // -3.7 gives -3.
      return std::trunc(clamp_or(value, -kEffectIndexLimit, kEffectIndexLimit, 0.0));
    case effect_bound_t::kCount:
      return std::trunc(clamp_or(value, 0.0, kEffectIndexLimit, 0.0));
    case effect_bound_t::kStartTime:
      return clamp_or(value, -kEffectStartLimit, kEffectStartLimit, 0.0);
  }
  return 0.0;
}

EffectRequest BoundEffectRequest(const EffectRequest& request) {
  EffectRequest bounded = request;
  for (int i = 0; i < 3; ++i) {
    bounded.position[i] = BoundEffectFloat(request.position[i], effect_bound_t::kCoordinate);
    bounded.second_position[i] = BoundEffectFloat(request.second_position[i], effect_bound_t::kCoordinate);
    bounded.facing[i] = BoundEffectFloat(request.facing[i], effect_bound_t::kCoordinate);
  }
  // Replaces the coordinate bound the loop gave this element. It starts from the raw value, since
  // an angle already clamped to 1e6 would reduce to a different direction.
  bounded.facing[0] = BoundEffectFloat(request.facing[0], effect_bound_t::kAngle);
  bounded.size = BoundEffectFloat(request.size, effect_bound_t::kSize);
  bounded.start_time = BoundEffectValue(request.start_time, effect_bound_t::kStartTime);
  bounded.parameter1 = BoundEffectInt(request.parameter1, effect_bound_t::kIndex);
  return bounded;
}

float effect_word_t::real() const {
  return BoundEffectFloat(std::bit_cast<float>(bits), effect_bound_t::kScalar);
}

int32_t effect_word_t::truncated() const {
  return BoundEffectInt(std::bit_cast<float>(bits), effect_bound_t::kIndex);
}

float RequestAngle(const EffectRequest& request) {
  // For example, -90 becomes 270, and a negative facing then turns it into 90, about 1.571
  // radians. 360 is added only once, so the result is not reduced to a single turn.
  float degrees = request.parameter2.real();
  if (degrees < 0.0f) degrees += 360.0f;
  if (request.facing[0] < 0.0f) degrees = 360.0f - degrees;
  return degrees * 0.017453292f;
}
