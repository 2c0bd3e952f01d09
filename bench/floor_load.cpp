// Floor loading figures: a generated floor of about 60 x 50 cells built and
// dressed with the sample cave folder of the game folder (grid, about 3,000
// tile models through the field map, environment), beside the same grid built
// with one read of each distinct model file the scene uses, the least any
// scene loader must do. Alternating rounds (bench/paired.h); the machine's
// load is printed with the figures, and the counters tell how many .x files
// were read per load.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "field/field_map.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/xobject/d3d_object.h"
#include "load_average.h"
#include "offscreen_device.h"
#include "paired.h"
#include "platform/d3d9/device_extras.h"
#include "platform/win32/window.h"
#include "plib/archive.h"
#include "plib/log.h"
#include "plib/resource_path.h"
#include "stratum/grid/stratum.h"
#include "stratum/scene/field_work.h"
#include "stratum/scene/floor_scene.h"
#include "stratum/source/map_fill.h"

namespace {

// Six by five blocks of 9 to 10 cells: floors of about 60 x 50 cells.
constexpr ROGUE::RogueParam kParam{6, 5, 1, 1, 2, 2, 12, 20, 9, 9, 10, 10, 4, 4};
constexpr plovik::Xorshift::xorshift_t<128> kSeeds{0x2545F491u, 0x9E3779B9u, 0x6A09E667u, 0xBB67AE85u};

void BM_GeneratedFloorWithTheSampleCaveBesideOneReadOfEachFile(benchmark::State& state) {
  LogEnabled = 0;
  if (!bench_support::open_gl_device()) return state.SkipWithError("no GL device");
  InstallFolderTables();
  const char* probe = GetResourcePath(RESOURCE_FOLDER::MAP_MESH, "cave\\cave_05a");
  if (!probe || !FileExists(probe)) return state.SkipWithError("no mesh\\map\\cave beside the program");
  plovik::draw::container_t draw;
  plovik::advancer::container_t advancers;
  plovik::stratum::stratum_t floor;
  uint32_t seed = 1, peer_seed = 1;
  int64_t loads = 0, models = 0, parses = 0, cells = 0;
  uint32_t width = 0, height = 0;
  std::set<std::string> files;  // the files the scene read, for the peer
  const auto ours = [&] {
    const std::array<uint32_t, 4> words{seed++, 0x9E3779B9u, 0x7F4A7C15u, 0x94D049BBu};
    if (!floor.build(draw, advancers, plovik::stratum::rogue_fill(kParam, words))) return bench::failed();
    auto* map = new CFieldMap;
    SFieldEnvironment environment;
    std::vector<std::shared_ptr<plovik::core::layer3d::model_t>> placed;
    plovik::stratum::field_work_t work{environment, map, placed};
    const size_t objects = D3DObjectList().size();
    const bool ok = floor.load_scene(work, kSeeds, 2, "cave\\cave", false);
    parses += static_cast<int64_t>(D3DObjectList().size() - objects);
    for (D3DObject* object : D3DObjectList())
      if (object->path) files.insert(object->path.get());
    models += static_cast<int64_t>(placed.size());
    cells += floor.implementation()->cell_count;
    width = floor.implementation()->width;
    height = floor.implementation()->height;
    ++loads;
    placed.clear();
    map->Release();
    return ok ? -1.0 : bench::failed();
  };
  const auto peer = [&] {
    const std::array<uint32_t, 4> words{peer_seed++, 0x9E3779B9u, 0x7F4A7C15u, 0x94D049BBu};
    if (!floor.build(draw, advancers, plovik::stratum::rogue_fill(kParam, words))) return bench::failed();
    std::vector<D3DObject*> objects;
    for (const std::string& file : files) {
      D3DObject* object = nullptr;
      if (FAILED(D3DObject::Load(&object, file.c_str()))) return bench::failed();
      objects.push_back(object);
    }
    for (D3DObject* object : objects) object->DropReference();
    return -1.0;
  };
  ours();  // the first load names the files the peer reads
  bench::compare_alternately(state, ours, peer, 1);
  const double n = static_cast<double>(loads);
  state.counters["cells_per_floor"] = static_cast<double>(cells) / n;
  state.counters["last_width"] = width;
  state.counters["last_height"] = height;
  state.counters["models_per_load"] = static_cast<double>(models) / n;
  state.counters["x_parses_per_load"] = static_cast<double>(parses) / n;
  state.counters["distinct_files"] = static_cast<double>(files.size());
  state.counters["load"] = bench_support::load_average();
  std::printf("load average (1 min) %.2f; target: whole floor under 150 ms\n", bench_support::load_average());
}
BENCHMARK(BM_GeneratedFloorWithTheSampleCaveBesideOneReadOfEachFile)->UseManualTime()->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
