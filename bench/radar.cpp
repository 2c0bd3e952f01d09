// The radar under way on a 100 x 60 floor: 60 unit markers of every kind, a
// third of them pinging every second, advanced and drawn each frame on the
// recording device (the floor's map passes included). The yardstick is the
// one indexed draw the radar ends with, of the same vertices and indices
// prepared by hand, under the same vertex format.
#include "battle/interface/radar/radar.h"

#include <benchmark/benchmark.h>

#include <cstdint>

#include "allocation_counter.h"
#include "battle/interface/cockpit/cockpit.h"
#include "core/general/draw_state.h"
#include "radar_floor.h"
#include "recorded_sprites.h"

using bench::allocations;

namespace {

constexpr double kFrame = 1.0 / 60;

struct scene_t {
  scene_t() {
    screen.body->cockpit->set_radar_mode(2);
    radar = screen.body->cockpit->radar.get();
    for (int i = 0; i < 120; ++i) radar_frame();
    one_draw.take(*radar);
    bench_sprites::drain_draws();
  }

  void radar_frame() {
    radar->advance(state);
    radar->draw(root);
  }
  void plain_draw() { one_draw.draw(); }

  bench_radar::screen_floor_t screen{bench_radar::floor_nodes_t::in_core};
  plovik::Interface::radar_t* radar = nullptr;
  bench_radar::one_indexed_draw_t one_draw;
  const plovik::inputter::state_t state = bench_sprites::frame_state(kFrame);
  const plovik::draw::state_t root{plovik::draw::root};
};

void BM_RadarFrame(benchmark::State& state) {
  scene_t scene;
  uint64_t frames = 0, allocated = 0, draws = 0, quads = 0;
  for (auto _ : state) {
    const uint64_t before = allocations.load(std::memory_order_relaxed);
    scene.radar_frame();
    allocated += allocations.load(std::memory_order_relaxed) - before;
    ++frames;
    quads += scene.radar->vertices.size() / 4;
    draws += static_cast<uint64_t>(bench_sprites::drain_draws());
  }
  const auto per_frame = [&](uint64_t n) { return static_cast<double>(n) / static_cast<double>(frames); };
  state.counters["allocs_per_frame"] = per_frame(allocated);
  state.counters["draws_per_frame"] = per_frame(draws);
  state.counters["quads_per_frame"] = per_frame(quads);
}

void BM_OneIndexedDraw(benchmark::State& state) {
  scene_t scene;
  bench_sprites::time_frames(state, [&] { scene.plain_draw(); });
}

// Both alternately, one of each a round: ratio = radar frame / one draw
// (CPU time: cpu_ratio_median).
void BM_Radar_VersusOneIndexedDraw(benchmark::State& state) {
  scene_t scene;
  bench::paired_rounds(
      state, "one_draw", [&] { scene.radar_frame(); }, [&] { scene.plain_draw(); },
      [] { bench_sprites::drain_draws(); }, [] { bench_sprites::drain_draws(); });
}

BENCHMARK(BM_RadarFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneIndexedDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Radar_VersusOneIndexedDraw)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
