// Skinning figures: one frame of 20 meshes of 5,000 vertices with 30 bones,
// skinned on the calling thread and on the worker pool (2 workers, and the
// count this machine's cores give), with the plain software skin kernel.
#include "framework/skinning/skinning.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

#include "framework/skinning/cpu_skin.h"
#include "plib/system_information.h"

namespace {

using namespace skinning;

constexpr int kMeshes = 20;
constexpr DWORD kVertices = 5000;
constexpr DWORD kBones = 30;
constexpr DWORD kStride = 32;

struct owner_t : skin_owner_t {
  void AddRef() override {}
  void Release() override {}
};

struct mesh_t {
  explicit mesh_t(uint32_t seed)
      : info(kVertices, kStride), source(kVertices, kStride), mesh(kVertices, kStride) {
    uint32_t x = seed * 2654435761u + 1;
    auto next = [&x] {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      return static_cast<float>(x % 10000) / 1000.0f - 5.0f;
    };
    auto* v = reinterpret_cast<float*>(source.bytes().data());
    for (DWORD i = 0; i < kVertices * kStride / 4; ++i) v[i] = next();
    std::vector<std::vector<cpu_skin_info_t::influence_t>> influences(kBones);
    for (DWORD i = 0; i < kVertices; ++i) {
      influences[i % kBones].push_back({i, 0.6f});
      influences[(i / 7) % kBones].push_back({i, 0.4f});
    }
    combined.resize(kBones);
    for (DWORD b = 0; b < kBones; ++b) {
      D3DXMATRIX offset;
      D3DXMatrixTranslation(&offset, next(), next(), next());
      D3DXMatrixRotationYawPitchRoll(&combined[b], next(), next(), next());
      info.AddBone(offset, std::move(influences[b]));
      bones.push_back(&combined[b]);
    }
    container = skin_container_t{&info, &source, &mesh, bones.data()};
  }
  cpu_skin_info_t info;
  memory_mesh_t source, mesh;
  std::vector<D3DXMATRIX> combined;
  std::vector<const D3DXMATRIX*> bones;
  skin_container_t container;
};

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
  matrix_buffer_t buffer;
  for (auto _ : state)
    for (auto& m : set) benchmark::DoNotOptimize(SkinMesh(m->container, buffer));
  state.counters["meshes/s"] = benchmark::Counter(kMeshes, benchmark::Counter::kIsIterationInvariantRate);
}

// state.range(0): the core count the pool is sized for (0: this machine's).
void BM_SkinFrameWorkers(benchmark::State& state) {
  auto& set = meshes();
  const uint32_t cores =
      state.range(0) ? static_cast<uint32_t>(state.range(0)) : CollectSystemInformation().physical_cores;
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

BENCHMARK(BM_SkinFrameCallingThread)->Unit(benchmark::kMillisecond)->UseRealTime();
// 3 cores give 2 workers.
BENCHMARK(BM_SkinFrameWorkers)->Arg(3)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
