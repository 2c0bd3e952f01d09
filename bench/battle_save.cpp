// The saved battle of a 60 x 50 floor (one room of 56 x 46 cells inside its
// border) with the player, 50 enemies, 3 valets and 60 floor objects (30
// traps, 30 items), part of it explored, on the default screen facade (no
// 3-D scene: the scene loader is stubbed out, as on a machine without the
// floor folders).
//
// BM_StoreBattle: store into a fresh writer and the encoding of the whole
// document (the battle's own "battle" bytes), beside writing the same values
// with the plain pdl writer (the document's decoded values written again and
// encoded), in alternating rounds. BM_StoreBattleMapChanged: the same with
// the floor marked explored anew before each round, so the saved map is
// rebuilt too.
//
// BM_RestoreBattle: decoding the document and restoring it into a battle
// just made (made, and the last one released, outside the timing), beside
// the same plain writer.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/mode/battle_mode.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/litem.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit_types.h"
#include "battle/unit/valet_unit.h"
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
#include "plib/pdl.h"
#include "plib/pdl_rewrite.h"
#include "plib/pre_shared.h"
#include "plib/resource_path.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"
#include "stratum/scene/scene_hook.h"
#include "unit_table_rows.h"

// The tests' archive writer, built into this program.
#include "../tests/support/archive_writer.cpp"

namespace {

namespace fs = std::filesystem;
namespace unit = plovik::battle::unit;
namespace data = plovik::data;
using battle_t = plovik::battle::system_t::implement_t;

constexpr int32_t kPlayerRace = 0x01000205;
constexpr int32_t kEnemy = 0x01000201;
constexpr int32_t kValetRace = 0x01000210;
constexpr int32_t kTrap = 0x01000300;
constexpr int32_t kItem = 0x01000506;
constexpr int32_t kRoomWidth = 56;   // 60 cells with the border
constexpr int32_t kRoomHeight = 46;  // 50 cells with the border
constexpr int kEnemies = 50;
constexpr int kValets = 3;
constexpr int kTraps = 30;
constexpr int kItems = 30;

using bench_rows::fld1;
using bench_rows::unit_row;

struct save_bench_t {
  DIApplication devices;
  std::shared_ptr<battle_t> battle;
  std::shared_ptr<battle_t> restored;
  std::vector<uint8_t> document;
  pdlValue decoded;
  std::vector<uint8_t> peer_out;
  int units = 0;
  int lowers = 0;
  const char* error = nullptr;

  save_bench_t() {
    LogEnabled = 0;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SetArchiveBaseFolder(nullptr);
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    bench_rows::mount_unit_table("/tmp/battle-save-bench-XXXXXX",
                                 {unit_row(kEnemy, 1), unit_row(kPlayerRace, 1), unit_row(kValetRace, 1),
                                  unit_row(kTrap, 3), unit_row(kItem, 6)});

    plovik::core::reset_host();
    g_DIApplication = &devices;
    plovik::input::core_registry().reset();
    data::ivalue_section().reset();
    const int32_t variables[6] = {0, 0, 0x1234, 0x5678, 0x9ABC, 0xDEF0};
    for (size_t i = 0; i < 6; ++i) data::set_ivalue(6 + i, variables[i]);
    plovik::stratum::scene_loader() = [](auto&, const auto&, auto&, const plovik::stratum::scene_request_t&) {
      return false;
    };

    battle = plovik::pre_shared::make_pre_shared<battle_t>(false, false);
    if (!battle->load_room(kRoomWidth, kRoomHeight, plovik::string_t("map\\bench"), 2, true)) {
      error = "the floor was not built";
      return;
    }
    populate();
    document = store_once(*battle);
    decoded = pdl_decode_range(document, false);
    if (!restore_once()) error = "the saved battle did not restore";
  }

  ~save_bench_t() {
    restored.reset();
    battle.reset();
  }

  // The cells of the room row by row from its corner (2, 2).
  static plovik::battle::grid_point_t cell(int n) { return {2 + n % kRoomWidth, 2 + n / kRoomWidth}; }

  void add_unit(int32_t race, int n, uint32_t type) {
    const plovik::battle::grid_point_t at = cell(n);
    unit::unit_init_t init =
        unit::unit_init_t::from_args(battle.get(), battle->object_counter.get(), data::find_unit_record(race),
                                     at.x, at.y, n % 8, type, {1u + n, 2u, 3u, 4u});
    std::shared_ptr<unit::unit_t> made;
    if (type & unit::type_word::kPlayer) {
      made = std::make_shared<unit::player_unit_t>(init);
    } else if (type & unit::type_word::kClassMask) {
      init.valet_order = static_cast<uint32_t>(n);
      made = std::make_shared<unit::valet_unit_t>(init);
    } else {
      init.made_new = true;
      init.start_level = 1 + n % 20;
      made = std::make_shared<unit::enemy_unit_t>(init);
    }
    battle->units[made->id()] = made;
    if (auto valet = std::dynamic_pointer_cast<unit::valet_unit_t>(made)) battle->add_valet(valet);
    ++units;
  }

