// Floor map figures: the largest floor of the sample room table (game folder,
// data/btRoom.dat) generated whole (block layout, sides, cells) from a new seed
// each call, beside the bare cost of its cells: a rectangular floor of the same
// cell count made through the same map. Alternating rounds (bench/paired.h);
// the machine's load is printed with the figures.
#include "stratum/rogue/rogue_map.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/records.h"
#include "framework/graphics/d3d_application.h"
#include "load_average.h"
#include "offscreen_device.h"
#include "paired.h"
#include "platform/d3d9/device_extras.h"
#include "platform/win32/window.h"
#include "plib/log.h"
#include "stratum/grid/stratum.h"
#include "stratum/source/map_fill.h"

namespace {

using plovik::data::room_layout;

// The row of the sample table with the most blocks, read from the compiled
// file ("FLD1", total size, record size, count, then the records).
bool largest_sample_row(ROGUE::RogueParam& param, int32_t& id) {
  std::ifstream in(OSTRAWEN_GAME_FOLDER "/data/btRoom.dat", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() < 16 || bytes.compare(0, 4, "FLD1") != 0) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  int64_t most = -1;
  for (size_t at = 16; at + room_layout::size <= bytes.size(); at += room_layout::size) {
    const plovik::data::room_record_t row(p + at);
    int32_t w[room_layout::kParams];
    for (size_t n = 0; n < room_layout::kParams; ++n) w[n] = row.param(n);
    if (int64_t{w[0]} * w[1] <= most) continue;
    most = int64_t{w[0]} * w[1];
    id = row.id();
    param = {w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12], w[13]};
  }
  return most > 0;
}

void BM_LargestSampleFloorBesideItsBareCells(benchmark::State& state) {
  LogEnabled = 0;
  ROGUE::RogueParam param{};
  int32_t id = 0;
  if (!largest_sample_row(param, id)) return state.SkipWithError("no btRoom.dat in the game folder");
  uint32_t seed = 1;
  int64_t cells = 0, rooms = 0, floors = 0;
  int32_t width = 0, height = 0;
  const auto ours = [&] {
    ROGUE::CRogueMap map;
    const uint32_t words[4] = {seed++, 0x9E3779B9u, 0x7F4A7C15u, 0x94D049BBu};
    if (!map.CreateRogueMap(param, words)) return bench::failed();
    cells += static_cast<int64_t>(map.cells.size());
    rooms += static_cast<int64_t>(map.rooms.size());
    ++floors;
    width = map.width;
    height = map.height;
    benchmark::DoNotOptimize(map.cells.data());
    return -1.0;
  };
  const auto peer = [&] {
    ROGUE::CRogueMap map;
    // The same number of cells as the last generated floor, as one rectangle.
    plovik::stratum::rectangle_fill(width - 4, height - 5)(map);
    benchmark::DoNotOptimize(map.cells.data());
    return -1.0;
  };
  ours();  // the first floor gives the peer its size
  bench::compare_alternately(state, ours, peer, 20);
  state.counters["room_id"] = id;
  state.counters["blocks"] = param.cols * param.rows;
  state.counters["cells_per_floor"] = static_cast<double>(cells) / static_cast<double>(floors);
  state.counters["rooms_per_floor"] = static_cast<double>(rooms) / static_cast<double>(floors);
  state.counters["load"] = bench_support::load_average();
  std::printf("load average (1 min) %.2f\n", bench_support::load_average());
}
BENCHMARK(BM_LargestSampleFloorBesideItsBareCells)->UseManualTime()->Iterations(30);

// The whole floor as a battle gets it: the map generated, then the floor
// object's rooms, doors, passages, route graph and radar textures (on the GL
// device), beside generating the same map alone.
void BM_LargestSampleFloorBuiltWhole(benchmark::State& state) {
  LogEnabled = 0;
  ROGUE::RogueParam param{};
  int32_t id = 0;
  if (!largest_sample_row(param, id)) return state.SkipWithError("no btRoom.dat in the game folder");
  if (!bench_support::open_gl_device()) return state.SkipWithError("no GL device");
  plovik::draw::container_t draw;
  plovik::advancer::container_t advancers;
  plovik::stratum::stratum_t floor;
  uint32_t seed = 1, peer_seed = 1;
  int64_t radars = 0, floors = 0;
  const auto ours = [&] {
    const std::array<uint32_t, 4> words{seed++, 0x9E3779B9u, 0x7F4A7C15u, 0x94D049BBu};
    if (!floor.build(draw, advancers, plovik::stratum::rogue_fill(param, words))) return bench::failed();
    ++floors;
    radars += floor.implementation()->map->radar_texture != nullptr;
    return -1.0;
  };
  const auto peer = [&] {
    ROGUE::CRogueMap map;
    const uint32_t words[4] = {peer_seed++, 0x9E3779B9u, 0x7F4A7C15u, 0x94D049BBu};
    if (!map.CreateRogueMap(param, words)) return bench::failed();
    benchmark::DoNotOptimize(map.cells.data());
    return -1.0;
  };
  bench::compare_alternately(state, ours, peer, 20);
  state.counters["room_id"] = id;
  state.counters["radars_made"] = static_cast<double>(radars) / static_cast<double>(floors);
  state.counters["load"] = bench_support::load_average();
  std::printf("load average (1 min) %.2f\n", bench_support::load_average());
}
BENCHMARK(BM_LargestSampleFloorBuiltWhole)->UseManualTime()->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
