// One whole turn of the floor with the enemies' and valets' own decisions: a
// generated floor of about 64 x 64 cells with the sample game's tables, the
// player waiting, three valets beside it and thirty enemies spread over the
// other rooms. Each round starts a fresh battle in one seeded state and plays
// ten turns; the peer plays the same turns with every decision answering 0
// (the turn's own cost). Figures: the time of a turn of each (median of
// rounds), the decisions a turn makes and the time one takes (timed inside a
// counting wrapper around the installed decision), the turn beside the
// 16.7 ms of a 60 Hz frame and beside the 8 ms aimed at (half a frame), and
// the load. A second benchmark times the screen's reach (targets_of_skill)
// of a ranged skill of one enemy on the same floor.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_holder.h"
#include "battle/logic/orders/orders.h"
#include "battle/logic/range/range_table.h"
#include "battle/logic/reach/reach.h"
#include "battle/logic/turn/turn.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit_types.h"
#include "battle/unit/valet_unit.h"
#include "battle_world.h"
#include "core/core_host.h"
#include "core/input/core_registry.h"
#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/passive_set.h"
#include "data/records.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "framework/input/di_application.h"
#include "load_average.h"
#include "paired_rounds.h"
#include "plib/pre_shared.h"
#include "plib/record_layout.h"
#include "plib/xorshift.h"
#include "stratum/grid/grid_size.h"
#include "stratum/grid/stratum.h"
#include "stratum/source/map_fill.h"

// The tests' archive writer, built into this program.
#include "../tests/support/archive_writer.cpp"
#include "../tests/support/game_records_reset.h"

void register_battle_logic();

namespace {

namespace data = plovik::data;
namespace logic = plovik::battle::logic;
namespace stratum = plovik::stratum;
namespace unit = plovik::battle::unit;
namespace act = plovik::battle::act;
using battle_t = plovik::battle::system_t::implement_t;

constexpr int32_t kPlayerRace = 0x0A;
constexpr int32_t kValetRaces[3] = {0x101, 0x102, 0x103};
constexpr int32_t kKobold = 0x201;
constexpr int kEnemies = 30;
constexpr int kTurnsPerRound = 10;
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr double kTargetMs = kFrameMs / 2.0;
// Eight by eight blocks of seven cells within the margin: 64 x 64 cells.
constexpr ROGUE::RogueParam kFloorParam = {8, 8, 1, 1, 1, 1, 12, 16, 7, 7, 7, 7, 4, 4};
constexpr std::array<uint32_t, 4> kFloorSeed = {123456789u, 362436069u, 521288629u, 88675123u};
constexpr int32_t kBattleSeeds[6] = {11, 22, 33, 44, 55, 66};
// A ranged skill of the enemy: the first unit up to ten cells ahead
// (the sample range 0x22000030), of either side.
constexpr int32_t kRangedReach = 0x22000030;

struct world_t {
  DIApplication devices;
  std::shared_ptr<battle_t> battle;
  std::shared_ptr<unit::player_unit_t> player;
  std::shared_ptr<unit::enemy_unit_t> first_enemy;
  logic::npc_decide_fn real_decide;
  bool decide = true;  // false: every decision answers 0
  int64_t decisions = 0;
  double decide_seconds = 0;
  int width = 0, height = 0, rooms = 0;
  bool ready = false;

  world_t() {
    bench_world::mount_files("/tmp/npc-turn-bench-XXXXXX", bench_world::data_tables_of(OSTRAWEN_GAME_FOLDER));
  }

