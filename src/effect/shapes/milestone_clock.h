// Milestones on an effect's timeline: a moment X is reached in the one
// update whose step takes the clock across it (c − dt < X ≤ c). Some effects
// run a second clock at a multiple of the elapsed time (a doubled clock, rate
// 2); the same rule holds on it with the step scaled alike.
#pragma once

class milestone_clock_t {
 public:
  explicit milestone_clock_t(double rate = 1.0) : rate_(rate) {}

  // Takes the effect's elapsed time (after the step) and the step.
  void advance(double elapsed, double step) {
    now_ = elapsed * rate_;
    step_ = step * rate_;
  }
  // True in the update that crosses x: now − step < x ≤ now.
  bool reaches(double x) const { return now_ - step_ < x && x <= now_; }
  // The clock's time and the last step on it.
  double now() const { return now_; }
  double step() const { return step_; }
  double rate() const { return rate_; }

 private:
  double rate_;
  double now_ = 0.0;
  double step_ = 0.0;
};
