/*
 * Runs each update as prepare, emit per tick, then the test for going on; the emission count is
 * shared by the last two.
 */
#include "effect/shapes/tick_emitter.h"

CTickEmitter::CTickEmitter(int32_t pass, double emit_interval, double end, double start_time)
    : CEffect(pass, start_time), interval(emit_interval), end_time(end) {}

bool CTickEmitter::Prepare(double) { return true; }

bool CTickEmitter::Going() const { return elapsed < end_time && emitted < count_limit; }

bool CTickEmitter::Update(double step) {
  if (!Prepare(step)) return false;
  ForEachTick(interval, elapsed, step, [&](unsigned j) {
    // Checked before each tick, so the limit holds even partway through an update.
    if (emitted >= count_limit) return false;
    Emit(j, step);
    ++emitted;
    return true;
  });
  return Going();
}
