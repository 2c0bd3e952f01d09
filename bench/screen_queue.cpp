// The battle screen's command queues under load: 200 unit commands running on
// its two queues (100 each, every one lasting 30 frames and followed by a
// fresh one), and 50 find-node joins with a callback behind each pushed per
// frame, stepped on a core with the recording device. Heap allocations per
// frame are counted by the replaced global operator new. The yardstick is
// the same 200 nodes and 50 joins made with the plain driver: nodes pushed
// with driver::push onto two driver queues, no facade, no command classes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "allocation_counter.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "core/core.h"
#include "core/core_host.h"
#include "core/driver/driver.h"
#include "core/layer3d/layer3d.h"
#include "core/process/has_adv.h"
#include "framework/graphics/d3d_application.h"
#include "load_average.h"
#include "paired_rounds.h"
#include "plib/pre_shared.h"
#include "stratum/grid/stratum.h"

using bench::allocations;

namespace {

constexpr int kLanes = 200;  // half on each queue
constexpr int kJoinsPerFrame = 50;
constexpr int kLifetime = 30;  // frames

// A unit's command on the screen's queues: runs its frames, then finishes.
struct unit_command_t : plovik::Interface::sustained_command_t,
                        plovik::Interface::has_actor_t,
                        plovik::advancer::node_t {
  unit_command_t(plovik::Interface::implement_t* body, plovik::Interface::unit_id_t unit, int frames)
      : sustained_command_t(body), has_actor_t(unit), frames(frames) {}
  void advance(const plovik::inputter::state_t&) override {
    if (--frames <= 0) end();
  }
  int frames;
};

// The same lane on the plain driver: a node its queue drives.
struct plain_node_t : plovik::driver::node_t, plovik::driver::has_on_drive_t {
  plain_node_t(uint32_t unit, int frames) : unit(unit), frames(frames) {}
  void on_drive() override {
    if (--frames <= 0) finish(true);
  }
  uint32_t unit;
  int frames;
};

plovik::inputter::state_t frame_state() {
  plovik::inputter::state_t state;
  state.elapsed = state.step = 1.0 / 60;
  state.active = state.running = state.top = state.advancing = true;
  return state;
}

// The recording device, once for the program.
void open_recording_device() {
  static const bool opened = [] {
    plovik::core::reset_host();
    if (!CreateD3DApplication()) return false;
    PresentParameters = DefaultPresentParameters();
    return g_D3DApp->SetDevice(0, D3DDEVTYPE_RECORDING) == D3D_OK;
  }();
  benchmark::DoNotOptimize(opened);
}

// The engine parts a battle screen stands on.
struct stage_t {
  stage_t() {
    open_recording_device();
    layer = std::make_shared<plovik::core::has_3d_t::implement_t>();
    core = plovik::pre_shared::make_pre_shared<plovik::core::core_t>(layer.get(), nullptr);
    adv = std::make_unique<plovik::core::has_adv_t>(core.get());
    core->adv = adv.get();
    layer->attach_to_core(*core);
  }
  ~stage_t() {
    core.reset();
    adv.reset();
    layer.reset();
  }

  std::shared_ptr<plovik::core::has_3d_t::implement_t> layer;
  std::shared_ptr<plovik::core::core_t> core;
  std::unique_ptr<plovik::core::has_adv_t> adv;
  plovik::stratum::stratum_t floor;
  const plovik::inputter::state_t state = frame_state();
};

struct screen_scene_t : stage_t {
  screen_scene_t() : screen(*layer, *adv, floor) {
    for (int i = 0; i < kLanes; ++i) lanes.push_back(start(i, 1 + i % kLifetime));
    for (int i = 0; i < kLifetime * 2; ++i) frame();
  }

  std::weak_ptr<plovik::driver::node_t> start(int lane, int frames) {
    auto queue = lane % 2 == 0 ? screen.driver_a() : screen.driver_b();
    auto command = std::make_shared<unit_command_t>(&screen.body(), 1 + lane, frames);
    return plovik::driver::push(queue, std::move(command));
  }

