// The effect frame under load on the recording device: 100 emitters (effects
// of pass 16) each hand one billboard per frame to the pass-0 manager, with a
// life of 50 frames, so that 5,000 items live in a steady frame, in runs of
// four textures. One frame is the effects' update and the pass's draw. The
// yardstick is a plain loop that projects the same 5,000 points and writes
// the same 20,000 vertices into a buffer.
#include "effect/frame/effect_frame.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "allocation_counter.h"
#include "effect/base/effect.h"
#include "effect/camera/effect_camera.h"
#include "effect/render/billboard.h"
#include "effect/render/vertex_mgr.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "effect_device.h"
#include "paired_rounds.h"
#include "platform/d3d9/device_extras.h"

using bench::allocations;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kEmitters = 100;
constexpr int kLifeFrames = 50;
constexpr int kItems = kEmitters * kLifeFrames;
constexpr int kTextures = 4;
constexpr int kRunFrames = 13;  // frames spawned with one texture: runs of 1,300 items

// Grows the size from nothing over the life, as most spawned glows do.
bool grow(float* out, const float*, double elapsed, double lifetime, EaseFunc, const float* a, const float*) {
  const float f = static_cast<float>(elapsed / lifetime);
  out[0] = a[0] * f;
  out[1] = a[1] * f;
  return true;
}

// The spread of the points: a fixed pattern over a 40 x 20 x 20 box.
void point_of(uint32_t n, float out[3]) {
  out[0] = static_cast<float>(n * 7919u % 400u) / 10.0f - 20.0f;
  out[1] = static_cast<float>(n * 104729u % 200u) / 10.0f - 10.0f;
  out[2] = static_cast<float>(n * 1299709u % 200u) / 10.0f - 10.0f;
}

class emitter_t : public CEffect {
 public:
  emitter_t(D3DTexture** textures, uint64_t* frame) : CEffect(16), textures_(textures), frame_(frame) {
    Register(kRegisterFreeSlot);
  }
  bool Update(double) override {
    BillboardParams p;
    const float size[2] = {0.5f, 0.5f};
    float at[3];
    point_of(serial_++ * kEmitters + static_cast<uint32_t>(table_slot), at);
    InitBillboardParams(p, at, size, 0xC0FFFFFF, 0.0f);
    CBillboard* item = AddBillboardToManager(new CBillboard(kLifeFrames * kFrame - kFrame / 2, p, 0));
    if (!item) return true;
    D3DTexture* t = textures_[(*frame_ / kRunFrames) % kTextures];
    ++t->ref_count;
    item->texture = t;
    item->size_channel.set(grow, nullptr);
    item->size_channel.a[0] = item->size_channel.a[1] = 0.5f;
    return true;
  }

 private:
  D3DTexture** textures_;
  uint64_t* frame_;
  uint32_t serial_ = 0;
};

struct scene_t {
  scene_t() {
    bench_support::open_effect_device();
    for (D3DTexture*& t : textures) CreateD3DTexture(&t, 64, 64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    for (int i = 0; i < kEmitters; ++i) new emitter_t(textures, &frame_index);
    for (int i = 0; i < 3 * kLifeFrames; ++i) frame();
    for (uint32_t i = 0; i < kItems; ++i) point_of(i, points[i]);
    plain_vertices.resize(4 * kItems);
  }
  ~scene_t() {
    ClearEffects();
    for (D3DTexture* t : textures) t->Release();
  }

  void frame() {
    UpdateEffects(kFrame);
    DrawEffects(0, 0xFFFFFFFF);
    ++frame_index;
  }
  // Draw calls and items of the last frame; empties the device's call log.
  int32_t drain_draws() {
    int32_t draws = 0;
    for (const auto& c : platform::d3d9::recorded_calls(g_D3DApp->device))
      draws += c.call == platform::d3d9::call_t::draw_indexed_primitive_up;
    platform::d3d9::clear_recorded_calls(g_D3DApp->device);
    return draws;
  }
  size_t live_items() const {
    const CVertexMgr* m = vertex_mgr_table[0];
    return m ? m->slots.size() - m->free_slots.size() : 0;
  }

  // The yardstick: the same projection and the same vertices, no items.
  void plain_frame() {
    effect_camera.Setup();
    const EffectCamera& c = effect_camera;
    BillboardVertex* v = plain_vertices.data();
    for (const auto& p : points) {
      const D3DXVECTOR3 world(p[0], p[1], p[2]);
      D3DXVECTOR4 clip;
      D3DXVec3Transform(&clip, &world, &c.view_projection);
      const float rhw = 1.0f / clip.w;
      const float x = (clip.x * rhw + c.offset_x) * c.half_width,
                  y = (c.offset_y - clip.y * rhw) * c.half_height;
      const float z = clip.z * rhw, h = c.pixel_scale * 0.5f * rhw;
      *v++ = {x - h, y - h, z, rhw, 0xC0FFFFFF, 0, 0, 0};
      *v++ = {x + h, y - h, z, rhw, 0xC0FFFFFF, 0, 1, 0};
      *v++ = {x - h, y + h, z, rhw, 0xC0FFFFFF, 0, 0, 1};
      *v++ = {x + h, y + h, z, rhw, 0xC0FFFFFF, 0, 1, 1};
    }
    benchmark::DoNotOptimize(plain_vertices.data());
    benchmark::ClobberMemory();
  }

  D3DTexture* textures[kTextures] = {};
  uint64_t frame_index = 0;
  float points[kItems][3];
  std::vector<BillboardVertex> plain_vertices;
};

void BM_EffectFrame(benchmark::State& state) {
  scene_t scene;
  scene.drain_draws();
  uint64_t frames = 0, allocated = 0, draws = 0, items = 0;
  for (auto _ : state) {
    const uint64_t before = allocations.load(std::memory_order_relaxed);
    scene.frame();
    allocated += allocations.load(std::memory_order_relaxed) - before;
    ++frames;
    items += scene.live_items();
    draws += static_cast<uint64_t>(scene.drain_draws());
  }
  const auto per_frame = [&](uint64_t n) { return static_cast<double>(n) / static_cast<double>(frames); };
  state.counters["allocs_per_frame"] = per_frame(allocated);
  // Each emitter's item is one allocation of its own, by design.
  state.counters["allocs_besides_items"] = per_frame(allocated) - kEmitters;
  state.counters["draws_per_frame"] = per_frame(draws);
  state.counters["items"] = per_frame(items);
}

void BM_PlainVertexLoop(benchmark::State& state) {
  scene_t scene;
  for (auto _ : state) scene.plain_frame();
}

// Both alternately, one of each a round: ratio = effect frame / plain loop.
void BM_EffectFrame_VersusPlainLoop(benchmark::State& state) {
  scene_t scene;
  bench::paired_rounds(
      state, "plain", [&] { scene.frame(); }, [&] { scene.plain_frame(); }, [&] { scene.drain_draws(); });
}

BENCHMARK(BM_EffectFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainVertexLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectFrame_VersusPlainLoop)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
