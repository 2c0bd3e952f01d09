/*
 * Turns raw steady time into seconds since construction, with an atomic maximum shared by callers
 * so that readings never fall.
 */
#include "plib/clock.h"

#include <time.h>

monotonic_clock_t::monotonic_clock_t(source_t source) : source_(source), start_(source()) {}

double monotonic_clock_t::read() {
  double value = source_() - start_;
  double largest = largest_.load(std::memory_order_relaxed);
  while (value > largest) {
    // A failed exchange reloads largest, so the loop ends once another thread has stored an equal
    // or later time.
    if (largest_.compare_exchange_weak(largest, value, std::memory_order_relaxed)) return value;
  }
  return largest;
}

double ReadSteadySeconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

monotonic_clock_t& InitMonotonicClock() {
  static monotonic_clock_t clock(&ReadSteadySeconds);
  return clock;
}

double ReadMonotonicClock() { return InitMonotonicClock().read(); }

double GetMonotonicTime() { return ReadMonotonicClock(); }
