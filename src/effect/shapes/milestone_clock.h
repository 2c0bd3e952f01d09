// Milestones on an effect's timeline: a moment X is reached in the one
// update whose step takes the clock across it (c − dt < X ≤ c). Some effects
// run a second clock at a multiple of the elapsed time (a doubled clock, rate
// 2); the same rule holds on it with the step scaled alike.
//
// c − dt, computed, is not always the clock of the update before in floating
// point (0.26666… − 0.01666… gives 0.25 where the sum of the steps had been
// 0.24999…), so a moment could fall between two updates and be missed, or
// be reached twice. When the last advance's time is within rounding of
// c − dt, it is the start of the step instead, so that the steps of an
// effect tile its timeline.
#pragma once

#include <cmath>

class milestone_clock_t {
 public:
  explicit milestone_clock_t(double rate = 1.0) : rate_(rate) {}

  // Takes the effect's elapsed time (after the step) and the step.
  void advance(double elapsed, double step) {
    const double previous = now_;
    now_ = elapsed * rate_;
    step_ = step * rate_;
    start_ = now_ - step_;
    if (advanced_ && std::fabs(previous - start_) <= 1e-9 * std::fmax(1.0, std::fabs(start_))) start_ = previous;
    advanced_ = true;
  }
  // True in the update that crosses x: now − step < x ≤ now.
  bool reaches(double x) const { return start_ < x && x <= now_; }
  // The clock's time and the last step on it.
  double now() const { return now_; }
  double step() const { return step_; }
  // The clock's time at the start of the last step (now − step).
  double start() const { return start_; }
  double rate() const { return rate_; }

 private:
  double rate_;
  double now_ = 0.0;
  double step_ = 0.0;
  double start_ = 0.0;
  bool advanced_ = false;
};
