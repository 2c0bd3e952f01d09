// Populating a generated floor of 60 x 48 cells: the player, 3 valets,
// 40 enemies, 20 traps and 30 items, each batch placed from one candidate
// list (enemies with the spread rule), then put on the floor by the battle's
// own operations (add_player, place_valet, add_unit, add_trap, drop_item).
// Where an operation does not make its object in this build (or here, without
// the game's tables), a plain unit or floor object is put on the cell in its
// stead, so the placements meet the same occupied floor; "real_objects" says
// how many the operations made themselves.
//
// Beside it, in alternating rounds, the same populating with the candidate
// list built again for every placement (a scan of the floor per placement).
// Figures: time per populate of both and their ratio, heap allocations per
// populate (all; those of placement alone; those of the batches' candidate
// lists), and the load.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/unit/litem.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/unit_types.h"
#include "core/core_host.h"
#include "core/input/core_registry.h"
#include "data/game_state.h"
#include "data/item.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "framework/input/di_application.h"
#include "load_average.h"
#include "paired_rounds.h"
#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "plib/log.h"
#include "plib/pre_shared.h"
#include "plib/record_layout.h"
#include "plib/resource_path.h"
#include "stratum/grid/stratum.h"
#include "stratum/source/map_fill.h"
#include "unit_table_rows.h"

// The game's placement rules on the benchmark's battle.
#include "support/placement_rules.h"
// The tests' archive writer and the plain unit, built into this program.
#include "../tests/support/test_unit.h"
#include "../tests/support/archive_writer.cpp"

namespace {

namespace fs = std::filesystem;
namespace unit = plovik::battle::unit;
namespace data = plovik::data;
namespace stratum = plovik::stratum;
using battle_t = plovik::battle::system_t::implement_t;
using plovik::battle::grid_point_t;

constexpr int32_t kPlayerRace = 0x01000205;
constexpr int32_t kValetRace = 0x01000208;
constexpr int32_t kEnemy = 0x01000201;
constexpr int32_t kTrap = 0x01000300;
constexpr int32_t kItemBase = 0x01000500;  // + kind 6 to 11
constexpr int kValets = 3, kEnemies = 40, kTraps = 20, kItems = 30;
constexpr int kPlacements = 1 + kValets + kEnemies + kTraps + kItems;

using bench_rows::fld1;
using bench_rows::unit_row;

// Which way the candidate lists are made.
enum class lists_t { per_batch, per_placement };

struct bench_t {
  DIApplication devices;
  std::shared_ptr<battle_t> battle;
  battle_t* current = nullptr;
  plovik::Xorshift::xorshift_t<64> rlocate, reloc;
  int real_objects = 0;
  int placed = 0;
  uint64_t placement_allocations = 0;
  uint64_t list_allocations = 0;  // of the batches' candidate lists

  bench_t() {
    LogEnabled = 0;
    SetArchiveBaseFolder(nullptr);
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    std::vector<std::string> rows = {unit_row(kPlayerRace, 1), unit_row(kEnemy, 1), unit_row(kTrap, 3)};
    for (int v = 0; v < kValets; ++v) rows.push_back(unit_row(kValetRace + v, 1));
    for (int32_t kind = 6; kind <= 11; ++kind) rows.push_back(unit_row(kItemBase + kind, kind));
    bench_rows::mount_unit_table("/tmp/populate-bench-XXXXXX", rows);

    plovik::core::reset_host();
    g_DIApplication = &devices;
    plovik::input::core_registry().reset();
    plovik::data::ivalue_section().reset();
    const int32_t variables[6] = {0, 0, 0x1234, 0x5678, 0x9ABC, 0xDEF0};
    for (size_t i = 0; i < 6; ++i) plovik::data::set_ivalue(6 + i, variables[i]);
    battle = plovik::pre_shared::make_pre_shared<battle_t>(false, false);
    current = battle.get();
    plovik::battle::rules_table() = {};
    bench_support::install_placement_rules([this]() -> plovik::battle::battle_t& { return *current; });
    // Blocks of 11 cells, 5 x 4 of them, 8 to 10 rooms: 60 x 48 cells with the margins.
    const ROGUE::RogueParam param{5, 4, 1, 1, 2, 2, 8, 10, 11, 11, 11, 11, 6, 6};
    if (!battle->stratum->build(*battle->draws, *battle->advancers,
                                stratum::rogue_fill(param, {0x2468ACE0u, 0x13579BDFu, 7u, 11u})))
      std::fprintf(stderr, "populate_floor: the floor was not built\n");
    rlocate = battle->rlocate;
    reloc = battle->reloc;
  }

  const stratum::implement_t& floor() const { return *battle->stratum->implementation(); }

  // An empty floor, the engines as they started.
  void reset() {
    battle->units.clear();
    battle->player_ref.reset();
    battle->lowers = plovik::battle::cell_index_t();
    battle->drop_flagged_cells();
    battle->drop_object_cells();
    battle->rlocate = rlocate;
    battle->reloc = reloc;
  }

  void stand_in_unit(int32_t race, grid_point_t at, uint32_t type) {
    auto made = unit_test_support::make_test_unit(battle.get(), battle->object_counter.get(),
                                                  data::find_unit_record(race), type);
    made->move_to(at.x, at.y);
    battle->units[made->id()] = made;
    if (type & unit::type_word::kPlayer) battle->player_ref = made;
  }
  void stand_in_object(data::unit_record_t record, grid_point_t at) {
    if (record.type() <= 5) {
      battle->add_lower(std::make_shared<unit::ltrap_t>(
          unit::lower_init_t::trap_from_args(battle.get(), battle->object_counter.get(), record, at, 0)));
    } else {
      battle->add_lower(std::make_shared<unit::litem_t>(unit::litem_init_t::from_args(
          battle.get(), battle->object_counter.get(), record, at, data::item_t(record, 2))));
    }
  }