  void frame() {
    for (int k = 0; k < kJoinsPerFrame; ++k) {
      const int lane = (next_join++ * 7) % kLanes;
      const auto unit = static_cast<plovik::Interface::unit_id_t>(1 + lane);
      auto join = lane % 2 == 0 ? screen.find_actor_node(unit) : screen.find_actor_node_b(unit);
      plovik::driver::push(join, screen.callback([this] { ++joined; }));
    }
    core->advancers->advance_all(state);
    for (int i = 0; i < kLanes; ++i)
      if (lanes[i].expired()) lanes[i] = start(i, kLifetime);
  }

  plovik::Interface::screen_t screen;
  std::vector<std::weak_ptr<plovik::driver::node_t>> lanes;
  int next_join = 0;
  uint64_t joined = 0;
};

struct plain_scene_t : stage_t {
  plain_scene_t() {
    for (int i = 0; i < kLanes; ++i) lanes.push_back(start(i, 1 + i % kLifetime));
    for (int i = 0; i < kLifetime * 2; ++i) frame();
  }

  std::weak_ptr<plovik::driver::node_t> start(int lane, int frames) {
    plovik::driver::container_t* queue = lane % 2 == 0 ? &first : &second;
    return plovik::driver::push(queue,
                                std::make_shared<plain_node_t>(static_cast<uint32_t>(1 + lane), frames));
  }

  void frame() {
    for (int k = 0; k < kJoinsPerFrame; ++k) {
      const int lane = (next_join++ * 7) % kLanes;
      const auto unit = static_cast<uint32_t>(1 + lane);
      plovik::driver::container_t& queue = lane % 2 == 0 ? first : second;
      auto join = queue.join_matching_after_dummy([unit](const plovik::driver::node_t& node) {
        const auto* plain = dynamic_cast<const plain_node_t*>(&node);
        return plain && !node.is_finished() && plain->unit == unit;
      });
      plovik::driver::push(join, std::make_shared<plovik::driver::dummy_t>());
    }
    core->advancers->advance_all(state);
    for (int i = 0; i < kLanes; ++i)
      if (lanes[i].expired()) lanes[i] = start(i, kLifetime);
  }

  plovik::driver::container_t first{*core->advancers, static_cast<int32_t>(0x80000002u)};
  plovik::driver::container_t second{*core->advancers, static_cast<int32_t>(0x80000003u)};
  std::vector<std::weak_ptr<plovik::driver::node_t>> lanes;
  int next_join = 0;
};

template <class Scene>
void measure_frames(benchmark::State& state) {
  Scene scene;
  uint64_t allocated = 0, frames = 0;
  for (auto _ : state) {
    const uint64_t before = allocations.load(std::memory_order_relaxed);
    scene.frame();
    allocated += allocations.load(std::memory_order_relaxed) - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocated) / static_cast<double>(frames);
}

void BM_ScreenQueueFrame(benchmark::State& state) { measure_frames<screen_scene_t>(state); }
BENCHMARK(BM_ScreenQueueFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainDriverFrame(benchmark::State& state) { measure_frames<plain_scene_t>(state); }
BENCHMARK(BM_PlainDriverFrame)->Unit(benchmark::kMicrosecond);

// Both alternately, 100 frames of each a round: ratio_median = screen / plain.
void BM_ScreenQueue_VersusPlainDriver(benchmark::State& state) {
  screen_scene_t screen;
  plain_scene_t plain;
  bench::paired_rounds(
      state, "plain",
      [&] {
        for (int i = 0; i < 100; ++i) screen.frame();
      },
      [&] {
        for (int i = 0; i < 100; ++i) plain.frame();
      });
  state.counters["load"] = bench_support::load_average();
}
BENCHMARK(BM_ScreenQueue_VersusPlainDriver)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