  // A fresh battle in the seeded starting state; `real` chooses the decisions.
  void start(bool real) {
    battle.reset();
    player.reset();
    first_enemy.reset();
    plovik::battle::battle_holder.reset();
    plovik::core::reset_host();
    plovik::input::core_registry().reset();
    g_DIApplication = &devices;
    test_support::reset_game_records();
    data::reset_all_tables();
    plovik::battle::reset_config();
    logic::free_range_table();
    plovik::battle::rules_table() = {};
    register_battle_logic();
    real_decide = logic::npc_decide_hook();
    decide = real;
    logic::npc_decide_hook() = [this](act::order_list_t& orders, std::shared_ptr<act::action_t>& action,
                                      unit::unit_t& u, int32_t extra_mode, unit::unit_t& p, int32_t mode,
                                      bool flag, bool trailing) -> int32_t {
      ++decisions;
      if (!decide || !real_decide) return 0;
      const auto start = std::chrono::steady_clock::now();
      const int32_t outcome = real_decide(orders, action, u, extra_mode, p, mode, flag, trailing);
      decide_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      return outcome;
    };
    for (size_t i = 0; i < 6; ++i) data::set_ivalue(6 + i, kBattleSeeds[i]);
    data::set_ivalue(data::kActivePlayer, kPlayerRace);
    plovik::Xorshift::xorshift_t<128>& engine = plovik::Xorshift::global();
    engine.x = kFloorSeed[0], engine.y = kFloorSeed[1], engine.z = kFloorSeed[2], engine.w = kFloorSeed[3];

    battle = plovik::pre_shared::make_pre_shared<battle_t>(false, false);
    plovik::battle::battle_holder = std::make_shared<plovik::battle::battle_process_t>(battle);
    ready = battle->stratum->build(*battle->draws, *battle->advancers,
                                   stratum::rogue_fill(kFloorParam, kFloorSeed));
    if (ready) populate();
  }

  // The player in the middle of the first room, the valets on the free room
  // cells nearest it, the enemies on cells of the other rooms picked by a
  // fixed sequence.
  void populate() {
    const stratum::grid_size_t& size = stratum::grid_size();
    width = static_cast<int>(size.width);
    height = static_cast<int>(size.height);
    std::vector<std::vector<plovik::battle::grid_point_t>> by_room;
    for (uint32_t n = 0; n < size.cells; ++n) {
      const stratum::cell_t& c = battle->stratum->cell(static_cast<stratum::grid_no>(n));
      if (c.kind != stratum::kRoomCell || !c.open || c.room < 1) continue;
      if (by_room.size() < static_cast<size_t>(c.room)) by_room.resize(static_cast<size_t>(c.room));
      by_room[static_cast<size_t>(c.room - 1)].push_back(
          {static_cast<int>(n % size.width), static_cast<int>(n / size.width)});
    }
    std::erase_if(by_room, [](const auto& cells) { return cells.empty(); });
    rooms = static_cast<int>(by_room.size());
    if (by_room.size() < 2) {
      ready = false;
      return;
    }
    std::set<std::pair<int, int>> taken;
    uint32_t seed = 100;
    const auto place = [&](int32_t race, plovik::battle::grid_point_t at, uint32_t type) {
      taken.insert({at.x, at.y});
      seed += 4;
      return unit::unit_init_t::from_args(battle.get(), battle->object_counter.get(),
                                          data::find_unit_record(race), at.x, at.y, 2, type,
                                          {seed, seed + 1, seed + 2, seed + 3});
    };
    const auto& home = by_room[0];
    const plovik::battle::grid_point_t centre = home[home.size() / 2];
    player = std::make_shared<unit::player_unit_t>(place(kPlayerRace, centre, unit::type_word::kPlayer));
    battle->units[player->id()] = player;
    battle->player_ref.reset();
    uint32_t order = 0;
    for (const auto& cell : home) {
      if (order == 3) break;
      if (taken.count({cell.x, cell.y}) || std::abs(cell.x - centre.x) > 2 || std::abs(cell.y - centre.y) > 2)
        continue;
      unit::unit_init_t init = place(kValetRaces[order], cell, unit::type_word::kValet);
      init.valet_order = order++;
      auto valet = std::make_shared<unit::valet_unit_t>(init);
      battle->units[valet->id()] = valet;
      battle->add_valet(valet);
    }
    uint32_t pick = 0x9E3779B9u;
    for (int n = 0; n < kEnemies;) {
      pick ^= pick << 13, pick ^= pick >> 17, pick ^= pick << 5;
      const auto& room = by_room[1 + pick % (by_room.size() - 1)];
      const plovik::battle::grid_point_t at = room[(pick >> 8) % room.size()];
      if (taken.count({at.x, at.y})) continue;
      unit::unit_init_t init = place(kKobold, at, unit::type_word::kOrdinary);
      init.made_new = true;
      init.start_level = 1;
      auto enemy = std::make_shared<unit::enemy_unit_t>(init);
      battle->units[enemy->id()] = enemy;
      if (!first_enemy) first_enemy = enemy;
      ++n;
    }
  }