  // Candidates for one placement: the batch's list, or a new one.
  template <class Pick>
  bool place(lists_t lists, std::vector<int32_t>& batch, int32_t radius, Pick&& pick) {
    const uint64_t before = bench::allocations.load();
    if (lists == lists_t::per_placement || batch.empty()) {
      batch = battle->candidate_cells(radius, false, false, true, nullptr);
      list_allocations += bench::allocations.load() - before;
    }
    const bool ok = pick(batch);
    placement_allocations += bench::allocations.load() - before;
    placed += ok;
    return ok;
  }

  void populate(lists_t lists) {
    std::vector<int32_t> batch;
    // The player: find_place's list (one placement, the same either way).
    grid_point_t at;
    int32_t facing = 8;
    const uint64_t before = bench::allocations.load();
    const bool found = battle->find_place(data::find_unit_record(kPlayerRace), at, facing, 0, false, 0.0);
    placement_allocations += bench::allocations.load() - before;
    placed += found;
    if (found) {
      if (battle->add_player(kPlayerRace, at, facing, true))
        ++real_objects;
      else
        stand_in_unit(kPlayerRace, at, unit::type_word::kPlayer);
    }
    // The valets next to the player.
    for (int v = 0; v < kValets; ++v) {
      if (battle->place_valet(kValetRace + v, false, {}, nullptr, {})) {
        ++real_objects;
        ++placed;
        continue;
      }
      const plovik::battle::placement_t p{data::find_unit_record(kValetRace).data(), 1, 1, false, {}};
      const auto near =
          plovik::battle::rules_table().nearest_free_neighbour({at.x, at.y}, 0, p, true, nullptr);
      placed += near.second;
      if (near.second) stand_in_unit(kValetRace, near.first, unit::type_word::kValet);
    }
    // Enemies, spread by the share already placed.
    const data::unit_record_t enemy = data::find_unit_record(kEnemy);
    for (int i = 0; i < kEnemies; ++i) {
      grid_point_t cell;
      int32_t dir = 4;
      if (!place(lists, batch, 6, [&](const std::vector<int32_t>& c) {
            return battle->pick_cell(enemy, cell, dir, c, std::sqrt(static_cast<double>(i) / kEnemies));
          }))
        continue;
      if (battle->add_unit(enemy, cell, dir, 1, INT32_MIN, false, false, false, {}, 0))
        ++real_objects;
      else
        stand_in_unit(kEnemy, cell, unit::type_word::kOrdinary);
    }
    // Traps, then items, each batch from its own list.
    batch.clear();
    const data::unit_record_t trap = data::find_unit_record(kTrap);
    for (int i = 0; i < kTraps; ++i) {
      grid_point_t cell;
      int32_t dir = 4;
      if (!place(lists, batch, 1,
                 [&](const std::vector<int32_t>& c) { return battle->pick_cell(trap, cell, dir, c, 0.0); }))
        continue;
      if (battle->add_trap(trap, cell, 0, 0, {}, false))
        ++real_objects;
      else
        stand_in_object(trap, cell);
    }
    batch.clear();
    for (int i = 0; i < kItems; ++i) {
      const data::unit_record_t item = data::find_unit_record(kItemBase + 6 + i % 6);
      grid_point_t cell;
      int32_t dir = 4;
      if (!place(lists, batch, 1,
                 [&](const std::vector<int32_t>& c) { return battle->pick_cell(item, cell, dir, c, 0.0); }))
        continue;
      if (battle->drop_item(item, cell, data::item_t(item, 2), {}, false))
        ++real_objects;
      else
        stand_in_object(item, cell);
    }
  }
};

// Kept to the end of the program: the battle is not torn down after main.
bench_t& bench_data() {
  static bench_t* b = new bench_t;
  return *b;
}

void BM_PopulateFloor(benchmark::State& state) {
  bench_t& b = bench_data();
  if (!b.battle->stratum->built()) {
    state.SkipWithError("no floor");
    return;
  }
  // One untimed populate of each: both place everything.
  b.reset();
  b.placed = b.real_objects = 0;
  b.populate(lists_t::per_batch);
  const int placed_batch = b.placed, real = b.real_objects;
  b.reset();
  b.placed = 0;
  b.populate(lists_t::per_placement);
  if (placed_batch != kPlacements || b.placed != kPlacements)
    state.SkipWithError("not everything was placed");

  // Allocations of one populate, and of its placement alone.
  b.reset();
  b.placement_allocations = b.list_allocations = 0;
  const double allocs = bench::allocations_per_call(1, [&] { b.populate(lists_t::per_batch); });
  const double placement_allocs = static_cast<double>(b.placement_allocations);
  const double list_allocs = static_cast<double>(b.list_allocations);

  bench::paired_rounds(
      state, "per_placement_lists", [&] { b.populate(lists_t::per_batch); },
      [&] { b.populate(lists_t::per_placement); }, [&] { b.reset(); }, [&] { b.reset(); });
  state.counters["allocs_per_populate"] = allocs;
  state.counters["placement_allocs_per_populate"] = placement_allocs;
  state.counters["list_allocs_per_populate"] = list_allocs;
  state.counters["placements"] = placed_batch;
  state.counters["real_objects"] = real;
  state.counters["floor_width"] = b.floor().width;
  state.counters["floor_height"] = b.floor().height;
  state.counters["rooms"] = b.floor().room_count;
  state.counters["load"] = bench_support::load_average();
}

BENCHMARK(BM_PopulateFloor)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_MAIN_WITH_UPTIME()