  void populate() {
    int n = 0;
    add_unit(kPlayerRace, n++ * 7, unit::type_word::kPlayer);
    for (int i = 0; i < kValets; ++i) add_unit(kValetRace, n++ * 7, unit::type_word::kValet);
    for (int i = 0; i < kEnemies; ++i) add_unit(kEnemy, n++ * 7, unit::type_word::kOrdinary);
    for (int i = 0; i < kTraps; ++i) {
      battle->add_lower(std::make_shared<unit::ltrap_t>(unit::lower_init_t::trap_from_args(
          battle.get(), battle->object_counter.get(), data::find_unit_record(kTrap), cell(n++ * 7 + 3), i)));
      ++lowers;
    }
    const data::unit_record_t item = data::find_unit_record(kItem);
    for (int i = 0; i < kItems; ++i) {
      battle->add_lower(std::make_shared<unit::litem_t>(unit::litem_init_t::from_args(
          battle.get(), battle->object_counter.get(), item, cell(n++ * 7 + 3), data::item_t(item, 2))));
      ++lowers;
    }
    for (int i = 0; i < 40; ++i) battle->stratum->mark_visited(cell(i * 31), 1);
  }

  static std::vector<uint8_t> store_once(battle_t& from) {
    pdlWriter writer(pdlWriter::object_root);
    from.store(writer);
    return writer.finish();
  }

  // A new battle for the next restore; the last one goes first.
  void prepare_restore() {
    restored.reset();
    restored = plovik::pre_shared::make_pre_shared<battle_t>(false, false);
  }
  bool restore_once() {
    if (!restored) prepare_restore();
    const pdlValue root = pdl_decode_range(document, false);
    const bool done = restored->restore(root);
    return done;
  }
  void write_plain() {
    pdlWriter writer;
    pdl_rewrite(writer, decoded);
    peer_out = writer.finish();
  }
};

save_bench_t& bench_data() {
  static save_bench_t* b = new save_bench_t;
  return *b;
}

void counters(benchmark::State& state, save_bench_t& b) {
  state.counters["units"] = b.units;
  state.counters["lowers"] = b.lowers;
  state.counters["document_bytes"] = static_cast<double>(b.document.size());
  state.counters["plain_bytes"] = static_cast<double>(b.peer_out.size());
  state.counters["load"] = bench_support::load_average();
}

void BM_StoreBattle(benchmark::State& state) {
  save_bench_t& b = bench_data();
  if (b.error) return state.SkipWithError(b.error);
  bench::paired_rounds(
      state, "plain_writer", [&] { save_bench_t::store_once(*b.battle); }, [&] { b.write_plain(); });
  if (save_bench_t::store_once(*b.battle) != b.document)
    return state.SkipWithError("the store changed between rounds");
  counters(state, b);
}
BENCHMARK(BM_StoreBattle)->Iterations(400)->Unit(benchmark::kMillisecond);

void BM_StoreBattleMapChanged(benchmark::State& state) {
  save_bench_t& b = bench_data();
  if (b.error) return state.SkipWithError(b.error);
  bench::paired_rounds(
      state, "plain_writer", [&] { save_bench_t::store_once(*b.battle); }, [&] { b.write_plain(); },
      [&] { b.battle->stratum->implementation()->exploration_changed = true; });
  counters(state, b);
}
BENCHMARK(BM_StoreBattleMapChanged)->Iterations(400)->Unit(benchmark::kMillisecond);

void BM_RestoreBattle(benchmark::State& state) {
  save_bench_t& b = bench_data();
  if (b.error) return state.SkipWithError(b.error);
  bool all = true;
  bench::paired_rounds(
      state, "plain_writer", [&] { all = b.restore_once() && all; }, [&] { b.write_plain(); },
      [&] { b.prepare_restore(); });
  if (!all) return state.SkipWithError("a restore failed");
  if (save_bench_t::store_once(*b.restored) != b.document)
    return state.SkipWithError("the restored battle stores another document");
  state.counters["restored_units"] = static_cast<double>(b.restored->units.size());
  counters(state, b);
}
BENCHMARK(BM_RestoreBattle)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_MAIN_WITH_UPTIME()
