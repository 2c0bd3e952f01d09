// One frame of a floor-sized field: CFieldMap::Draw with water (reflection),
// shadows and glare on, over 3,000 tile models of 15 shared objects, on the
// recording backend; beside it one DrawModels pass over the same models (the
// ratio is the field renderer's cost in passes). The same frame on the
// offscreen GL backend is timed for information. Heap allocations per frame
// are counted by the replaced global operator new.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "core/view/field_environment.h"
#include "field/field_map.h"
#include "field/xfile_extend.h"
#include "framework/graphics/d3d_application.h"
#include "paired.h"
#include "platform/d3d9/device_extras.h"
#include "platform/win32/window.h"
#include "plib/resource_path.h"

namespace {

// The tiles stand in rows of 60, so 3,000 of them fill 50 rows; with 15 objects each mesh is drawn
// by 200 tiles.
constexpr int kTiles = 3000;
constexpr int kObjects = 15;

// The format line must be the first bytes of a text .x file, so this is streamed ahead of every
// grid.
const char kTemplates[] = R"(xof 0303txt 0032
template MeshMaterialName {
 <DC475F64-B932-4f21-95D2-9254B8D0157D>
 DWORD nMaterials;
 array STRING names[nMaterials];
}
)";

// An n × n grid of quads on y = height, two materials.
std::string grid(int n, float size, float height, const char* first, const char* second) {
  // An n-sided grid has (n + 1)² vertices and 2n² triangles: the floor's n = 16 gives 289 and 512.
  std::string out = "Frame Root {\n Mesh Grid {\n" + std::to_string((n + 1) * (n + 1)) + ";\n";
  // Vertices run along x first, then z, which the index formula below relies on. The float size
  // keeps the division from truncating: with n = 16 and size = 120, x goes from -60 to 60 in steps
  // of 7.5. The last vertex ends the list with a second semicolon, the others with a comma.
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      out += std::to_string(x * size / n - size / 2) + ";" + std::to_string(height) + ";" +
             std::to_string(z * size / n - size / 2) + ";" + (z == n && x == n ? ";\n" : ",\n");
  out += std::to_string(n * n * 2) + ";\n";
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // Corners of one quad: for n = 16 the first has a = 0, b = 1, c = 17, d = 18. Both triangles
      // wind clockwise seen from above, which Direct3D's default culling takes as the front.
      const int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      out += "3;" + std::to_string(c) + "," + std::to_string(d) + "," + std::to_string(a) + ";,\n";
      out += "3;" + std::to_string(a) + "," + std::to_string(d) + "," + std::to_string(b) + ";" +
             (z == n - 1 && x == n - 1 ? ";\n" : ",\n");
    }
  out += " MeshMaterialList { 2; " + std::to_string(n * n * 2) + ";\n";
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // Integer halving puts the smaller part on the first material when n is odd: n = 3 gives one
      // column of "0" and two of "1". The index is written twice because each quad is two
      // triangles.
      const char* m = x < n / 2 ? "0" : "1";
      out += std::string(m) + "," + m + (z == n - 1 && x == n - 1 ? ";;\n" : ",");
    }
  out += std::string("  Material ") + first + " { 0.8;0.8;0.8;1;; 0; 0;0;0;; 0;0;0;; }\n";
  out += std::string("  Material ") + second + " { 0.2;0.5;0.7;1;; 0; 0;0;0;; 0;0;0;; }\n }\n }\n}\n";
  return out;
}

