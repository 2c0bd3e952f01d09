// A timed marker in pass 16: the backdrop effects leave one behind when they
// end, so that a span of time is known to be taken.
#pragma once

#include "effect/base/effect.h"

namespace efEffect {

class CFieldFade : public CEffect {
 public:
  // Pass 16, registered.
  CFieldFade(float target, double duration, double delay);

  // True while waiting for the delay, then while (elapsed − delay) / duration
  // is below 1; false once the delay has passed when the duration is 0 or
  // less.
  bool Update(double step) override;

  double duration;
  double delay;
  float start = 1.0f;
  float target;
};

}  // namespace efEffect

// Null when both the duration and the delay are 0, when either is not
// finite, or when it cannot be made.
efEffect::CFieldFade* SpawnFieldFade(double duration, float target, double delay);
