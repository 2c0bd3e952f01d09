// One use of an area attack with a condition row resolved whole (reach, the
// 3 x 3 area, nine participants, the attack and condition kinds, damage
// lines, the act action), by the player on nine foes of a 9 x 9 room. Beside it, in alternating rounds,
// nine plain calls of compute_amount on the same participants. Figures:
// time per use of both and their ratio (use / nine amounts), the heap
// allocations per use, and the load.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "battle/logic/attack/amount.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/range/range_table.h"
#include "battle/logic/resolve/resolve_use.h"
#include "battle/logic/use/skill_rows.h"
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
constexpr int32_t kSkill = 0x11000070;
constexpr int32_t kReach = 0x22000111;  // the third cell ahead
constexpr int32_t kArea = 0x22000112;   // the 3 x 3 block around the target cell
constexpr int32_t kSleep = 0x24000003;  // the condition the second row gives
constexpr int kUsesPerRound = 20;

void put_range(pdlWriter& root, int32_t id, uint32_t flags, const std::vector<std::array<int, 2>>& cells) {
  const std::string key = std::to_string(id);
  auto entry = root.open_keyed_object(std::string_view(key));
  auto sizes = entry.open_keyed_array("1");
  sizes.put_uint(flags);
  for (int facing = 0; facing < 2; ++facing) {
    auto list = sizes.open_array();
    for (const auto& c : cells) list.put_int(c[0]), list.put_int(c[1]);
  }
}

std::string range_document() {
  pdlWriter root{pdlWriter::object_root_t{}};
  put_range(root, kReach, logic::kRangeWalkable, {{0, -3}});
  std::vector<std::array<int, 2>> block;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) block.push_back({x, y});
  put_range(root, kArea, 0, block);
  const std::vector<uint8_t> bytes = root.finish();
  return std::string(bytes.begin(), bytes.end());
}

// The attack row: class A, a fixed 1 without defence, aimed at foes.
std::string skill_row() {
  using L = data::skill_layout;
  std::string r(L::size, '\0');
  auto* p = reinterpret_cast<uint8_t*>(r.data());
  plovik::layout::write(p, L::id, kSkill);
  plovik::layout::write(p, L::value12, kReach);
  plovik::layout::write(p, L::range_id, kArea);
  plovik::layout::write(p, L::type, 2);
  plovik::layout::write(p, L::int_param, 0x01 | 0x10 | 0x80, 0);
  plovik::layout::write(p, L::real_param, 1.0f, 1);
  plovik::layout::write(p, L::real_param, 1.0f, 2);
  plovik::layout::write(p, L::flags, uint8_t{0x20}, 4);
  return r;
}

// The skill's second row: the condition, certain to land.
std::string condition_row() {
  using L = data::skill_layout;
  std::string r(L::size, '\0');
  auto* p = reinterpret_cast<uint8_t*>(r.data());
  plovik::layout::write(p, L::id, kSkill | logic::kRowIdBit);
  plovik::layout::write(p, L::type, 4);
  plovik::layout::write(p, L::int_param, kSleep, 0);
  for (size_t n = 1; n < 5; ++n) plovik::layout::write(p, L::int_param, 5, n);
  plovik::layout::write(p, L::real_param, 100.0f, 0);
  plovik::layout::write(p, L::real_param, 100.0f, 1);
  plovik::layout::write(p, L::flags, uint8_t{0x20}, 4);
  return r;
}

// The condition record (five turns at every rank) and the passive row it grants.
std::string sleep_record() {
  std::string r(data::condition_layout::size, '\0');
  auto* p = reinterpret_cast<uint8_t*>(r.data());
  plovik::layout::write(p, data::condition_layout::id, kSleep);
  for (size_t n = 0; n < 12; ++n)
    plovik::layout::write(p + 16 + 2 * n, plovik::layout::field_t<int16_t>{"t", 0}, int16_t{5});
  return r;
}
std::string sleep_passive() {
  std::string r(data::passive_layout::size, '\0');
  auto* p = reinterpret_cast<uint8_t*>(r.data());
  plovik::layout::write(p, data::passive_layout::id, kSleep);
  plovik::layout::write(p, data::passive_layout::kind, 200);
  return r;
}

// A table file of records of one size.
std::string table(const std::vector<std::string>& records, size_t size) {
  std::string body;
  for (const std::string& r : records) body += r;
  return "FLD1" + bench_rows::u32(static_cast<uint32_t>(16 + body.size())) +
         bench_rows::u32(static_cast<uint32_t>(size)) +
         bench_rows::u32(static_cast<uint32_t>(records.size())) + body;
}

