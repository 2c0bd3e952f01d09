/*
 * Computes a step's progress frame by frame: setup arms the record and adds its length to a shared
 * total, then repeated progress calls accumulate time and ease it.
 */
#include "script/scene/tween_record.h"

#include <algorithm>
#include <cmath>

#include "script/scenario_state.h"

double& StepTimeTotal() {
  static double total = 0.0;
  return total;
}

float EaseProgress(int32_t curve, float t) {
  if (curve == 0) return t;
  // Curve 0 would make e 1 and divide by zero, so it has returned above. At t = 0.5 curve 1 gives
  // e = 0.5 and 1/3, curve -1 gives e = 2 and 2/3.
  const float e = curve < 0 ? 1.0f - static_cast<float>(curve) : 1.0f / (static_cast<float>(curve) + 1.0f);
  return 1.0f - (e / ((e - 1.0f) * t + 1.0f) - 1.0f) / (e - 1.0f);
}

void TweenRecord::Init() {
  *this = TweenRecord{};
  Progress(-1.0);
}

void TweenRecord::Setup(uint32_t new_kind, int32_t new_curve, double new_duration, float new_first,
                        float new_second) {
  name.clear();
  kind = new_kind;
  first = new_first;
  second = new_second;
  curve = new_curve;
  state = kStepActive;
  duration = new_duration;
  if (new_duration > 0)
    state |= kStepWait;
  else
    duration = std::fabs(new_duration);
  Progress(-1.0);
  StepTimeTotal() += duration;
}

void TweenRecord::SetupValue(uint32_t new_kind, float new_first, double new_duration) {
  Setup(new_kind, 0, new_duration, new_first, 0.0f);
}

float TweenRecord::Progress(double dt) {
  if (duration == 0 || Scenario().skip_mode) return 1.0f;
  if (dt < 0) {
    started = 0;
    return 0.0f;
  }
  // The first call only starts the clock; its dt isn't counted.
  if (!started) {
    started = 1;
    elapsed = 0;
    return 0.0f;
  }
  // The clamp makes the equality below exact, so the last frame returns exactly 1.
  elapsed = std::min(elapsed + dt, duration);
  if (elapsed == duration) return 1.0f;
  return EaseProgress(curve, static_cast<float>(elapsed / duration));
}
