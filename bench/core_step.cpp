// One engine-core sub-step over a scene-sized core: 1,000 advancers, 1,000
// drawers and 100 driver chains; heap allocations per step are counted by
// the replaced global operator new. A plain loop making the same virtual
// calls (1,000 advances, 100 drives of the chain heads) is the yardstick.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "allocation_counter.h"
#include "app/frame/process.h"
#include "core/core.h"
#include "core/driver/driver.h"
#include "core/general/draw_state.h"
#include "core_step/plain_loop.h"
#include "load_average.h"
#include "paired_rounds.h"
#include "plib/pre_shared.h"

using bench::allocations;

namespace {

struct counter_advancer_t : plovik::advancer::node_t {
  void advance(const plovik::inputter::state_t& state) override { total += state.step; }
  double total = 0;
};

struct counter_drawer_t : plovik::draw::node_t {
  void draw(const plovik::draw::state_t& state) override { total += state.alpha; }
  double total = 0;
};

// A chain head that runs for ever, with a successor waiting behind it.
struct chain_node_t : plovik::driver::node_t, plovik::driver::has_on_drive_t {
  void on_drive() override { ++drives; }
  uint64_t drives = 0;
};

struct scene_t {
  scene_t() {
    core = plovik::pre_shared::make_pre_shared<plovik::core::core_t>(nullptr, nullptr);
    for (int i = 0; i < 1000; ++i) {
      advancers.push_back(std::make_shared<counter_advancer_t>());
      advancers.back()->order = i % 7;
      core->advancers->add(advancers.back());
      drawers.push_back(std::make_shared<counter_drawer_t>());
      drawers.back()->priority = i % 11;
      core->draws->add(drawers.back());
    }
    queue = std::make_unique<plovik::driver::container_t>(*core->advancers, -2147483646);
    for (int i = 0; i < 100; ++i) {
      auto head = std::make_shared<chain_node_t>();
      head->push(std::make_shared<chain_node_t>());
      queue->push(head);
      heads.push_back(head.get());
    }
    // The first advance after the state maker is made has no step; the
    // second sorts the containers. Neither is the steady state.
    core->advance(&process, false, 1.0 / 60);
    core->advance(&process, false, 1.0 / 60);
  }

  CProcess process{"Battle"};
  std::shared_ptr<plovik::core::core_t> core;
  std::vector<std::shared_ptr<counter_advancer_t>> advancers;
  std::vector<std::shared_ptr<counter_drawer_t>> drawers;
  std::unique_ptr<plovik::driver::container_t> queue;
  // The running chain heads, which each step drives once.
  std::vector<plovik::driver::has_on_drive_t*> heads;
};

void BM_CoreSubStep(benchmark::State& state) {
  scene_t scene;
  uint64_t allocated = 0, steps = 0;
  for (auto _ : state) {
    const uint64_t before = allocations.load(std::memory_order_relaxed);
    scene.core->advance(&scene.process, false, 1.0 / 60);
    allocated += allocations.load(std::memory_order_relaxed) - before;
    ++steps;
  }
  state.counters["allocs_per_step"] = static_cast<double>(allocated) / static_cast<double>(steps);
}
BENCHMARK(BM_CoreSubStep);

void BM_CoreDraw(benchmark::State& state) {
  scene_t scene;
  uint64_t allocated = 0, draws = 0;
  for (auto _ : state) {
    const uint64_t before = allocations.load(std::memory_order_relaxed);
    benchmark::DoNotOptimize(scene.core->draw(&scene.process));
    allocated += allocations.load(std::memory_order_relaxed) - before;
    ++draws;
  }
  state.counters["allocs_per_draw"] = static_cast<double>(allocated) / static_cast<double>(draws);
}
BENCHMARK(BM_CoreDraw);

// The same 1,000 advancers called directly through their interface.
void BM_PlainVirtualLoop(benchmark::State& state) {
  std::vector<std::shared_ptr<counter_advancer_t>> owners;
  std::vector<plovik::advancer::node_t*> nodes;
  for (int i = 0; i < 1000; ++i) {
    owners.push_back(std::make_shared<counter_advancer_t>());
    nodes.push_back(owners.back().get());
  }
  plovik::inputter::state_t step_state;
  step_state.step = 1.0 / 60;
  for (auto _ : state) {
    bench::advance_each(nodes, step_state);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainVirtualLoop);

// The sub-step and the plain loop alternately, 1,000 steps of each side a
// round, the loop making the step's calls in the step's order (its 1,000
// advances and 100 drives): ratio_median = sub-step / loop;
// cpu_ratio_median counts only the time this thread ran, so other programs
// on the machine move it less.
void BM_CoreSubStep_VersusPlainLoop(benchmark::State& state) {
  scene_t scene;
  // The advancers in the order the step calls them (sorted by their order
  // key), the driver's runner left out: its drives are made apart.
  std::vector<plovik::advancer::node_t*> nodes;
  scene.core->advancers->walk([&](plovik::advancer::node_t& node) {
    if (dynamic_cast<counter_advancer_t*>(&node)) nodes.push_back(&node);
  });
  plovik::inputter::state_t step_state;
  step_state.step = 1.0 / 60;
  bench::paired_rounds(
      state, "loop",
      [&] {
        for (int i = 0; i < 1000; ++i) scene.core->advance(&scene.process, false, 1.0 / 60);
      },
      [&] {
        for (int i = 0; i < 1000; ++i) {
          bench::advance_each(nodes, step_state);
          bench::drive_each(scene.heads);
          benchmark::ClobberMemory();
        }
      });
  state.counters["load"] = bench_support::load_average();
}
BENCHMARK(BM_CoreSubStep_VersusPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
