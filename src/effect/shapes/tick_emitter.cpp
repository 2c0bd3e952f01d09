#include "effect/shapes/tick_emitter.h"

#include <algorithm>

#include "effect/tween/emit_rate.h"

CTickEmitter::CTickEmitter(int32_t pass, double emit_interval, double end, double start_time)
    : CEffect(pass, start_time), interval(emit_interval), end_time(end) {}

bool CTickEmitter::Prepare(double) { return true; }

bool CTickEmitter::Going() const { return elapsed < end_time && emitted < count_limit; }

bool CTickEmitter::Update(double step) {
  if (!Prepare(step)) return false;
  const unsigned ticks = std::min(CountTicks(interval, elapsed, step), kMaxTicksPerUpdate);
  for (unsigned j = 0; j < ticks && emitted < count_limit; ++j) {
    Emit(j, step);
    ++emitted;
  }
  return Going();
}