// Everything one backend needs: application, device, floor, tiles and environment. The draw calls
// take no tile list and reach the models through the engine's own state, so the vector here is
// what holds them for the scene's life.
struct scene_t {
  explicit scene_t(bool gl) {
    // The backend is chosen before the application and device are created.
    platform::d3d9::set_hal_backend(gl ? platform::d3d9::backend_t::gl
                                       : platform::d3d9::backend_t::recording);
    if (gl) {
      // The last argument 0 keeps a driver already set in the environment; the variable has to be
      // in place before the window is made. On the recording backend the window stays null.
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
      window.reset(platform::win32::CreateGLWindow("field bench", 1280, 720));
    }
    InstallFolderTables();
    CreateD3DApplication();
    g_D3DApp->main_window = window.get();
    PresentParameters = DefaultPresentParameters();
    g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL);
    device = g_D3DApp->device;
    D3D_SetLookAt(D3DXVECTOR3(0, 40, -60), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
    D3D_SetPerspective(1.0471976f, 1280.0f / 720.0f, 1.0f, 1000.0f);
    D3D_SetViewport(D3DVIEWPORT9{0, 0, 1280, 720, 0.0f, 1.0f});
    D3D_UpdateViewMatrices();
    // The matrices are read out of g_D3DApp, so the camera calls above come first.
    device->SetTransform(D3DTS_VIEW, &g_D3DApp->view);
    device->SetTransform(D3DTS_PROJECTION, &g_D3DApp->projection);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {-0.3f, -1.0f, -0.5f};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench_field_draw";
    std::filesystem::create_directories(folder);
    const std::string field = (folder / "floor.x").string();
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the loader opens it. Files from an earlier run are overwritten.
    std::ofstream(field, std::ios::binary) << kTemplates << grid(16, 120, 0, "Ground", "Pool");
    std::ofstream((folder / "floor.txt").string(), std::ios::binary)
        << "@material pool @water 0.05 0.03 @reflect\n";
    map = new CFieldMap;
    const std::unique_ptr<CXFileExtend> extend = LoadXFileExtend(field.c_str());
    // A failed load stops the program, since timings of an empty scene would mean nothing.
    if (!map->Load(field.c_str(), extend.get(), nullptr, nullptr, false)) std::abort();

    std::vector<std::string> paths;
    for (int i = 0; i < kObjects; ++i) {
      const std::string path = (folder / ("tile" + std::to_string(i) + ".x")).string();
      // Objects differ in density and height: object 7 has 3 quads a side at height 0.9. At 1.8
      // wide and 2.0 apart, neighbouring tiles leave a gap of 0.2.
      std::ofstream(path, std::ios::binary)
          << kTemplates << grid(2 + i % 3, 1.8f, 0.3f * (i % 4), "Stone", "Moss");
      paths.push_back(path);
    }
    for (int i = 0; i < kTiles; ++i) {
      model_ptr_t model = MakeModel();
      const int object = i % kObjects;
      std::unique_ptr<CXFileExtend> tile_extend = LoadXFileExtend(paths[object].c_str());
      if (FAILED(model->Load(paths[object].c_str(), tile_extend.get(), nullptr, false))) std::abort();
      // Column is i % 60 and row i / 60: tile 125 stands at x = -50, z = -46.
      D3DXMatrixTranslation(&model->world, static_cast<float>(i % 60) * 2.0f - 60.0f, 0.0f,
                            static_cast<float>(i / 60) * 2.0f - 50.0f);
      tiles.push_back(model);
    }
    env.shadowmap1 = 0.7f;
    env.shadowmap2 = 0.002f;
    env.glare_count1 = 1;
    env.glare_count2 = 4;
    env.glare_a = 0.1f;
    env.glare_b = 0.5f;
    env.bg_color = 0xFF304060;
  }
  // Models and map go while the device still exists, and the window goes last. Left to the
  // members' own destructors, the tiles would be released only after DestroyD3DApplication.
  ~scene_t() {
    tiles.clear();
    map->Release();
    DestroyD3DApplication();
    window.reset();
  }

  void frame() {
    device->BeginScene();
    CFieldMap::Draw(nullptr, &env, nullptr, map);
    device->EndScene();
  }
  // The unit of the ratio: one blend mode, all layers, every mask bit set.
  void one_pass() { DrawModels(kBlendCopy, kAllLayers, ~0u, nullptr); }
  void present() {
    frame();
    g_D3DApp->Present();
  }

  platform::win32::unique_window_t window;
  // Borrowed from g_D3DApp and not released here; the map below is owned and released in the
  // destructor.
  IDirect3DDevice9* device = nullptr;
  CFieldMap* map = nullptr;
  std::vector<model_ptr_t> tiles;
  SFieldEnvironment env;
};

// Holds the one live scene; null before the first request and again after main resets it.
std::unique_ptr<scene_t>& current() {
  static std::unique_ptr<scene_t> s;
  return s;
}
bool current_gl = false;

scene_t& scene(bool gl) {
  if (!current() || current_gl != gl) {
    // The old scene must be gone before the new one is built, because both use the global
    // application. A plain assignment would construct the new one first, and the old destructor
    // would then tear down the new application.
    current().reset();
    current_gl = gl;
    current() = std::make_unique<scene_t>(gl);
  }
  return *current();
}

// The field frame against one plain model pass over the same tiles.
void BM_FieldFrame(benchmark::State& state) {
  scene_t& s = scene(false);
  for (int i = 0; i < 5; ++i) s.frame();  // warm: targets made, buffers at size
  bench::compare_alternately(
      state,
      [&s] {
        s.frame();
        return -1.0;
      },
      [&s] {
        s.one_pass();
        return -1.0;
      },
      3);
  // Counted after the timed rounds, over 20 further frames, so the count does not disturb the
  // timing.
  state.counters["allocs_per_frame"] = bench::allocations_per_call(20, [&] { s.frame(); });
}
BENCHMARK(BM_FieldFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same frame drawn and presented on the offscreen GL backend.
void BM_FieldFrameGL(benchmark::State& state) {
  // Replaces a recording scene left by the other benchmark. The three presents run before the
  // state loop and are therefore not timed.
  scene_t& s = scene(true);
  for (int i = 0; i < 3; ++i) s.present();
  for (auto _ : state) s.present();
}
BENCHMARK(BM_FieldFrameGL)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// The scene goes before the statics its models' destructors still use.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  // Does nothing if a filter selected no benchmark and no scene was ever built.
  current().reset();
  benchmark::Shutdown();
  return 0;
}
