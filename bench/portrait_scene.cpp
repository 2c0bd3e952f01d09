// Portrait models the way the scenario shows them, on the recording backend:
// four placed models of about 2,000 vertices each, loaded from their files
// through the scene, idling with an expression, physics and pose, their
// mouths fed from a voice level; one frame is UpdateSceneObjects (the
// manager's clock and every model's update) and DrawScene (each model through
// the offscreen pass). Beside it the frame of the same scene without models
// and the 16.7 ms budget; heap allocations per frame are counted.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "allocation_counter.h"
#include "framework/graphics/d3d_application.h"
#include "paired.h"
#include "platform/d3d9/device_extras.h"
#include "portrait_model_text.h"
#include "script/l2d/live2d_manager.h"
#include "script/l2d/scene_model_kit.h"
#include "script/scene/scene.h"

namespace {

using namespace portrait_bench;

void write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A 64 x 64 32-bit BMP of one colour.
std::string bmp_picture() {
  const uint32_t side = 64, size = 54 + side * side * 4;
  std::string out(size, '\0');
  auto put = [&out](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  out[0] = 'B', out[1] = 'M';
  put(2, size, 4), put(10, 54, 4), put(14, 40, 4), put(18, side, 4), put(22, side, 4);
  put(26, 1, 2), put(28, 32, 2), put(34, side * side * 4, 4);
  for (uint32_t i = 0; i < side * side; ++i) put(54 + 4 * i, 0xFFC08060u, 4);
  return out;
}

// The model's files in a folder of their own; the settings file's path.
std::string write_model(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  write(folder / "m.model", model_text());
  write(folder / "idle.json", kMotion);
  write(folder / "e.json", kExpression);
  write(folder / "physics.json", kPhysics);
  write(folder / "pose.json", kPose);
  write(folder / "t.bmp", bmp_picture());
  write(folder / "m.model.json", R"({"model": "m.model", "textures": ["t.bmp"], "physics": "physics.json",
    "pose": "pose.json", "expressions": [{"name": "e", "file": "e.json"}],
    "motions": {"idle": [{"file": "idle.json", "lip_id": "PARAM_MOUTH", "lip_weight": 1}]}})");
  return (folder / "m.model.json").string();
}

struct portrait_scene_t {
  std::filesystem::path folder;
  Live2DManager* manager = nullptr;
  bool ok = false;
  portrait_scene_t() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::d3d9::set_hal_backend(platform::d3d9::backend_t::recording);
    if (!CreateD3DApplication()) return;
    PresentParameters = DefaultPresentParameters();
    PresentParameters.BackBufferWidth = 1280;
    PresentParameters.BackBufferHeight = 720;
    if (g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL) != D3D_OK) return;
    SceneRect = {0, 0, 1280, 720};
    SceneScale = 1.0;
    manager = new Live2DManager();
    manager->CreateView();
    g_Live2DManager = manager;
    InstallPortraitModelOps();
    InstallSceneModels();
    char pattern[] = "/tmp/portrait_scene_XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder = pattern;
    ok = true;
  }
  void add_models() {
    const std::string settings = write_model(folder / "m");
    for (int i = 0; i < kModels; ++i) {
      std::string name = "m";
      name += std::to_string(i);
      CL2DModel* entry = CreateSceneModel(kScenePlacedModel, name.c_str(), settings.c_str(), i);
      if (!entry) {
        ok = false;
        return;
      }
      scene_model_t& model = *entry->model;
      model.StartMotion("idle", 2, true);
      model.SetExpression("e");
      model.posX = 200.0f + 300.0f * static_cast<float>(i);
      model.posY = 360.0f;
    }
  }
  ~portrait_scene_t() {
    RemoveSceneObjects(nullptr);
    g_Live2DManager = nullptr;
    delete manager;
    SetSceneModelKit(nullptr);
    DestroyD3DApplication();
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  void frame(float mouth) {
    IDirect3DDevice9* d = g_D3DApp->device;
    for (const auto& entry : SceneList())
      if (entry->model) entry->model->model->SetMouthOpening(mouth);
    d->BeginScene();
    UpdateSceneObjects(1.0 / 60);
    DrawScene(1.0f);
    d->EndScene();
    platform::d3d9::clear_recorded_calls(d);
  }
};

void run(benchmark::State& state, bool models) {
  portrait_scene_t scene;
  if (models && scene.ok) scene.add_models();
  if (!scene.ok) return state.SkipWithError("no device or no models");
  for (int i = 0; i < 120; ++i) scene.frame(0.5f);  // every lazy buffer made
  std::vector<double> seconds;
  uint64_t allocated = 0;
  int n = 0;
  for (auto _ : state) {
    const uint64_t before = bench::allocations.load();
    const auto start = std::chrono::steady_clock::now();
    scene.frame(static_cast<float>(n++ % 10) / 10.0f);
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocated += bench::allocations.load() - before;
    state.SetIterationTime(taken);
    seconds.push_back(taken);
  }
  state.counters["median_ms"] = bench::median(seconds) * 1000;
  state.counters["budget_ms"] = 16.7;
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocated) / static_cast<double>(std::max<size_t>(1, seconds.size()));
  state.counters["models"] = models ? kModels : 0;
}

void BM_SceneWithoutModels(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_SceneWithoutModels)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_FourModelsThroughTheScene(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_FourModelsThroughTheScene)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
