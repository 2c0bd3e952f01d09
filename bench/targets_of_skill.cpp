// The screen's reach of a skill (targets_of_skill), asked every frame by the
// range display, on a 64 x 64 floor (one room of 60 x 59 cells within its
// walls) with 40 units: a whole-floor reach, a projectile and a beam of ten
// cells. Beside each, in alternating rounds, a plain breadth-first fill of
// the floor's walkable cells from the user's cell over the same bitmap.
// Figures: time per call of both and their ratio (ours / fill), the heap
// allocations per call of ours, the rows and cells found, and the load.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "battle/logic/range/range_table.h"
#include "battle/logic/reach/reach.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/unit/unit_types.h"
#include "battle_world.h"
#include "core/core_host.h"
#include "core/input/core_registry.h"
#include "data/game_state.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "framework/input/di_application.h"
#include "load_average.h"
#include "paired_rounds.h"
#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "plib/log.h"
#include "plib/pdl.h"
#include "plib/pre_shared.h"
#include "plib/record_layout.h"
#include "plib/resource_path.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/grid_size.h"
#include "stratum/grid/stratum.h"
#include "stratum/source/map_fill.h"
#include "unit_table_rows.h"

// The tests' archive writer and plain unit, built into this program.
#include "../tests/support/archive_writer.cpp"
#include "../tests/support/test_unit.h"

namespace {

namespace data = plovik::data;
namespace logic = plovik::battle::logic;
namespace stratum = plovik::stratum;
namespace unit = plovik::battle::unit;
using battle_t = plovik::battle::system_t::implement_t;

constexpr int32_t kPlayerRace = 0x01000205;
constexpr int32_t kEnemy = 0x01000201;
constexpr int kUnits = 40;
constexpr int kCallsPerRound = 50;
constexpr int32_t kProjectile = 0x22000101;
constexpr int32_t kBeam = 0x22000102;

// A ten-cell line north and north-east of the user, with its flags.
void put_line(pdlWriter& root, int32_t id, uint32_t flags) {
  const std::string key = std::to_string(id);
  auto entry = root.open_keyed_object(std::string_view(key));
  auto sizes = entry.open_keyed_array("1");
  sizes.put_uint(flags);
  {
    auto north = sizes.open_array();
    for (int i = 1; i <= 10; ++i) north.put_int(0), north.put_int(-i);
  }
  auto north_east = sizes.open_array();
  for (int i = 1; i <= 10; ++i) north_east.put_int(i), north_east.put_int(-i);
}

std::string range_document() {
  pdlWriter root{pdlWriter::object_root_t{}};
  put_line(root, kProjectile, logic::kRangeFirstUnit | logic::kRangeWalkable);
  put_line(root, kBeam, logic::kRangeBeam | logic::kRangeWalkable);
  const std::vector<uint8_t> bytes = root.finish();
  return std::string(bytes.begin(), bytes.end());
}

// An 84-byte skill row with its two range ids.
std::array<uint8_t, data::skill_layout::size> skill_row(int32_t reach, int32_t area) {
  std::array<uint8_t, data::skill_layout::size> row{};
  plovik::layout::write(row.data(), data::skill_layout::id, 0x10000001);
  plovik::layout::write(row.data(), data::skill_layout::value12, reach);
  plovik::layout::write(row.data(), data::skill_layout::range_id, area);
  plovik::layout::write(row.data(), data::skill_layout::flags, uint8_t{0x20}, 4);  // enemies
  return row;
}

struct bench_t {
  DIApplication devices;
  std::shared_ptr<battle_t> battle;
  std::shared_ptr<unit::unit_t> player;
  std::vector<uint8_t> walkable;
  std::vector<int32_t> queue;
  std::vector<uint8_t> seen;

