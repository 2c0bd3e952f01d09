#include "effect/fades/field_fade.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace efEffect {

namespace {

constexpr int32_t kFieldFadePass = 16;

}  // namespace

CFieldFade::CFieldFade(float target_value, double duration_seconds, double delay_seconds)
    : CEffect(kFieldFadePass), duration(duration_seconds), delay(delay_seconds), target(target_value) {
  Register(kRegisterFreeSlot);
}

bool CFieldFade::Update(double) {
  if (elapsed < delay) return true;
  // A negative duration would never end: it counts as 0.
  if (!(duration > 0)) return false;
  return std::min((elapsed - delay) / duration, 1.0) < 1.0;
}

}  // namespace efEffect

efEffect::CFieldFade* SpawnFieldFade(double duration, float target, double delay) {
  if (duration == 0 && delay == 0) return nullptr;
  // Battle data: a span that never ends is refused.
  if (!std::isfinite(duration) || !std::isfinite(delay)) return nullptr;
  return new (std::nothrow) efEffect::CFieldFade(target, duration, delay);
}
