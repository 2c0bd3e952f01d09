// One frame of the scenario scene (UpdateSceneObjects and DrawScene): 30
// layers moving, fading and scaling in loops, two of them behind rule
// transitions, and a mosaic layer, beside the 16.7 ms frame budget; on the
// recording backend (the CPU side alone) and on the offscreen GL device. The
// heap allocations per frame are counted once the scene runs.
#include "script/scene/scene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "allocation_counter.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "paired.h"
#include "platform/d3d9/device_extras.h"
#include "platform/win32/window.h"
#include "script/scene/scene_steps.h"

namespace {

// In seconds. The benches multiply it by 1000 and report it as budget_ms beside the median; a
// frame that runs over it is reported, not failed.
constexpr double kFrameBudget = 1.0 / 60;

SceneStep timed(uint32_t kind, double duration, float first, float second) {
  SceneStep step;
  step.Setup(kind, 0, duration, first, second);
  return step;
}

// Each call makes a new texture, so no two scene entries share one. The result is null when
// creation fails; if only the lock fails, the texture comes back without the ramp written.
D3DTexture* rule_picture() {
  D3DTexture* texture = nullptr;
  if (FAILED(CreateD3DTexture(&texture, 64, 64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED))) return nullptr;
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(texture->texture2d()->LockRect(0, &locked, nullptr, 0))) {
    for (int y = 0; y < 64; ++y) {
      // Pitch counts bytes and may be larger than 64 * 4, so the row's address is worked out in
      // bytes before the cast.
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
      // A left-to-right ramp with the same value in all four channels: x = 10 gives 40 (0x28) and
      // the pixel 0x28282828. The largest value, 63 * 4 = 252, still fits one byte, so nothing
      // carries into the next channel.
      for (int x = 0; x < 64; ++x) row[x] = static_cast<uint32_t>(x * 4) * 0x01010101u;
    }
    texture->texture2d()->UnlockRect(0);
  }
  return texture;
}

void build_scene() {
  for (int i = 0; i < 30; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "layer%02d", i);
    // The product gives each layer its own colour and stays below the alpha byte: i = 29 yields
    // 0xE8743A, so alpha remains 0x80.
    CreateColourLayer(name, 0x80000000u | static_cast<uint32_t>(i * 0x080402), i % 7, 200 + i * 10, 120);
    CLayer* layer = FindLayer(name);
    std::vector<SceneStep> steps;
    SceneStep fade = timed(4, -1.5, 0, 0);
    fade.SetInts(40, 0);
    // The list order is kinds 2, 4, 5, 12. The first step's duration grows by 0.05 per layer, from
    // 1.0 to 2.45, so the layers do not run in lockstep.
    steps.push_back(timed(2, 1.0 + i * 0.05, static_cast<float>(40 * i), static_cast<float>(20 * i)));
    steps.push_back(fade);
    steps.push_back(timed(5, -0.8, 1.5f, 0.5f));
    steps.push_back(timed(12, 0, 0, 0));
    SetLayerSteps(layer, steps, 0);
    if (i == 10 || i == 20) {
      SceneEntry* entry = FindSceneObject(name);
      entry->rule_texture = rule_picture();
      entry->rule_smooth = 0.0f;
      layer->rule_uv_pending = true;
    }
  }
  // This layer is given no steps; its cost comes from the mosaic and the rule texture set on it
  // below.
  CreateColourLayer("mosaic", 0xFFFFFFFFu, 50, 320, 180);
  SceneEntry* mosaic = FindSceneObject("mosaic");
  mosaic->layer->mosaic = 8;
  mosaic->rule_texture = rule_picture();
  mosaic->rule_smooth = -1.0f;
}

