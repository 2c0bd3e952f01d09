// One frame of placed models on the recording backend: AdvanceAllModels and
// DrawModels over every pass and layer for 500 models of 10 objects (7 static
// meshes of two materials, 3 skinned strips each model animates on its own
// duplicate). Beside it a plain loop issues the same SetMaterial, SetTexture
// and DrawSubset calls; heap allocations per frame are counted by the
// replaced global operator new.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "core/layer3d/scene_services.h"
#include "field/model.h"
#include "field/xfile_extend.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "paired.h"
#include "platform/d3d9/device_extras.h"

namespace {

// Models take the objects in turn, 50 of each: the first three objects give 150 skinned models,
// the other seven 350 static ones.
constexpr int kModels = 500;
constexpr int kObjects = 10;
constexpr int kSkinned = 3;
constexpr double kStep = 1.0 / 60.0;

const char kTemplates[] = R"(xof 0303txt 0032
template MeshMaterialName {
 <DC475F64-B932-4f21-95D2-9254B8D0157D>
 DWORD nMaterials;
 array STRING names[nMaterials];
}
)";

// A grid of n × n quads in the xz plane, its left half material 0.
std::string static_mesh(int n) {
  // Called with n from 11 to 17; n = 11 gives 144 vertices and 242 triangles. The grid starts at
  // the model's origin and is not centred on it.
  std::string out = "Frame Root {\n Mesh Grid {\n";
  out += std::to_string((n + 1) * (n + 1)) + ";\n";
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      out += std::to_string(x * 0.1) + ";0;" + std::to_string(z * 0.1) + ";" +
             (z == n && x == n ? ";\n" : ",\n");
  out += std::to_string(n * n * 2) + ";\n";
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // Same row-by-row numbering as the vertices above: for n = 11 the first quad is a = 0, b =
      // 1, c = 12, d = 13.
      const int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      const bool last = z == n - 1 && x == n - 1;
      out += "3;" + std::to_string(a) + "," + std::to_string(c) + "," + std::to_string(b) + ";,\n";
      out += "3;" + std::to_string(c) + "," + std::to_string(d) + "," + std::to_string(b) + ";" +
             (last ? ";\n" : ",\n");
    }
  out += " MeshMaterialList { 2; " + std::to_string(n * n * 2) + ";\n";
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // With odd n the halves are uneven: n = 11 gives five columns of Stone and six of Moss.
      const char* m = x < n / 2 ? "0" : "1";
      const bool last = z == n - 1 && x == n - 1;
      out += std::string(m) + "," + m + (last ? ";;\n" : ",");
    }
  out += "  Material Stone { 0.8;0.8;0.8;1;; 0; 0;0;0;; 0;0;0;; }\n";
  out += "  Material Moss { 0.2;0.6;0.2;1;; 0; 0;0;0;; 0;0;0;; }\n }\n }\n}\n";
  return out;
}

