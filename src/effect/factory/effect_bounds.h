// The one bound every value of an effect request passes through before a
// builder reads it. Requests are battle data, so a value may be NaN,
// infinite, huge or negative; each role has a safe range:
//   size        NaN → 1; within [0, 1000]
//   angle       NaN, ±inf → 0; beyond ±4096 rad reduced modulo 2π
//   coordinate  NaN → 0; within ±1e6 (positions, directions)
//   scalar      NaN → 0; within ±1e5 (speeds, degrees, float parameters)
//   index       truncated toward zero; NaN → 0; within ±1024 (kinds,
//               indices, integer parameters)
//   count       as index, and negative → 0
//   start time  NaN → 0; within [−60, 60] s
#pragma once

#include <cstdint>

struct EffectRequest;

enum class effect_bound_t : uint8_t { kSize, kAngle, kCoordinate, kScalar, kIndex, kCount, kStartTime };

constexpr float kEffectSizeLimit = 1000.0f;
constexpr float kEffectAngleLimit = 4096.0f;
constexpr float kEffectCoordinateLimit = 1e6f;
constexpr float kEffectScalarLimit = 1e5f;
constexpr int32_t kEffectIndexLimit = 1024;
constexpr double kEffectStartLimit = 60.0;

// The value bounded for its role (index and count: an integral value).
double BoundEffectValue(double value, effect_bound_t role);

inline float BoundEffectFloat(float value, effect_bound_t role) {
  return static_cast<float>(BoundEffectValue(value, role));
}
inline int32_t BoundEffectInt(double value, effect_bound_t role) {
  return static_cast<int32_t>(BoundEffectValue(value, role));
}

// A copy of the request with every field bounded for its role (the two
// parameter words stay as they are: their readings bound themselves).
EffectRequest BoundEffectRequest(const EffectRequest& request);
