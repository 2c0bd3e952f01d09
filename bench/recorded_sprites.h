// What the figure benchmarks share: the recording device they draw on, sprite
// files built in memory with a small picture per texture, sprites set up as
// loaded ones are, the draw calls recorded per frame, a running frame's state
// and the runs of a scene's figure frame against its yardstick frame.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "core/core_host.h"
#include "core/nodes.h"
#include "core/view/camera_snapshot.h"
#include "core/view/render_pass.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/sprite/sprite.h"
#include "framework/graphics/sprite/sprite_definition.h"
#include "framework/graphics/sprite/sprite_file.h"
#include "framework/graphics/sprite/sprite_writer.h"
#include "load_average.h"
#include "paired_rounds.h"
#include "platform/d3d9/device_extras.h"
#include "plib/resource_path.h"

namespace bench_sprites {

// Opens the recording device once per run.
inline void open_recording_device() {
  static const bool opened = [] {
    plovik::core::reset_host();
    // Models and pictures are read from the folders beside the program.
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    if (!CreateD3DApplication()) return false;
    PresentParameters = DefaultPresentParameters();
    return g_D3DApp->SetDevice(0, D3DDEVTYPE_RECORDING) == D3D_OK;
  }();
  benchmark::DoNotOptimize(opened);
}

// Every texture of a sprite file is a small picture of its own.
struct texture_hooks_t : sprite_file_hooks_t {
  bool LoadTexture(const char*, D3DTexture** out) override {
    return SUCCEEDED(CreateD3DTexture(out, 32, 32, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
  }
  bool LoadSound(const char*, DSSound** out) override {
    *out = nullptr;
    return false;
  }
};

// The definition of a sprite file described by `desc`; null when it does not
// parse.
inline SpriteDefinition* definition_of(const sprite_file_desc_t& desc) {
  const std::vector<uint8_t> bytes = WriteSpriteFile(desc);
  auto* definition = new SpriteDefinition;
  std::snprintf(definition->path, sizeof definition->path, "%s", "bench\\figure.spr");
  texture_hooks_t hooks;
  if (!ParseSpriteFile(std::span<const uint8_t>(bytes.data(), bytes.size()), *definition, hooks)) {
    definition->Release();
    return nullptr;
  }
  return definition;
}

// A sprite of the definition, set up as a loaded one is.
inline std::unique_ptr<ISprite> sprite_of(SpriteDefinition* definition) {
  auto sprite = std::make_unique<ISprite>();
  definition->AddRef();
  sprite->definition = definition;
  sprite->scale_x = sprite->scale_y = sprite->scale_z = 1.0f;
  sprite->color = 0xFFFFFFFF;
  sprite->texture_filter = 1;
  sprite->flags &= ~kSpriteDrawnByList;
  return sprite;
}

// Draw calls the recording device logged since the last call, which empties
// the log (it would grow without end otherwise).
inline int32_t drain_draws() {
  int32_t draws = 0;
  if (!g_D3DApp || !g_D3DApp->device) return draws;
  using call_t = platform::d3d9::call_t;
  for (const auto& call : platform::d3d9::recorded_calls(g_D3DApp->device))
    if (call.call == call_t::draw_primitive || call.call == call_t::draw_indexed_primitive ||
        call.call == call_t::draw_primitive_up || call.call == call_t::draw_indexed_primitive_up)
      ++draws;
  platform::d3d9::clear_recorded_calls(g_D3DApp->device);
  return draws;
}

// A live, advancing frame of `seconds`.
inline plovik::inputter::state_t frame_state(double seconds) {
  plovik::inputter::state_t state;
  state.elapsed = state.step = seconds;
  state.active = state.running = state.top = state.advancing = true;
  return state;
}

// Runs `frame` alone and counts the draws each frame records.
template <class Frame>
void time_frames(benchmark::State& state, Frame&& frame) {
  uint64_t frames = 0, draws = 0;
  for (auto _ : state) {
    frame();
    ++frames;
    draws += static_cast<uint64_t>(drain_draws());
  }
  state.counters["draws_per_frame"] = static_cast<double>(draws) / static_cast<double>(frames);
}

// The scene's figures_frame and plain_frame alternately, one of each a round:
// ratio = figures / plain.
template <class Scene>
void time_against_plain(benchmark::State& state, Scene& scene) {
  bench::paired_rounds(
      state, "plain", [&] { scene.figures_frame(); }, [&] { scene.plain_frame(); }, [] { drain_draws(); },
      [] { drain_draws(); });
  state.counters["load"] = bench_support::load_average();
}

// A figure's sprite file: the standing loop in the five facings the sample
// figures are played with (one and two digits) and the basic pose.
inline SpriteDefinition* standing_figure_definition() {
  sprite_file_desc_t desc;
  desc.magic = "SPA4";
  desc.textures = {{"body.png", 0}};
  desc.cells = {{0, 1, 0, 0, 64, 64, -32, -56}, {0, 2, 64, 0, 64, 64, -32, -56}};
  for (const char* name : {"STAND_0", "STAND_1", "STAND_2", "STAND_3", "STAND_4", "STAND_00", "STAND_01",
                           "STAND_02", "STAND_03", "STAND_04", "BASIC"})
    desc.animations.push_back({name, "s120 p1-2"});
  return definition_of(desc);
}

// The field's camera over a 1280 x 720 view, looking down at the origin.
inline void place_field_camera() {
  D3D_SetViewport(D3DVIEWPORT9{0, 0, 1280, 720, 0.0f, 1.0f});
  D3D_SetLookAt(D3DXVECTOR3(0, 40, -50), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
  D3D_SetPerspective(0.8f, 1280.0f / 720.0f, 1.0f, 1000.0f);
  D3D_UpdateViewMatrices();
  plovik::graphic::refresh_camera_snapshot();
}

// Poses every rendered node for the camera, then renders passes 0 to 7 as
// frame `++frame` of the 3-D layer.
template <class Layer>
void render_all_passes(Layer& layer, int32_t& frame) {
  layer.renders.for_each(
      [](plovik::render::node_t& node) { node.prerender(plovik::graphic::camera_snapshot.device); });
  plovik::render::pass_t pass;
  pass.snapshot = plovik::graphic::camera_snapshot.device;
  pass.frame = ++frame;
  for (int32_t id = 0; id <= 7; ++id) {
    pass.pass = id;
    layer.renders.render(pass);
  }
}

}  // namespace bench_sprites
