// Skinning figures: one frame of 20 meshes of 5,000 vertices with 30 bones,
// skinned on the calling thread and on the worker pool (2 workers, and the
// count this machine's cores give): with the plain software skin kernel, and
// through X-file objects (a loaded .x model and 19 duplicates, their bone
// frames moved every frame) with D3DX skin information.
#include "framework/skinning/skinning.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/xobject/d3d_object.h"
#include "framework/skinning/cpu_skin.h"
#include "platform/d3d9/device_extras.h"
#include "plib/system_information.h"

namespace {

using namespace skinning;

// Together 100,000 vertices a frame. A stride of 32 bytes is eight floats, so each mesh has
// 160,000 bytes of source vertices.
constexpr int kMeshes = 20;
constexpr DWORD kVertices = 5000;
constexpr DWORD kBones = 30;
constexpr DWORD kStride = 32;

// The pool asks for an owner with each queued mesh. The generated meshes live in a static set, so
// there is no lifetime to count and both calls do nothing.
struct owner_t : skin_owner_t {
  void AddRef() override {}
  void Release() override {}
};

// A generated mesh with its bones and weights. The container holds pointers to the other members,
// so an object must stay at its address once built; meshes() keeps each one behind a unique_ptr
// for that reason.
struct mesh_t {
  explicit mesh_t(uint32_t seed)
      : info(kVertices, kStride), source(kVertices, kStride), mesh(kVertices, kStride) {
    // An xorshift generator, which would stay at zero if it started there; the + 1 and the seeds 1
    // to 20 give non-zero starts. Fixed seeds make the data the same from run to run.
    uint32_t x = seed * 2654435761u + 1;
    auto next = [&x] {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      // Values run from -5.0 to 4.999: x = 12345 leaves 2345, which becomes 2.345 - 5 = -2.655.
      return static_cast<float>(x % 10000) / 1000.0f - 5.0f;
    };
    auto* v = reinterpret_cast<float*>(source.bytes().data());
    for (DWORD i = 0; i < kVertices * kStride / 4; ++i) v[i] = next();
    std::vector<std::vector<cpu_skin_info_t::influence_t>> influences(kBones);
    for (DWORD i = 0; i < kVertices; ++i) {
      // Every vertex gets two influences whose weights add up to 1. Vertex 100 follows bone 10
      // with 0.6 and bone 14 (100 / 7 = 14) with 0.4. The two can fall on the same bone, as for
      // vertex 35, which is then listed twice under bone 5.
      influences[i % kBones].push_back({i, 0.6f});
      influences[(i / 7) % kBones].push_back({i, 0.4f});
    }
    // Sized in full before the loop takes addresses of its elements; growing it later would leave
    // the pointers in bones dangling.
    combined.resize(kBones);
    for (DWORD b = 0; b < kBones; ++b) {
      D3DXMATRIX offset;
      D3DXMatrixTranslation(&offset, next(), next(), next());
      D3DXMatrixRotationYawPitchRoll(&combined[b], next(), next(), next());
      info.AddBone(offset, std::move(influences[b]));
      bones.push_back(&combined[b]);
    }
    // Comes after the last push_back, since growth of bones would move the array that data()
    // points to.
    container = skin_container_t{&info, &source, &mesh, bones.data()};
  }
  cpu_skin_info_t info;
  memory_mesh_t source, mesh;
  std::vector<D3DXMATRIX> combined;
  std::vector<const D3DXMATRIX*> bones;
  skin_container_t container;
};

// Built on the first call and then shared by the plain benchmarks. They call it ahead of their
// timing loops, so building the meshes is not in the figures.
std::vector<std::unique_ptr<mesh_t>>& meshes() {
  static std::vector<std::unique_ptr<mesh_t>> set = [] {
    std::vector<std::unique_ptr<mesh_t>> s;
    for (int i = 0; i < kMeshes; ++i) s.push_back(std::make_unique<mesh_t>(static_cast<uint32_t>(i + 1)));
    return s;
  }();
  return set;
}

void BM_SkinFrameCallingThread(benchmark::State& state) {
  auto& set = meshes();
  // One buffer serves all meshes and frames, so it is not set up again inside the timed loop.
  matrix_buffer_t buffer;
  for (auto _ : state)
    for (auto& m : set) benchmark::DoNotOptimize(SkinMesh(m->container, buffer));
  // The counter is multiplied by the iterations and divided by the elapsed time: a frame of 4 ms
  // would show 20 / 0.004 = 5000 meshes/s.
  state.counters["meshes/s"] = benchmark::Counter(kMeshes, benchmark::Counter::kIsIterationInvariantRate);
}

// state.range(0): the core count the pool is sized for (0: this machine's).
void BM_SkinFrameWorkers(benchmark::State& state) {
  auto& set = meshes();
  const uint32_t cores =
      state.range(0) ? static_cast<uint32_t>(state.range(0)) : CollectSystemInformation().physical_cores;
  // Made outside the loop, so creating the pool is not part of a frame's time.
  skin_pool_t pool(cores);
  owner_t owner;
  for (auto _ : state) {
    pool.BeginBatch();
    for (auto& m : set) pool.Queue(&owner, &m->container);
    pool.EndBatch();
  }
  state.counters["workers"] = static_cast<double>(pool.planned_worker_count());
  state.counters["meshes/s"] = benchmark::Counter(kMeshes, benchmark::Counter::kIsIterationInvariantRate);
}

// Real time is used throughout because the calling thread's CPU time would leave out work done on
// the pool's threads.
BENCHMARK(BM_SkinFrameCallingThread)->Unit(benchmark::kMillisecond)->UseRealTime();
// 3 cores give 2 workers.
BENCHMARK(BM_SkinFrameWorkers)->Arg(3)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- Through X-file objects ---------------------------------------------------------

// A strip of kVertices vertices along x under a chain of kBones bone frames;
// every vertex follows two neighbouring bones.
std::string skinned_model_text() {
  std::string x = "xof 0303txt 0032\nFrame Root {\n";
  for (DWORD b = 0; b < kBones; ++b) {
    char line[160];
    // Each bone's frame is left open so that the next one nests inside it; the loop after this one
    // closes them all. Every bone but the first sits 1 to the right of its parent, which puts bone
    // b at x = b.
    std::snprintf(line, sizeof line,
                  "Frame B%u { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, %g,0,0,1;; }\n", b,
                  b ? 1.0 : 0.0);
    x += line;
  }
  for (DWORD b = 0; b < kBones; ++b) x += "}\n";
  // The strip has two rows of 2500 vertices, and its x runs from 0 to just under 30: vertex 1250
  // lies at x = 15, y = 0, and vertex 3750 straight above it at y = 1.
  const DWORD columns = kVertices / 2;
  x += "Mesh Body {\n" + std::to_string(kVertices) + ";\n";
  for (DWORD v = 0; v < kVertices; ++v) {
    char line[64];
    std::snprintf(line, sizeof line, "%g;%d;0;%s", static_cast<double>(v % columns) * kBones / columns,
                  static_cast<int>(v / columns), v + 1 < kVertices ? ",\n" : ";\n");
    x += line;
  }
  const DWORD faces = (columns - 1) * 2;
  x += std::to_string(faces) + ";\n";
  // Two triangles for each gap between neighbouring columns, 2499 * 2 = 4998 in all. The last pair
  // ends with a semicolon instead of a comma, as the format's lists require.
  for (DWORD c = 0; c + 1 < columns; ++c) {
    char line[96];
    std::snprintf(line, sizeof line, "3;%u,%u,%u;, 3;%u,%u,%u;%s", c, c + 1, c + columns, c + 1,
                  c + columns + 1, c + columns, c + 2 < columns ? ",\n" : ";\n");
    x += line;
  }
  x += "MeshNormals { 1; 0;0;1;; " + std::to_string(faces) + ";\n";
  for (DWORD f = 0; f < faces; ++f) x += f + 1 < faces ? "3;0,0,0;,\n" : "3;0,0,0;;\n";
  // The header states at most two bones per vertex, at most four per face, and the number of
  // SkinWeights blocks that follow. It has to agree with the influences built below.
  x += "}\nXSkinMeshHeader { 2; 4; " + std::to_string(kBones) + "; }\n";
  // Bone b holds the columns from b to b + 1 (in bone units) with a weight
  // falling from 1 to 0 across them, and its left neighbour the rest.
  std::vector<std::vector<std::pair<DWORD, float>>> influences(kBones);
  for (DWORD v = 0; v < kVertices; ++v) {
    const double at = static_cast<double>(v % columns) * kBones / columns;
    // Vertex 1300 is at 15.6, so b = 15 and w = 0.6: bone 15 gets 0.4 and bone 16 gets 0.6.
    const DWORD b = std::min<DWORD>(static_cast<DWORD>(at), kBones - 1);
    const float w = static_cast<float>(at - b);
    influences[b].push_back({v, 1.0f - w});
    if (b + 1 < kBones) influences[b + 1].push_back({v, w});
  }
  for (DWORD b = 0; b < kBones; ++b) {
    x += "SkinWeights { \"B" + std::to_string(b) + "\"; " + std::to_string(influences[b].size()) + ";\n";
    std::string indices, weights;
    for (size_t i = 0; i < influences[b].size(); ++i) {
      const char* sep = i + 1 < influences[b].size() ? "," : ";";
      indices += std::to_string(influences[b][i].first) + sep;
      char w[32];
      std::snprintf(w, sizeof w, "%.4f%s", influences[b][i].second, sep);
      weights += w;
    }
    char offset[96];
    // The offset matrix undoes the bone's rest position: bone 7 rests at x = 7, so its offset
    // moves vertices by -7 into the bone's own space.
    std::snprintf(offset, sizeof offset, "1,0,0,0, 0,1,0,0, 0,0,1,0, %d,0,0,1;;", -static_cast<int>(b));
    x += indices + "\n" + weights + "\n" + offset + " }\n";
  }
  return x + "}\n}\n";
}

// The recording device, one loaded model and its duplicates.
struct object_scene_t {
  object_scene_t() {
    platform::d3d9::set_hal_backend(platform::d3d9::backend_t::recording);
    CreateD3DApplication();
    PresentParameters = DefaultPresentParameters();
    g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "bench_skinning_model.x";
    // The temporary stream is closed at the end of this statement, so the whole text is in the
    // file before Load opens it.
    std::ofstream(path) << skinned_model_text();
    D3DObject* first = nullptr;
    if (FAILED(D3DObject::Load(&first, path.string().c_str()))) std::abort();
    std::filesystem::remove(path);
    objects.push_back(first);
    for (int i = 1; i < kMeshes; ++i) objects.push_back(first->Duplicate());
    for (D3DObject* o : objects) {
      D3DMesh* found = nullptr;
      // The callback captures nothing, so the mesh container comes back through the void pointer.
      // The model has a single mesh, and objects[i] and meshes[i] end up belonging together.
      o->EnumFrames(
          o->frame_root,
          [](D3DObject*, D3DXFRAME*, D3DXMESHCONTAINER* c, void* out) {
            *static_cast<D3DMesh**>(out) = static_cast<D3DMesh*>(c);
            return false;
          },
          &found);
      meshes.push_back(found);
    }
  }
  // A new pose: every bone bends a little more, then the frame matrices.
  void pose(int frame) {
    // Object i runs i frames ahead, so the 20 objects hold 20 different poses. The angle wraps
    // after 20 frames: frame 5 of object 18 gives 23 % 20 = 3, or 0.03 radians. Bone 0 keeps its
    // loaded matrix.
    for (size_t i = 0; i < objects.size(); ++i) {
      for (DWORD b = 1; b < kBones; ++b) {
        char name[8];
        std::snprintf(name, sizeof name, "B%u", b);
        D3DXFRAME* f = FindFrame(objects[i]->frame_root, name, false);
        D3DXMATRIX r;
        D3DXMatrixRotationZ(&r, 0.01f * static_cast<float>((frame + i) % 20));
        // The rotation matrix has no translation, so the bone's distance of 1 from its parent is
        // put back here; without it the whole chain would fold onto one point.
        r._41 = 1.0f;
        f->TransformationMatrix = r;
      }
      objects[i]->flags |= kObjectFramesDirty;
      objects[i]->Update(0.0);
    }
  }
  std::vector<D3DObject*> objects;
  std::vector<D3DMesh*> meshes;
};

// Made on first use, so a run filtered to the plain benchmarks neither opens the device nor writes
// the model file.
object_scene_t& scene() {
  static object_scene_t s;
  return s;
}

void BM_ObjectSkinFrameCallingThread(benchmark::State& state) {
  object_scene_t& s = scene();
  int frame = 0;
  for (auto _ : state) {
    // Posing is kept off the clock, which leaves only the skinning in the figure.
    state.PauseTiming();
    s.pose(frame++);
    state.ResumeTiming();
    for (D3DMesh* m : s.meshes) benchmark::DoNotOptimize(skinning::SkinMeshOnCallingThread(*m->skin_job()));
  }
  state.counters["meshes/s"] = benchmark::Counter(kMeshes, benchmark::Counter::kIsIterationInvariantRate);
}

// state.range(0) as above.
void BM_ObjectSkinFrameWorkers(benchmark::State& state) {
  object_scene_t& s = scene();
  const uint32_t cores =
      state.range(0) ? static_cast<uint32_t>(state.range(0)) : CollectSystemInformation().physical_cores;
  skin_pool_t pool(cores);
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.pose(frame++);
    state.ResumeTiming();
    pool.BeginBatch();
    // The object is passed as owner of its own mesh's job, which relies on the two vectors having
    // the same order.
    for (size_t i = 0; i < s.meshes.size(); ++i) pool.Queue(s.objects[i], s.meshes[i]->skin_job());
    pool.EndBatch();
  }
  state.counters["workers"] = static_cast<double>(pool.planned_worker_count());
  state.counters["meshes/s"] = benchmark::Counter(kMeshes, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ObjectSkinFrameCallingThread)->Unit(benchmark::kMillisecond)->UseRealTime();
// The arguments match those of the plain worker benchmark, so the two can be compared line by
// line.
BENCHMARK(BM_ObjectSkinFrameWorkers)->Arg(3)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