// Owns the window and the device for one benchmark run. The constructor can return early, leaving
// ok false, and the destructor still runs then, so callers test ok before touching the device. The
// window is a member, so it is destroyed only after the destructor body has taken the device down.
struct scene_device_t {
  platform::win32::unique_window_t window;
  bool ok = false;
  explicit scene_device_t(bool gl) {
    // The final 0 keeps a value already set in the environment, so another video driver can be
    // chosen from outside. It has to come before the window is created, when SDL picks its driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::d3d9::set_hal_backend(gl ? platform::d3d9::backend_t::gl
                                       : platform::d3d9::backend_t::recording);
    if (gl) window.reset(platform::win32::CreateGLWindow("bench scene", 1280, 720));
    if (!CreateD3DApplication()) return;
    g_D3DApp->main_window = window.get();
    PresentParameters = DefaultPresentParameters();
    PresentParameters.BackBufferWidth = 1280;
    PresentParameters.BackBufferHeight = 720;
    ok = g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL) == D3D_OK;
    SceneRect = {0, 0, 1280, 720};
    SceneScale = 1.0;
  }
  ~scene_device_t() {
    // Scene objects hold textures made on the device, so they go before the application does.
    RemoveSceneObjects(nullptr);
    DestroyD3DApplication();
  }
};

void run_frames(benchmark::State& state, bool gl) {
  scene_device_t device(gl);
  if (!device.ok) return state.SkipWithError("no device");
  build_scene();
  IDirect3DDevice9* d = g_D3DApp->device;
  // The untimed warm-up frame. The timed loop below repeats these calls with clock readings
  // between them, so a change to one belongs in the other too.
  auto frame = [d] {
    d->BeginScene();
    UpdateSceneObjects(1.0 / 60);
    DrawScene(1.0f);
    d->EndScene();
  };
  for (int i = 0; i < 120; ++i) frame();  // every lazy buffer made, every loop run once
  std::vector<double> seconds, update_seconds;
  uint64_t allocated = 0, allocated_in_update = 0;
  for (auto _ : state) {
    // Done before the clock starts: the recording holds one frame's calls instead of growing over
    // the whole run, and emptying it is not charged to the frame.
    if (!gl) platform::d3d9::clear_recorded_calls(d);
    const uint64_t before = bench::allocations.load();
    const auto start = std::chrono::steady_clock::now();
    d->BeginScene();
    UpdateSceneObjects(1.0 / 60);
    // Read from the same start as the whole frame, so update_ms is a part of median_ms and not an
    // addition to it.
    update_seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    allocated_in_update += bench::allocations.load() - before;
    DrawScene(1.0f);
    d->EndScene();
    if (gl) d->Present(nullptr, nullptr, nullptr, nullptr);
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocated += bench::allocations.load() - before;
    state.SetIterationTime(taken);
    seconds.push_back(taken);
  }
  state.counters["median_ms"] = bench::median(seconds) * 1000;
  state.counters["budget_ms"] = kFrameBudget * 1000;
  state.counters["update_ms"] = bench::median(update_seconds) * 1000;
  state.counters["update_allocations"] =
      static_cast<double>(allocated_in_update) / static_cast<double>(std::max<size_t>(1, seconds.size()));
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocated) / static_cast<double>(std::max<size_t>(1, seconds.size()));
}

// The peer: the same device doing only what any frame of it costs, the
// clears of the back buffer and the scene's background and, on GL, Present.
void run_clears(benchmark::State& state, bool gl) {
  // No scene is built here, so the median can be set against that of run_frames to see what the
  // layers themselves cost.
  scene_device_t device(gl);
  if (!device.ok) return state.SkipWithError("no device");
  IDirect3DDevice9* d = g_D3DApp->device;
  std::vector<double> seconds;
  for (auto _ : state) {
    if (!gl) platform::d3d9::clear_recorded_calls(d);
    const auto start = std::chrono::steady_clock::now();
    d->BeginScene();
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    d->EndScene();
    if (gl) d->Present(nullptr, nullptr, nullptr, nullptr);
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(taken);
    seconds.push_back(taken);
  }
  state.counters["median_ms"] = bench::median(seconds) * 1000;
}

void BM_ClearsAloneRecording(benchmark::State& state) { run_clears(state, false); }
BENCHMARK(BM_ClearsAloneRecording)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_SceneFrameRecording(benchmark::State& state) { run_frames(state, false); }
BENCHMARK(BM_SceneFrameRecording)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_SceneFrameOffscreenGL(benchmark::State& state) { run_frames(state, true); }
BENCHMARK(BM_SceneFrameOffscreenGL)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_ClearsAloneOffscreenGL(benchmark::State& state) { run_clears(state, true); }
BENCHMARK(BM_ClearsAloneOffscreenGL)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
