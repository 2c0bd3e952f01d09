// The big area spells frame by frame on the recording device: each made from
// its id (the curse rain, 422: 700 drops of 15 items and 4 ring meshes each
// in 2 s; the uppercut star, 423: 157 uppercuts; the world end, 419) and
// stepped at 60 steps a second, every pass drawn, until the
// effect table and the item managers are empty. A frame's figure is the
// calling thread's CPU time and the heap allocations of its update and draws.
// Counters: the worst frame's CPU milliseconds over all runs (target: under
// 2) and its share of the 16.7-ms frame budget, the worst frame after the
// first second (steady: the item pools and mesh lists are warm), the most
// allocations in one frame and in one steady frame, the peak of live render
// items and of live mesh effects, and the load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "effect/base/effect_table.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/frame/effect_frame.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/render/vertex_mgr.h"
#include "effect_device.h"
#include "effect_frame_runs.h"
#include "effect_pictures.h"
#include "load_average.h"
#include "plib/resource_path.h"
#include "plib/xorshift.h"

void register_effect_catalogue();

namespace {

constexpr double kStep = 1.0 / 60;
constexpr double kFrameBudgetMs = 1000.0 / 60;
constexpr int kMaxFrames = 60 * 20;
// Frames from which a run counts as steady.
constexpr int kSteadyFrom = 60;

bool prepare() {
  static const bool ready = [] {
    if (!bench_support::open_effect_device()) return false;
    InstallFolderTables();
    for (const char* name : {"hit2", "wind_00", "ball_03", "effect06", "effect01", "smoke_00", "ball_02",
                             "effect09", "circle_17", "ring00"})
      if (!bench_support::add_effect_picture(name)) return false;
    register_effect_catalogue();
    return true;
  }();
  return ready;
}

struct live_t {
  size_t items = 0;
  size_t meshes = 0;
};

live_t live_now() {
  live_t live;
  for (const CVertexMgr* m : vertex_mgr_table)
    if (m) live.items += m->slots.size() - m->free_slots.size();
  for (const CEffect* e : effect_table.slots) live.meshes += dynamic_cast<const CEffectModel*>(e) != nullptr;
  return live;
}

void frame() { bench_effects::frame(kStep); }

struct run_t {
  double worst_ms = 0, steady_worst_ms = 0;
  uint64_t worst_allocations = 0, steady_worst_allocations = 0;
  size_t peak_items = 0, peak_meshes = 0;
  int frames = 0;
};

run_t run_spell(int32_t id) {
  EffectRequest request;
  request.effect_id = id;
  request.size = 1.0f;
  run_t run;
  auto measured = [&run](auto&& work) {
    const bench_effects::frame_cost_t cost = bench_effects::measure(work);
    run.worst_ms = std::max(run.worst_ms, cost.ms);
    run.worst_allocations = std::max(run.worst_allocations, cost.allocations);
    if (run.frames >= kSteadyFrom) {
      run.steady_worst_ms = std::max(run.steady_worst_ms, cost.ms);
      run.steady_worst_allocations = std::max(run.steady_worst_allocations, cost.allocations);
    }
    const live_t live = live_now();
    run.peak_items = std::max(run.peak_items, live.items);
    run.peak_meshes = std::max(run.peak_meshes, live.meshes);
    ++run.frames;
  };
  measured([&] {
    DropEffectResult(CreateEffect(request));
    frame();
  });
  bench_effects::run_until_empty(measured, frame, run.frames, kMaxFrames);
  return run;
}

void BM_BigSpellFrames(benchmark::State& state) {
  const auto id = static_cast<int32_t>(state.range(0));
  if (!bench_effects::start_runs(state, prepare(), id)) return;
  run_t worst;
  double frames = 0, runs = 0;
  for (auto _ : state) {
    const run_t run = run_spell(id);
    worst.worst_ms = std::max(worst.worst_ms, run.worst_ms);
    worst.steady_worst_ms = std::max(worst.steady_worst_ms, run.steady_worst_ms);
    worst.worst_allocations = std::max(worst.worst_allocations, run.worst_allocations);
    worst.steady_worst_allocations = std::max(worst.steady_worst_allocations, run.steady_worst_allocations);
    worst.peak_items = std::max(worst.peak_items, run.peak_items);
    worst.peak_meshes = std::max(worst.peak_meshes, run.peak_meshes);
    frames += run.frames;
    ++runs;
    ClearEffects();
  }
  state.counters["worst_frame_cpu_ms"] = worst.worst_ms;
  state.counters["worst_of_budget"] = worst.worst_ms / kFrameBudgetMs;
  state.counters["steady_worst_ms"] = worst.steady_worst_ms;
  state.counters["worst_frame_allocs"] = static_cast<double>(worst.worst_allocations);
  state.counters["steady_frame_allocs"] = static_cast<double>(worst.steady_worst_allocations);
  state.counters["peak_items"] = static_cast<double>(worst.peak_items);
  state.counters["peak_meshes"] = static_cast<double>(worst.peak_meshes);
  state.counters["frames_per_run"] = frames / runs;
  state.counters["load"] = bench_support::load_average();
}

BENCHMARK(BM_BigSpellFrames)->Arg(422)->Arg(423)->Arg(419)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_MAIN_WITH_UPTIME();