  bench_t() {
    bench_world::mount_files("/tmp/targets-bench-XXXXXX",
                             {{"data\\btUnit.dat", bench_rows::fld1({bench_rows::unit_row(kPlayerRace, 1),
                                                                     bench_rows::unit_row(kEnemy, 1)})},
                              {"data\\btRange.dat", range_document()}});
    battle = bench_world::make_battle(devices, 60, 59, "targets_of_skill");

    // The player in the middle, facing north; the enemies spread over the room.
    player = add(kPlayerRace, {32, 40}, unit::type_word::kPlayer);
    battle->player_ref = player;
    // One enemy stands in the projectile's and the beam's line.
    add(kEnemy, {32, 35}, unit::type_word::kOrdinary);
    uint32_t state = 0x9E3779B9u;
    for (int n = 2; n < kUnits; ++n) {
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      add(kEnemy, {2 + static_cast<int>(state % 60), 2 + static_cast<int>((state >> 8) % 59)},
          unit::type_word::kOrdinary);
    }
    const stratum::grid_size_t& size = stratum::grid_size();
    walkable.resize(size.cells);
    for (uint32_t n = 0; n < size.cells; ++n)
      walkable[n] = battle->stratum->cell(static_cast<stratum::grid_no>(n)).open != 0;
  }

  std::shared_ptr<unit::unit_t> add(int32_t race, plovik::battle::grid_point_t at, uint32_t type) {
    return bench_world::add_unit(*battle, race, at, type);
  }

  // The yardstick: the walkable cells reached from the player's cell, 8-connected.
  size_t fill() {
    const auto width = static_cast<int32_t>(stratum::grid_size().width);
    const auto height = static_cast<int32_t>(stratum::grid_size().height);
    seen.assign(walkable.size(), 0);
    queue.clear();
    const int32_t start = stratum::cell_index({player->area().x0, player->area().y0});
    queue.push_back(start);
    seen[static_cast<size_t>(start)] = 1;
    for (size_t i = 0; i < queue.size(); ++i) {
      const int32_t x = queue[i] % width, y = queue[i] / width;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          if (x + dx < 0 || x + dx >= width || y + dy < 0 || y + dy >= height) continue;
          const int32_t n = (y + dy) * width + x + dx;
          if (!walkable[static_cast<size_t>(n)] || seen[static_cast<size_t>(n)]) continue;
          seen[static_cast<size_t>(n)] = 1;
          queue.push_back(n);
        }
    }
    return queue.size();
  }
};

// Kept to the end of the program: the battle is not torn down after main.
bench_t& bench_data() {
  static bench_t* b = new bench_t;
  return *b;
}

void run_case(benchmark::State& state, int32_t reach, int32_t area) {
  bench_t& b = bench_data();
  if (!b.battle->stratum->built()) {
    state.SkipWithError("no floor");
    return;
  }
  const auto bytes = skill_row(reach, area);
  const data::skill_record_t row(bytes.data());
  const logic::reach_t once = logic::targets_of_skill(row, *b.player, b.player->dir);
  size_t units = 0;
  for (const logic::target_row_t& r : once.rows) units += r.units.size();
  const double allocs = bench::allocations_per_call(
      kCallsPerRound, [&] { logic::targets_of_skill(row, *b.player, b.player->dir); });
  size_t sink = 0;
  bench::paired_rounds(
      state, "fill",
      [&] {
        for (int i = 0; i < kCallsPerRound; ++i)
          sink += logic::targets_of_skill(row, *b.player, b.player->dir).rows.size();
      },
      [&] {
        for (int i = 0; i < kCallsPerRound; ++i) sink += b.fill();
      });
  benchmark::DoNotOptimize(sink);
  state.counters["calls_per_round"] = kCallsPerRound;
  state.counters["allocs_per_call"] = allocs;
  state.counters["rows"] = static_cast<double>(once.rows.size());
  state.counters["reach_cells"] = static_cast<double>(once.cells.size());
  state.counters["units_hit"] = static_cast<double>(units);
  state.counters["filled_cells"] = static_cast<double>(b.fill());
  state.counters["load"] = bench_support::load_average();
}

void BM_WholeFloor(benchmark::State& state) {
  run_case(state, logic::kRangeWholeFloor, logic::kRangeWholeFloor);
}
void BM_Projectile(benchmark::State& state) { run_case(state, kProjectile, 0); }
void BM_Beam(benchmark::State& state) { run_case(state, kBeam, 0); }

BENCHMARK(BM_WholeFloor)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Projectile)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Beam)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_MAIN_WITH_UPTIME()
