// Two heavy fire effects frame by frame on the recording device: the smoke
// disc (id 4: a smoke ball and 600 puffs) and the special fire (id 648),
// each made from its id and stepped at 60 steps a second, every pass drawn,
// until the effect table and the item managers are empty. Each iteration is
// one such run; a frame's figure is the calling thread's CPU time and the
// heap allocations of its update and draws (the spawning frame included).
// Counters: the worst frame's CPU milliseconds over all runs (target: under
// 2) and its share of the 16.7-ms frame budget, the median run's worst
// frame and the first run's (cold: the program's first request of the id),
// the most allocations in one frame (the request's own among them:
// request_allocs), the allocations per frame and the frames a run lasts.
// The load is printed before and after.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/frame/effect_frame.h"
#include "effect_device.h"
#include "effect_frame_runs.h"
#include "effect_pictures.h"
#include "framework/graphics/d3d_application.h"
#include "load_average.h"
#include "median.h"
#include "platform/d3d9/device_extras.h"
#include "plib/resource_path.h"
#include "plib/xorshift.h"

void register_effect_catalogue();

namespace {

constexpr double kStep = 1.0 / 60;
constexpr double kFrameBudgetMs = 1000.0 / 60;
constexpr int kMaxFrames = 60 * 20;

bool prepare() {
  static const bool ready = [] {
    if (!bench_support::open_effect_device()) return false;
    InstallFolderTables();
    for (const char* name : {"smoke", "smoke_00", "ball_02", "ball_03", "shine_00", "circle_04", "circle_11",
                             "explo_00", "explo_16", "stone_01", "spark_ball", "hit1", "hit2"})
      if (!bench_support::add_effect_picture(name)) return false;
    register_effect_catalogue();
    return true;
  }();
  return ready;
}

void frame() { bench_effects::frame(kStep); }

struct run_t {
  double worst_ms = 0;
  uint64_t worst_allocations = 0;
  uint64_t allocations = 0;
  uint64_t spawn_allocations = 0;
  int frames = 0;
};

run_t run_effect(int32_t id) {
  EffectRequest request;
  request.effect_id = id;
  request.size = 2.0f;
  request.second_position[0] = 20.0f;
  request.parameter2 = effect_word_t::of_float(1.0f);
  run_t run;
  auto measured = [&run](auto&& work) {
    const bench_effects::frame_cost_t cost = bench_effects::measure(work);
    run.worst_ms = std::max(run.worst_ms, cost.ms);
    run.worst_allocations = std::max(run.worst_allocations, cost.allocations);
    run.allocations += cost.allocations;
    ++run.frames;
  };
  // The frame that asks for the effect also runs it once, as a battle does.
  measured([&] {
    const uint64_t before = bench::allocations.load(std::memory_order_relaxed);
    DropEffectResult(CreateEffect(request));
    run.spawn_allocations = bench::allocations.load(std::memory_order_relaxed) - before;
    frame();
  });
  bench_effects::run_until_empty(measured, frame, run.frames, kMaxFrames);
  return run;
}

void BM_FireEffectFrames(benchmark::State& state) {
  const auto id = static_cast<int32_t>(state.range(0));
  if (!bench_effects::start_runs(state, prepare(), id)) return;
  std::vector<double> worst_per_run;
  double worst_ms = 0, frames = 0;
  uint64_t worst_allocations = 0, allocations = 0, spawn_allocations = 0;
  for (auto _ : state) {
    const run_t run = run_effect(id);
    worst_per_run.push_back(run.worst_ms);
    worst_ms = std::max(worst_ms, run.worst_ms);
    worst_allocations = std::max(worst_allocations, run.worst_allocations);
    allocations += run.allocations;
    spawn_allocations = run.spawn_allocations;
    frames += run.frames;
    ClearEffects();
  }
  const double runs = static_cast<double>(worst_per_run.size());
  state.counters["worst_frame_cpu_ms"] = worst_ms;
  state.counters["worst_of_budget"] = worst_ms / kFrameBudgetMs;
  state.counters["median_run_worst_ms"] = bench::median(worst_per_run);
  state.counters["first_run_worst_ms"] = worst_per_run.empty() ? 0.0 : worst_per_run.front();
  state.counters["worst_frame_allocs"] = static_cast<double>(worst_allocations);
  state.counters["request_allocs"] = static_cast<double>(spawn_allocations);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
  state.counters["frames_per_run"] = frames / runs;
  state.counters["load"] = bench_support::load_average();
}

BENCHMARK(BM_FireEffectFrames)->Arg(4)->Arg(648)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_MAIN_WITH_UPTIME();
