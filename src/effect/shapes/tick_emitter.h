// The tick emitter: an effect that emits once per tick of its interval (the
// ticks CountTicks gives for the effect's elapsed time and step) until an end
// time or a number of emissions; the derived class gives what one emission
// makes and may prepare values shared by the ticks of one update.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "effect/base/effect.h"
#include "effect/tween/emit_rate.h"

// The most ticks one update emits: a huge step or a tiny interval from bad
// data would otherwise emit without end.
constexpr unsigned kMaxTicksPerUpdate = 1024;

// The ticks of `interval` the step passed, at most kMaxTicksPerUpdate.
inline unsigned BoundedTicks(double interval, double elapsed, double step) {
  return std::min(CountTicks(interval, elapsed, step), kMaxTicksPerUpdate);
}

// For an effect with several emission streams: calls emit(j) once per tick
// of `interval` the step passed (j from 0, at most kMaxTicksPerUpdate),
// stopping early when emit returns false. Returns how many calls went on.
template <class Emit>
unsigned ForEachTick(double interval, double elapsed, double step, Emit&& emit) {
  const unsigned ticks = BoundedTicks(interval, elapsed, step);
  for (unsigned j = 0; j < ticks; ++j)
    if (!emit(j)) return j;
  return ticks;
}

class CTickEmitter : public CEffect {
 public:
  static constexpr unsigned kMaxTicksPerUpdate = ::kMaxTicksPerUpdate;
  static constexpr uint32_t kNoCountLimit = std::numeric_limits<uint32_t>::max();

  // Runs Prepare, then Emit once per tick (index j from 0, every tick seeing
  // the same elapsed time), then answers Going.
  bool Update(double step) override;

  double interval;
  // The effect goes on while elapsed < end_time and fewer than count_limit
  // emissions have been made (the defaults of Going).
  double end_time;
  uint32_t count_limit = kNoCountLimit;
  uint32_t emitted = 0;

 protected:
  CTickEmitter(int32_t pass, double interval, double end_time, double start_time = 0.0);

  // Before the ticks of an update; false ends the effect at once, without
  // emitting.
  virtual bool Prepare(double step);
  // One emission; `tick` counts the ticks of this update from 0.
  virtual void Emit(unsigned tick, double step) = 0;
  // After the ticks: true while the effect goes on.
  virtual bool Going() const;
};