  // The round's turns, the player waiting.
  size_t play() {
    size_t orders = 0;
    for (int t = 0; t < kTurnsPerRound; ++t) {
      battle->valets_act = true;
      battle->enemies_act = true;
      orders += logic::turn_wait(*player, false, false).size();
    }
    return orders;
  }
};

// Kept to the end of the program: the battle is not torn down after main.
world_t& world() {
  static world_t* w = new world_t;
  return *w;
}

void BM_WholeTurnBesideWaitingDecisions(benchmark::State& state) {
  world_t& w = world();
  int64_t rounds = 0, decisions = 0;
  double decide_seconds = 0;
  size_t sink = 0;
  bench::paired_rounds(
      state, "waiting",
      [&] {
        if (!w.ready) return;
        const int64_t before = w.decisions;
        const double seconds = w.decide_seconds;
        sink += w.play();
        decisions += w.decisions - before;
        decide_seconds += w.decide_seconds - seconds;
        ++rounds;
      },
      [&] {
        if (w.ready) sink += w.play();
      },
      [&] { w.start(true); }, [&] { w.start(false); });
  benchmark::DoNotOptimize(sink);
  if (!w.ready) return state.SkipWithError("the floor was not built or has fewer than two rooms");
  const double turns = static_cast<double>(rounds * kTurnsPerRound);
  const double turn_ms = state.counters["ours_ms"] / kTurnsPerRound;
  const double decide_ms = turns > 0 ? decide_seconds * 1e3 / turns : 0.0;
  state.counters["turn_ms"] = turn_ms;
  state.counters["waiting_turn_ms"] = state.counters["waiting_ms"] / kTurnsPerRound;
  state.counters["decisions_per_turn"] = turns > 0 ? static_cast<double>(decisions) / turns : 0.0;
  state.counters["decisions_ms_per_turn"] = decide_ms;
  state.counters["us_per_decision"] =
      decisions > 0 ? decide_seconds * 1e6 / static_cast<double>(decisions) : 0.0;
  state.counters["frame_ratio"] = turn_ms / kFrameMs;
  state.counters["target_ratio"] = turn_ms / kTargetMs;
  state.counters["floor_w"] = w.width;
  state.counters["floor_h"] = w.height;
  state.counters["rooms"] = w.rooms;
  state.counters["load"] = bench_support::load_average();
}

// An 84-byte skill row of the ranged reach, aimed at any unit.
std::array<uint8_t, data::skill_layout::size> ranged_row() {
  std::array<uint8_t, data::skill_layout::size> row{};
  plovik::layout::write(row.data(), data::skill_layout::id, 0x10000F01);
  plovik::layout::write(row.data(), data::skill_layout::value12, kRangedReach);
  plovik::layout::write(row.data(), data::skill_layout::flags, uint8_t{0x30}, 4);
  return row;
}

void BM_RangedReachOfOneEnemy(benchmark::State& state) {
  world_t& w = world();
  w.start(true);
  if (!w.ready || !w.first_enemy) return state.SkipWithError("the floor was not built");
  const auto bytes = ranged_row();
  const data::skill_record_t row(bytes.data());
  unit::enemy_unit_t& enemy = *w.first_enemy;
  size_t rows = 0;
  for (auto _ : state) {
    for (int facing = 0; facing < 8; ++facing)
      rows += logic::targets_of_skill(row, enemy, facing).rows.size();
  }
  benchmark::DoNotOptimize(rows);
  state.counters["facings_per_iteration"] = 8;
  state.counters["load"] = bench_support::load_average();
}

BENCHMARK(BM_WholeTurnBesideWaitingDecisions)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangedReachOfOneEnemy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_MAIN_WITH_UPTIME()
