// The monotonic clock in seconds on which every frame step and timer of the
// program is measured.
#pragma once

#include <atomic>

// Seconds since set-up that never decrease, over a raw time source.
class monotonic_clock_t {
 public:
  // Raw seconds from any fixed origin.
  using source_t = double (*)();
  explicit monotonic_clock_t(source_t source);
  monotonic_clock_t(const monotonic_clock_t&) = delete;
  monotonic_clock_t& operator=(const monotonic_clock_t&) = delete;

  // Seconds since construction, never less than a value returned before: a
  // source that steps back repeats the largest value instead.
  double read();

 private:
  source_t source_;
  double start_;
  std::atomic<double> largest_{0.0};
};

// CLOCK_MONOTONIC in seconds.
double ReadSteadySeconds();

// The process clock, set up on first use.
monotonic_clock_t& InitMonotonicClock();
double ReadMonotonicClock();
// Every time measurement of the program uses this.
double GetMonotonicTime();