// A strip of n segments along x held by two bones, the second one walking.
std::string skinned_strip(int n) {
  // 4800 ticks make a second, so the Walk keys at 0, 2400 and 4800 span exactly one second.
  std::string out = "AnimTicksPerSecond { 4800; }\nFrame Root {\n Frame Bone0 {\n";
  // Bone1 rests at x = 1, the middle of the strip, which is 2 long; the translation is in the
  // matrix's last row.
  out += "  Frame Bone1 { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1;; } }\n }\n";
  out += " Mesh Strip {\n" + std::to_string(2 * (n + 1)) + ";\n";
  // Each step along x writes a pair, the even index at y = 0 and the odd one at y = 1. For n = 24
  // that is 50 vertices and 48 triangles.
  for (int i = 0; i <= n; ++i)
    out += std::to_string(i * 2.0 / n) + ";0;0;, " + std::to_string(i * 2.0 / n) + ";1;0;" +
           (i == n ? ";\n" : ",\n");
  out += std::to_string(2 * n) + ";\n";
  for (int i = 0; i < n; ++i) {
    const int a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    out += "3;" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + ";, 3;" +
           std::to_string(b) + "," + std::to_string(d) + "," + std::to_string(c) + ";" +
           (i == n - 1 ? ";\n" : ",\n");
  }
  out += " MeshMaterialList { 1; " + std::to_string(2 * n) + "; ";
  for (int i = 0; i < 2 * n; ++i) out += i == 2 * n - 1 ? "0;;" : "0,";
  out += " Material Cloth { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }\n";
  // Two weights at most per vertex and four per face, with two bones; the bone count has to match
  // the number of SkinWeights blocks written below.
  out += " XSkinMeshHeader { 2; 4; 2; }\n";
  // Weights fall from bone 0 to bone 1 along the strip.
  for (int bone = 0; bone < 2; ++bone) {
    out += std::string(" SkinWeights { \"Bone") + char('0' + bone) + "\"; " + std::to_string(2 * (n + 1)) +
           ";\n";
    // Both bones list every vertex, even where the weight is zero, so the weights can follow in
    // the same order.
    for (int v = 0; v < 2 * (n + 1); ++v) out += std::to_string(v) + (v == 2 * n + 1 ? ";\n" : ",");
    for (int v = 0; v < 2 * (n + 1); ++v) {
      // The integer division gives both vertices of a pair the same weight. For n = 24, vertex 13
      // is in pair 6, so t = 0.25: bone 0 gets 0.75 and bone 1 gets 0.25, and the two always add
      // up to 1.
      const double t = static_cast<double>(v / 2) / n;
      out += std::to_string(bone == 0 ? 1.0 - t : t) + (v == 2 * n + 1 ? ";\n" : ",");
    }
    // Each offset matrix undoes its bone's rest position, hence -1 in x for Bone1. Changing the
    // frame's translation means changing this too, or the strip is bent at rest.
    out += bone == 0 ? "  1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n"
                     : "  1,0,0,0, 0,1,0,0, 0,0,1,0, -1,0,0,1;; }\n";
  }
  out += " }\n}\n";
  // Position keys move Bone1 from (1,0,0) to (2,1,0) and back. First and last keys are equal, so
  // the loop closes without a jump.
  out +=
      "AnimationSet Walk { Animation { { Bone1 } AnimationKey { 2; 3; 0;3;1,0,0;;, 2400;3;2,1,0;;, "
      "4800;3;1,0,0;;; } } }\n";
  return out;
}

struct scene_t;
// Declared ahead because the constructor passes it to WalkFrames, while its body needs the
// complete scene_t.
int collect(CModel*, D3DXFRAME*, D3DMesh* mesh, ModelDrawEntry* entry, void* context);

// Builds the device and the models once, then records in `calls` what the models would draw, so
// that frame() and draw() can be set against plain(), which replays that list.
struct scene_t {
  scene_t() {
    platform::d3d9::set_hal_backend(platform::d3d9::backend_t::recording);
    CreateD3DApplication();
    PresentParameters = DefaultPresentParameters();
    g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL);
    device = g_D3DApp->device;
    D3D_SetLookAt(D3DXVECTOR3(0, 60, -70), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
    D3D_SetPerspective(1.0471976f, 1280.0f / 720.0f, 1.0f, 1000.0f);
    D3D_SetViewport(D3DVIEWPORT9{0, 0, 1280, 720, 0.0f, 1.0f});
    D3D_UpdateViewMatrices();

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench_field_models";
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    for (int i = 0; i < kObjects; ++i) {
      const std::string path = (folder / ("object" + std::to_string(i) + ".x")).string();
      // Objects 0 to 2 are strips of 24 segments, objects 3 to 9 grids of 11 to 17 quads a side.
      // The temporary stream closes here, before any model loads the file.
      std::ofstream(path, std::ios::binary)
          << kTemplates << (i < kSkinned ? skinned_strip(24) : static_mesh(8 + i));
      // One static object draws its moss in a blended pass on layer 1.
      if (i == kSkinned)
        std::ofstream((folder / ("object" + std::to_string(i) + ".txt")).string(), std::ios::binary)
            << "@material Moss @blend alpha @layer 1\n";
      paths.push_back(path);
    }
    for (int i = 0; i < kModels; ++i) {
      const int object = i % kObjects;
      std::unique_ptr<CXFileExtend> extend = LoadXFileExtend(paths[object].c_str());
      model_ptr_t model = MakeModel();
      if (FAILED(model->Load(paths[object].c_str(), extend.get(), nullptr, false))) std::abort();
      if (object < kSkinned) {
        // The name must match the AnimationSet written by skinned_strip; static objects have no
        // animation to set.
        model->object()->SetAnimation("Walk", 0.0);
        model->flags |= kModelGlobalClock;
      }
      // 25 models to a row, 20 rows: model 130 stands at x = -15, z = -10.
      D3DXMatrixTranslation(&model->world, static_cast<float>(i % 25) * 2.0f - 25.0f, 0.0f,
                            static_cast<float>(i / 25) * 2.0f - 20.0f);
      models.push_back(model);
    }
    // The plain loop's calls: every entry the models draw, in their order.
    for (pass = 0; pass < kModelPassCount; ++pass)
      for (layer = 0; layer <= GetModelPassLayer(pass); ++layer)
        for (const model_ptr_t& model : models) model->WalkFrames(collect, this);
  }
  ~scene_t() {
    // The models are released while the device still exists. The mesh pointers in `calls` must not
    // be used after this.
    models.clear();
    DestroyD3DApplication();
  }

