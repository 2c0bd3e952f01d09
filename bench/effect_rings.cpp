// Ring effects under load on the recording device: every frame 300 rings are
// spawned at spread points, the effects are updated (last frame's rings end)
// and pass 5 is drawn, so 300 rings are drawn each frame. The peer spawns and
// draws 300 billboards with the same channels the same way. Counters: CPU per
// spawn and per frame, and the device buffers made after the warm-up frames
// (the pool should make none).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "effect/base/effect.h"
#include "effect/base/effect_table.h"
#include "effect/frame/effect_frame.h"
#include "effect/meshes/mesh_buffers.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/render/billboard.h"
#include "effect/render/vertex_mgr.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "effect_device.h"
#include "framework/graphics/d3d_application.h"
#include "paired_rounds.h"
#include "platform/d3d9/device_extras.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kPerFrame = 300;
constexpr int kWarmFrames = 5;

void point_of(uint32_t n, float out[3]) {
  out[0] = static_cast<float>(n * 7919u % 400u) / 10.0f - 20.0f;
  out[1] = 0.0f;
  out[2] = static_cast<float>(n * 1299709u % 200u) / 10.0f - 10.0f;
}

// A ring lives for its first frame only: it starts with a zero step and ends
// at the next update, so 300 are drawn each frame.
void spawn_rings(uint32_t& serial) {
  for (int i = 0; i < kPerFrame; ++i) {
    float at[3];
    point_of(serial++, at);
    SpawnRingModel(at, 0xFFFF8040u, 3.0f, 0x00FF2000u, 1.0f, kFrame / 2);
  }
}

// The peer: billboards with the same scale and opacity channels.
void spawn_billboards(uint32_t& serial) {
  for (int i = 0; i < kPerFrame; ++i) {
    float at[3];
    point_of(serial++, at);
    BillboardParams p;
    const float size[2] = {0.0f, 0.0f};
    InitBillboardParams(p, at, size, 0xFFFF8040u, 0.0f);
    CBillboard* item = AddBillboardToManager(new CBillboard(kFrame / 2, p, 5));
    if (!item) continue;
    item->size_channel.set(TweenVec2, EaseSqrt);
    item->size_channel.a[0] = item->size_channel.a[1] = 3.0f;
    item->opacity_channel.set(TweenEnvelope, EaseLinear);
    item->opacity_channel.b[0] = 0.7f;
  }
}

struct scene_t {
  explicit scene_t(void (*spawner)(uint32_t&)) : spawn(spawner) {
    bench_support::open_effect_device();
    for (int i = 0; i < kWarmFrames; ++i) frame();
    buffers_at_start = CBuffer::created;
  }
  ~scene_t() { ClearEffects(); }

  void frame() {
    const auto start = std::chrono::steady_clock::now();
    spawn(serial);
    spawn_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    spawned += kPerFrame;
    UpdateEffects(kFrame);
    DrawEffects(5, 0xFFFFFFFF);
    platform::d3d9::clear_recorded_calls(g_D3DApp->device);
  }

  void (*spawn)(uint32_t&);
  uint32_t serial = 0;
  double spawn_seconds = 0;
  uint64_t spawned = 0;
  uint64_t buffers_at_start = 0;
};

void run_frames(benchmark::State& state, void (*spawner)(uint32_t&)) {
  scene_t scene(spawner);
  scene.spawn_seconds = 0;
  scene.spawned = 0;
  for (auto _ : state) scene.frame();
  state.counters["spawn_us"] = 1e6 * scene.spawn_seconds / static_cast<double>(scene.spawned);
  state.counters["buffers_after_warmup"] = static_cast<double>(CBuffer::created - scene.buffers_at_start);
  state.counters["pass5_effects"] = static_cast<double>(effect_table.live_count(5));
}

void BM_RingFrame(benchmark::State& state) { run_frames(state, spawn_rings); }
void BM_BillboardFrame(benchmark::State& state) { run_frames(state, spawn_billboards); }

// Both alternately; each side's untimed preparation ends what the other left.
void BM_RingFrame_VersusBillboards(benchmark::State& state) {
  scene_t rings(spawn_rings), billboards(spawn_billboards);
  const uint64_t buffers = CBuffer::created;
  const auto settle = [] { UpdateEffects(kFrame); };
  bench::paired_rounds(
      state, "billboards", [&] { rings.frame(); }, [&] { billboards.frame(); }, settle, settle);
  state.counters["buffers_after_warmup"] = static_cast<double>(CBuffer::created - buffers);
}

BENCHMARK(BM_RingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BillboardFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RingFrame_VersusBillboards)->Unit(benchmark::kMicrosecond)->Iterations(1000);

}  // namespace

BENCHMARK_MAIN();