struct bench_t {
  DIApplication devices;
  std::shared_ptr<battle_t> battle;
  std::shared_ptr<unit_test_support::test_unit_t> player;
  std::vector<std::shared_ptr<unit_test_support::test_unit_t>> foes;

  bench_t() {
    // Foes of a billion HP: nobody falls however long the run.
    std::string foe_row = bench_rows::unit_row(kEnemy, 1);
    plovik::layout::write(reinterpret_cast<uint8_t*>(foe_row.data()), data::unit_layout::base, 1e9f, 0);
    bench_world::mount_files(
        "/tmp/area-attack-bench-XXXXXX",
        {{"data\\btUnit.dat", bench_rows::fld1({bench_rows::unit_row(kPlayerRace, 1), foe_row})},
         {"data\\btSkill.dat", table({skill_row(), condition_row()}, data::skill_layout::size)},
         {"data\\btCondition.dat", table({sleep_record()}, data::condition_layout::size)},
         {"data\\btPassive.dat", table({sleep_passive()}, data::passive_layout::size)},
         {"data\\btRange.dat", range_document()}});
    battle = bench_world::make_battle(devices, 9, 9, "resolve_area_attack");
    // The player at the bottom facing north; nine foes in a block around the cell three ahead.
    player = add(kPlayerRace, {5, 9}, unit::type_word::kPlayer);
    battle->player_ref = player;
    for (int y = 5; y <= 7; ++y)
      for (int x = 4; x <= 6; ++x) foes.push_back(add(kEnemy, {x, y}, unit::type_word::kOrdinary));
  }

  std::shared_ptr<unit_test_support::test_unit_t> add(int32_t race, plovik::battle::grid_point_t at,
                                                      uint32_t type) {
    auto made = bench_world::add_unit(*battle, race, at, type);
    made->hp_value = 1e9;
    return made;
  }
};

bench_t& bench_data() {
  static bench_t* b = new bench_t;
  return *b;
}

void BM_AreaAttack(benchmark::State& state) {
  bench_t& b = bench_data();
  const data::skill_record_t skill = data::find_skill_record(kSkill);
  if (!b.battle->stratum->built() || !skill) {
    state.SkipWithError("no floor or no skill row");
    return;
  }
  plovik::battle::act::order_list_t orders;
  const auto one_use = [&] {
    orders.clear();
    logic::use_t made(skill, {}, 0);
    return logic::run_use(orders, *b.player, made, nullptr, nullptr, false);
  };
  const double before = b.foes[4]->hp();
  one_use();
  const double struck = before - b.foes[4]->hp();
  size_t subjects = 0;
  if (!orders.empty())
    if (auto* act = dynamic_cast<plovik::battle::act::action_t*>(orders.back().get()))
      subjects = act->subjects.size();

  logic::participant_t user(b.player);
  std::vector<std::unique_ptr<logic::participant_t>> targets;
  for (auto& foe : b.foes) targets.push_back(std::make_unique<logic::participant_t>(foe));
  const auto nine_amounts = [&] {
    double sum = 0.0;
    for (auto& target : targets) {
      logic::amount_args_t args;
      args.user = &user;
      args.source = logic::passive_source_t(b.player.get());
      args.target = target.get();
      args.row = skill;
      args.target_hp = target->hp;
      sum += logic::compute_amount(args).amount;
    }
    return sum;
  };

  const double allocs = bench::allocations_per_call(kUsesPerRound, [&] { one_use(); });
  double sink = 0.0;
  bench::paired_rounds(
      state, "nine_amounts",
      [&] {
        for (int i = 0; i < kUsesPerRound; ++i) sink += one_use();
      },
      [&] {
        for (int i = 0; i < kUsesPerRound; ++i) sink += nine_amounts();
      });
  benchmark::DoNotOptimize(sink);
  state.counters["uses_per_round"] = kUsesPerRound;
  state.counters["subjects"] = static_cast<double>(subjects);
  state.counters["damage_per_foe"] = struck;
  state.counters["foe_hp_after"] = b.foes[4]->hp();
  state.counters["condition_landed"] = logic::has_own_entry(*b.foes[4], kSleep) ? 1 : 0;
  state.counters["allocs_per_use"] = allocs;
  state.counters["load"] = bench_support::load_average();
}

BENCHMARK(BM_AreaAttack)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_MAIN_WITH_UPTIME()
