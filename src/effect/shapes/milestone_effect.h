// The milestone timeline: an effect whose update acts at set moments of its
// life. Before each update both clocks are advanced: `clock` runs with the
// elapsed time, `doubled` at twice its rate.
#pragma once

#include "effect/base/effect.h"
#include "effect/shapes/milestone_clock.h"

class CMilestoneEffect : public CEffect {
 public:
  bool Update(double step) final {
    clock.advance(elapsed, step);
    doubled.advance(elapsed, step);
    return Run(step);
  }

  milestone_clock_t clock{1.0};
  milestone_clock_t doubled{2.0};

 protected:
  using CEffect::CEffect;
  // True in the update that takes the elapsed time across x.
  bool reaches(double x) const { return clock.reaches(x); }
  // The same on the doubled clock (x in its own, doubled, seconds).
  bool reaches_doubled(double x) const { return doubled.reaches(x); }
  // The update proper, with the clocks already advanced.
  virtual bool Run(double step) = 0;
};
