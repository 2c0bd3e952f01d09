// What the effect-frame benchmarks share: the calling thread's CPU clock,
// one frame of the effects as the 3-D layer runs it (every pass drawn),
// whether effects or render items are still live, and the cost of one frame
// (CPU milliseconds and heap allocations). Include it in one source of a
// program: it brings the allocation counter.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>

#include "allocation_counter.h"
#include "effect/base/effect_table.h"
#include "effect/camera/effect_camera.h"
#include "effect/factory/builder_registry.h"
#include "effect/frame/effect_frame.h"
#include "effect/render/vertex_mgr.h"
#include "framework/graphics/d3d_application.h"
#include "platform/d3d9/device_extras.h"
#include "plib/xorshift.h"

namespace bench_effects {

inline double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

inline void frame(double step) {
  effect_camera.Setup();
  UpdateEffects(step);
  for (int32_t pass : {0, 6, 2, 5, 8}) DrawEffects(pass, 0xFFFFFFFFu);
}

inline bool items_live() {
  for (const CVertexMgr* m : vertex_mgr_table)
    if (m && m->in_use()) return true;
  return false;
}

inline bool effects_live() {
  for (const CEffect* e : effect_table.slots)
    if (e) return true;
  return false;
}

// Whether the runs of effect `id` can go: false, with the benchmark skipped,
// without a device (`prepared` false) or when the id is not live; else the
// program-wide engine is seeded the same for every benchmark.
inline bool start_runs(benchmark::State& state, bool prepared, int32_t id) {
  if (!prepared) {
    state.SkipWithError("no recording device");
    return false;
  }
  if (!EffectIdLive(id)) {
    state.SkipWithError("the id is not live in this build");
    return false;
  }
  plovik::Xorshift::global() =
      plovik::Xorshift::xorshift_t<128>{0x12345678u, 0x9ABCDEF0u, 0x0F1E2D3Cu, 0x4B5A6978u};
  return true;
}

// Calls measured(frame) while effects or items are live and fewer than
// `most` frames have run (`frames` counts them; `measured` adds one each).
template <class Measured, class Frame>
void run_until_empty(Measured&& measured, Frame&& frame, const int& frames, int most) {
  while ((effects_live() || items_live()) && frames < most) measured(frame);
}

struct frame_cost_t {
  double ms;
  uint64_t allocations;
};

// Runs `work` and what it cost; the device's record of calls is emptied
// afterwards, so a long run does not grow it.
template <class Work>
frame_cost_t measure(Work&& work) {
  const uint64_t before = bench::allocations.load(std::memory_order_relaxed);
  const double start = thread_cpu_ms();
  work();
  const frame_cost_t cost{thread_cpu_ms() - start,
                          bench::allocations.load(std::memory_order_relaxed) - before};
  platform::d3d9::clear_recorded_calls(g_D3DApp->device);
  return cost;
}

}  // namespace bench_effects
