// The battle's figures under load: 60 sprite figures and 10 model figures
// advanced, posed and drawn through every render pass of the 3-D layer each
// frame, on the recording device. The yardstick is the same 60 sprites
// advanced and drawn straight with ISprite::DrawTransformed, one call per
// blend kind the figure's passes draw (kinds 0 and 1 twice, 2, 3 and 4 once),
// without bodies, holders, motions or the render list. Allocations per frame
// are counted by the replaced global operator new.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "allocation_counter.h"
#include "core/core.h"
#include "core/core_host.h"
#include "core/layer3d/layer3d.h"
#include "core/view/camera_snapshot.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/sprite/sprite.h"
#include "framework/graphics/sprite/sprite_definition.h"
#include "framework/graphics/sprite/sprite_file.h"
#include "framework/graphics/sprite/sprite_writer.h"
#include "load_average.h"
#include "paired_rounds.h"
#include "platform/d3d9/device_extras.h"
#include "plib/pre_shared.h"
#include "plib/resource_path.h"
#include "puppet/body/puppet.h"
#include "puppet/holder/make_holder.h"
#include "puppet/holder/model_holder.h"
#include "puppet/holder/sprite_holder.h"
#include "recorded_sprites.h"

using bench::allocations;

namespace {

constexpr int kSprites = 60;
constexpr int kModels = 10;
constexpr double kFrame = 1.0 / 60;
// What a sprite figure's passes draw, in order (pass 1 twice over kinds 0
// and 1, pass 3 kind 3, pass 5 kind 2, pass 6 kind 4).
constexpr int32_t kDrawnKinds[] = {0, 1, 0, 1, 3, 2, 4};

using bench_sprites::drain_draws;
using bench_sprites::sprite_of;

// A figure's sprite file: a standing loop in the five direction variants and
// the basic pose, two frames of two cells (an opaque body and a glow).
SpriteDefinition* figure_definition() {
  sprite_file_desc_t desc;
  desc.magic = "SPA4";
  desc.textures = {{"body.png", 0}, {"glow.png", 2}};
  desc.cells = {{0, 1, 0, 0, 32, 32, -16, -32},
                {1, 1, 0, 0, 16, 16, -8, -24},
                {0, 2, 0, 0, 32, 32, -16, -30},
                {1, 2, 0, 0, 16, 16, -8, -22}};
  for (const char* name : {"STAND_0", "STAND_1", "STAND_2", "STAND_3", "STAND_4", "BASIC"})
    desc.animations.push_back({name, "s120 p1-2"});
  return bench_sprites::definition_of(desc);
}

D3DXVECTOR3 place_of(int i) {
  return D3DXVECTOR3(static_cast<float>(i % 10) * 5.0f - 22.5f, 0.0f,
                     static_cast<float>(i / 10) * 5.0f - 15.0f);
}

// The device's camera, as the 3-D layer leaves it before its passes, and the
// program's record of it.
void place_camera() {
  D3D_SetViewport(D3DVIEWPORT9{0, 0, 1280, 720, 0.0f, 1.0f});
  D3D_SetLookAt(D3DXVECTOR3(0, 30, -60), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
  D3D_SetPerspective(0.8f, 1280.0f / 720.0f, 1.0f, 1000.0f);
  D3D_UpdateViewMatrices();
  plovik::graphic::refresh_camera_snapshot();
}

struct scene_t {
  scene_t() {
    bench_sprites::open_recording_device();
    place_camera();
    definition = figure_definition();
    plovik::puppet::holder_factory() = [this](const plovik::puppet::holder_recipe_t& recipe) {
      std::unique_ptr<plovik::puppet::holder_t> holder;
      if (recipe.kind == 'M') {
        holder = std::make_unique<plovik::puppet::model_t>(recipe.name, recipe.model_flag, recipe.quick_turn);
      } else {
        auto sprite = std::make_unique<plovik::puppet::sprite_t>(plovik::puppet::name_t(), recipe.digit_mode);
        if (definition) sprite->sprite = sprite_of(definition);
        holder = std::move(sprite);
      }
      return holder;
    };
    layer = std::make_shared<plovik::core::has_3d_t::implement_t>();
    core = plovik::pre_shared::make_pre_shared<plovik::core::core_t>(layer.get(), nullptr);
    for (int i = 0; i < kSprites + kModels; ++i) {
      const bool model = i >= kSprites;
      auto puppet = std::make_unique<plovik::puppet::puppet_t>(
          core.get(), model ? 'M' : 'S', plovik::puppet::name_t(model ? "hero" : "BENCH\\FIGURE"), 1.5f,
          false, false);
      puppet->body->position = place_of(i);
      puppet->body->holder->facing = static_cast<float>(i) * 0.7f;
      puppet->body->set_shadow(1.0f, D3DXVECTOR3(0, 0, 0), 60.0f);
      puppets.push_back(std::move(puppet));
    }
    for (int i = 0; i < kSprites && definition; ++i) {
      std::unique_ptr<ISprite> sprite = sprite_of(definition);
      sprite->SetAnimation("STAND_0", 0x418, 0.0);
      const D3DXVECTOR3 at = place_of(i);
      sprite->x3 = at.x, sprite->y3 = at.y, sprite->z3 = at.z;
      sprite->scale_x = sprite->scale_y = 1.5f;
      plain.push_back(std::move(sprite));
    }
    for (int i = 0; i < 10; ++i) {
      figures_frame();
      plain_frame();
    }
    drain_draws();
  }
  ~scene_t() {
    puppets.clear();
    plain.clear();
    core.reset();
    layer.reset();
    plovik::puppet::holder_factory() = nullptr;
    if (definition) definition->Release();
  }

  void advance() { core->advancers->advance_all(state); }
  void pose_and_render() { bench_sprites::render_all_passes(*layer, frame); }
  void figures_frame() {
    advance();
    pose_and_render();
  }
  void plain_frame() {
    for (const auto& sprite : plain) {
      sprite->Advance(kFrame);
      for (int32_t kind : kDrawnKinds) sprite->DrawTransformed(kind);
    }
  }

  SpriteDefinition* definition = nullptr;
  std::shared_ptr<plovik::core::has_3d_t::implement_t> layer;
  std::shared_ptr<plovik::core::core_t> core;
  std::vector<std::unique_ptr<plovik::puppet::puppet_t>> puppets;
  std::vector<std::unique_ptr<ISprite>> plain;
  const plovik::inputter::state_t state = bench_sprites::frame_state(kFrame);
  int32_t frame = 0;
};

// One frame of the figures alone, with the allocations of the whole frame
// and of its pose and render part.
void BM_PuppetFrame(benchmark::State& state) {
  scene_t scene;
  uint64_t frames = 0, allocated = 0, drawn_allocated = 0, draws = 0;
  for (auto _ : state) {
    const uint64_t before = allocations.load(std::memory_order_relaxed);
    scene.advance();
    const uint64_t advanced = allocations.load(std::memory_order_relaxed);
    scene.pose_and_render();
    const uint64_t after = allocations.load(std::memory_order_relaxed);
    allocated += after - before;
    drawn_allocated += after - advanced;
    ++frames;
    draws += static_cast<uint64_t>(drain_draws());
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocated) / static_cast<double>(frames);
  state.counters["pose_render_allocs_per_frame"] =
      static_cast<double>(drawn_allocated) / static_cast<double>(frames);
  state.counters["draws_per_frame"] = static_cast<double>(draws) / static_cast<double>(frames);
  int32_t models = 0;
  for (const auto& puppet : scene.puppets)
    if (auto* model = dynamic_cast<plovik::puppet::model_t*>(puppet->body->holder.get()))
      models += model->model != nullptr;
  state.counters["models_loaded"] = models;
}
BENCHMARK(BM_PuppetFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainSpriteFrame(benchmark::State& state) {
  scene_t scene;
  bench_sprites::time_frames(state, [&] { scene.plain_frame(); });
}
BENCHMARK(BM_PlainSpriteFrame)->Unit(benchmark::kMicrosecond);

// Both alternately, one frame of each a round: ratio = figures / plain sprites.
void BM_Puppets_VersusPlainSprites(benchmark::State& state) {
  scene_t scene;
  bench_sprites::time_against_plain(state, scene);
}
BENCHMARK(BM_Puppets_VersusPlainSprites)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