  void frame() {
    // The shared clock and AdvanceAllModels move by the same step, the clock first, and drawing
    // follows with the new poses.
    plovik::core::layer3d::field_clock() += kStep;
    AdvanceAllModels(kStep, nullptr);
    draw();
  }
  void draw() {
    for (int pass = 0; pass < kModelPassCount; ++pass) DrawModels(pass, kAllLayers, ~0u, nullptr);
  }
  // The floor to compare with: three device calls for each recorded entry, with no transforms,
  // animation or pass logic. A material without a texture binds null, so the previous entry's
  // texture does not carry over.
  void plain() {
    for (const call_t& c : calls) {
      const DWORD i = static_cast<DWORD>(c.material);
      device->SetMaterial(&c.mesh->pMaterials[i].MatD3D);
      D3DTexture* texture = c.mesh->textures[i];
      device->SetTexture(0, texture ? texture->texture : nullptr);
      c.mesh->MeshData.pMesh->DrawSubset(i);
    }
  }

  // The mesh is borrowed from a loaded model and stays usable only while the scene's models live.
  struct call_t {
    D3DMesh* mesh;
    int material;
  };
  IDirect3DDevice9* device = nullptr;
  std::vector<model_ptr_t> models;
  std::vector<call_t> calls;
  // The constructor's loop counters, kept as members so that collect can read them through its
  // context pointer.
  int pass = 0, layer = 0;
};

// Each entry of the pass and layer being collected, in draw order.
int collect(CModel*, D3DXFRAME*, D3DMesh* mesh, ModelDrawEntry* entry, void* context) {
  auto* s = static_cast<scene_t*>(context);
  // An entry is taken only in the round for its own pass and layer, so object 3's Moss is recorded
  // when the loop reaches its blended pass at layer 1. Meshes without an entry and entries without
  // vertices are left out.
  if (entry && !entry->vertices.empty() && entry->pass == s->pass && entry->layer == s->layer)
    s->calls.push_back({mesh, entry->material});
  // The result is the same whether the entry was taken or passed over.
  return 1;
}

scene_t& scene() {
  // Built on the first call and shared by both benchmarks, so the files are written and the draw
  // list collected once.
  static scene_t s;
  return s;
}

// The member pointer lets one helper count for both frame() and draw(). The draw_calls counter is
// the length of the recorded list, which is what plain() issues, and not a count taken from the
// device.
void count_allocations(benchmark::State& state, void (scene_t::*step)()) {
  scene_t& s = scene();
  for (int i = 0; i < 10; ++i) (s.*step)();  // warm: buffers reach their size
  state.counters["allocs_per_frame"] = bench::allocations_per_call(100, [&] { (s.*step)(); });
  state.counters["draw_calls"] = static_cast<double>(s.calls.size());
}

// Advance and draw against the plain draw loop.
void BM_ModelFrame(benchmark::State& state) {
  scene_t& s = scene();
  // Only the first side animates, so this ratio includes the cost of advancing as well as drawing.
  bench::compare_alternately(
      state,
      [&s] {
        s.frame();
        return -1.0;
      },
      [&s] {
        s.plain();
        return -1.0;
      },
      5);
  count_allocations(state, &scene_t::frame);
}
BENCHMARK(BM_ModelFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Drawing alone against the plain draw loop: the model layer's own cost.
void BM_ModelDraw(benchmark::State& state) {
  scene_t& s = scene();
  // One full frame first, because draw() does not advance the models; every timed draw then
  // repeats the same pose.
  s.frame();
  bench::compare_alternately(
      state,
      [&s] {
        s.draw();
        return -1.0;
      },
      [&s] {
        s.plain();
        return -1.0;
      },
      5);
  count_allocations(state, &scene_t::draw);
}
BENCHMARK(BM_ModelDraw)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
