// The radar under way on a 100 x 60 floor: 60 unit markers of every kind, a
// third of them pinging every second, advanced and drawn each frame on the
// recording device (the floor's map passes included). The yardstick is the
// one indexed draw the radar ends with, of the same vertices and indices
// prepared by hand, under the same vertex format.
#include "battle/interface/radar/radar.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "allocation_counter.h"
#include "battle/interface/actor/actor.h"
#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/screen/implement.h"
#include "core/core.h"
#include "core/general/draw_state.h"
#include "core/layer3d/layer3d.h"
#include "core/process/has_adv.h"
#include "plib/log.h"
#include "plib/pre_shared.h"
#include "puppet/body/puppet.h"
#include "recorded_sprites.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/grid_size.h"
#include "stratum/grid/stratum.h"
#include "stratum/source/make_map.h"

using bench::allocations;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int32_t kFloorWidth = 100;
constexpr int32_t kFloorHeight = 60;
constexpr int kMarkers = 60;
// Kind 8 pings every second without end.
constexpr int32_t kPingingKind = 8;

struct scene_t {
  scene_t() {
    bench_sprites::open_recording_device();
    LogEnabled = 0;
    saved_size = plovik::stratum::grid_size();
    layer = std::make_shared<plovik::core::has_3d_t::implement_t>();
    core = plovik::pre_shared::make_pre_shared<plovik::core::core_t>(layer.get(), nullptr);
    layer->core = core.get();
    adv = std::make_unique<plovik::core::has_adv_t>(core.get());
    floor = std::make_unique<plovik::stratum::stratum_t>();
    plovik::stratum::make_rectangle_map(*floor, *core->draws, *core->advancers, kFloorWidth, kFloorHeight);
    body = plovik::pre_shared::make_pre_shared<plovik::Interface::implement_t>(*layer, *adv, *floor, nullptr);
    for (int i = 0; i < kMarkers; ++i) {
      plovik::Interface::actor_t::context_t context;
      context.screen = body.get();
      context.puppet = std::make_shared<plovik::puppet::puppet_t>(
          nullptr, 'S', plovik::puppet::name_t("UNIT\\CH999"), 1.0f, false, true);
      plovik::Interface::unit_actor_init_t init;
      init.id = static_cast<plovik::Interface::unit_id_t>(i + 1);
      auto actor = plovik::pre_shared::make_pre_shared<plovik::Interface::actor_t>(context, init);
      actor->position =
          plovik::stratum::world_of_point({(i * 7) % kFloorWidth, (i * 3) % kFloorHeight}, 0.0f);
      actor->marker.kind = i % 3 == 0 ? kPingingKind : 1 + i % 13;
      actor->marker.visible = true;
      body->actors[init.id] = std::move(actor);
    }
    body->cockpit->set_radar_mode(2);
    radar = body->cockpit->radar.get();
    for (int i = 0; i < 120; ++i) radar_frame();
    // The yardstick's copy of a frame's vertices and indices.
    vertices = radar->vertices;
    indices = radar->indices;
    bench_sprites::drain_draws();
  }
  ~scene_t() {
    body.reset();
    adv.reset();
    floor.reset();
    core.reset();
    layer.reset();
    plovik::stratum::set_grid_size(saved_size.width, saved_size.height);
  }

  void radar_frame() {
    radar->advance(state);
    radar->draw(root);
  }
  void plain_draw() {
    IDirect3DDevice9* device = g_D3DApp->device;
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size()),
                                   static_cast<UINT>(indices.size() / 3), indices.data(), D3DFMT_INDEX16,
                                   vertices.data(), sizeof(plovik::Interface::radar_t::vertex_t));
  }

  plovik::stratum::grid_size_t saved_size;
  std::shared_ptr<plovik::core::has_3d_t::implement_t> layer;
  std::shared_ptr<plovik::core::core_t> core;
  std::unique_ptr<plovik::core::has_adv_t> adv;
  std::unique_ptr<plovik::stratum::stratum_t> floor;
  std::shared_ptr<plovik::Interface::implement_t> body;
  plovik::Interface::radar_t* radar = nullptr;
  std::vector<plovik::Interface::radar_t::vertex_t> vertices;
  std::vector<uint16_t> indices;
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
