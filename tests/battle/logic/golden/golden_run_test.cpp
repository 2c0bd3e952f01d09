// A seeded run of ten turns on a fixed floor of three rooms and their
// corridors, with the sample game's tables, the player, three valets and six
// enemies deciding for themselves: every turn's orders and every unit's
// cell, facing, HP and decision log are written out as text and compared
// with ten_turns.golden beside this file. The run is a record of how the
// decisions play: a change to it is reviewed, never taken silently.
//
// To write the file anew from the current code (then review the diff):
//   OSTRAWEN_REWRITE_GOLDEN=1 ./build/test/tests/battle/logic/battle_logic_tests --gtest_filter='GoldenRun*'
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "battle/logic/orders/order_dump.h"
#include "battle/logic/placement/stepping.h"
#include "battle/logic/range/range_table.h"
#include "battle/logic/turn/turn.h"
#include "battle/logic/turn_end/turn_end_hooks.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit_types.h"
#include "battle/unit/valet_unit.h"
#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/passive_set.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "support/battle_fixture.h"
#include "support/battle_state_dump.h"
#include "support/game_records_reset.h"

void register_battle_logic();

namespace golden_run_test {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;
namespace act = plovik::battle::act;

constexpr int32_t kPlayerRace = 0x0A;
constexpr int32_t kValetRaces[3] = {0x101, 0x102, 0x103};
constexpr int32_t kKobold = 0x201;  // one cell
constexpr int32_t kBoar = 0x202;    // two cells a side
constexpr int kTurns = 10;
// Directions: 0 north, clockwise to 7 north-west; -1 waits. A walk the way
// does not allow waits instead, as the command would not be given.
constexpr int32_t kPlayerScript[kTurns] = {-1, -1, -1, 2, 2, 2, 2, 2, -1, -1};

// Room 1 (the party's), room 2 east along a corridor, room 3 south, joined
// to both by bent corridors.
const std::vector<std::string_view> kFloor = {
    "##############################", "#1111111############22222222##", "#1111111############22222222##",
    "#1111111............22222222##", "#1111111############22222222##", "#1111111############22222222##",
    "####.###############22222222##", "####.###################.#####", "####.###################.#####",
    "####.###################.#####", "####.#####33333333######.#####", "####.#####33333333######.#####",
    "####......33333333.......#####", "##########33333333############", "##########33333333############",
    "##############################",
};

struct enemy_place_t {
  int32_t race;
  point_t at;
  int32_t facing;
};
// Two in room 2, three in room 3, one in the corridor between rooms 1 and 2.
constexpr enemy_place_t kEnemies[6] = {
    {kKobold, {23, 3}, 6},  {kBoar, {25, 4}, 6},  {kKobold, {14, 3}, 6},
    {kKobold, {12, 11}, 0}, {kBoar, {13, 13}, 0}, {kKobold, {16, 13}, 7},
};

class GoldenRunTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    saved_decide_ = logic::npc_decide_hook();
    saved_turn_end_ = logic::turn_end_hooks();
    files_from(OSTRAWEN_GAME_FOLDER "/data");
    mount();
  }
  void TearDown() override {
    logic::free_range_table();
    logic::npc_decide_hook() = saved_decide_;
    logic::turn_end_hooks() = saved_turn_end_;
    test_support::reset_game_records();
    BattleTest::TearDown();
  }

  // A fresh battle in the starting state: the tables reloaded, the engines
  // seeded, the floor drawn and every unit in its place.
  void start_battle() {
    plovik::battle::battle_holder.reset();
    mode_.reset();
    test_support::reset_game_records();
    plovik::data::reset_all_tables();
    plovik::battle::reset_config();
    logic::free_range_table();
    plovik::battle::rules_table() = {};
    register_battle_logic();
    seed_program_engines();
    set_variables(kBattleSeeds);
    plovik::data::set_ivalue(plovik::data::kActivePlayer, kPlayerRace);
    mode_ = make_mode();
    plovik::battle::battle_holder = std::make_shared<plovik::battle::battle_process_t>(mode_);
    ASSERT_TRUE(build_floor(kFloor));

    uint32_t seed = 100;
    const auto init = [&](int32_t race, point_t at, int32_t facing, uint32_t type) {
      const plovik::data::unit_record_t record = plovik::data::find_unit_record(race);
      EXPECT_TRUE(record) << "no sample unit " << race;
      seed += 4;
      return unit::unit_init_t::from_args(mode_.get(), mode_->object_counter.get(), record, at.x, at.y,
                                          facing, type, {seed, seed + 1, seed + 2, seed + 3});
    };
    player_ = std::make_shared<unit::player_unit_t>(init(kPlayerRace, {4, 3}, 2, unit::type_word::kPlayer));
    mode_->units[player_->id()] = player_;
    mode_->player_ref.reset();
    const point_t valet_cells[3] = {{3, 3}, {3, 2}, {3, 4}};
    for (uint32_t n = 0; n < 3; ++n) {
      unit::unit_init_t made = init(kValetRaces[n], valet_cells[n], 2, unit::type_word::kValet);
      made.valet_order = n;
      auto valet = std::make_shared<unit::valet_unit_t>(made);
      mode_->units[valet->id()] = valet;
      mode_->add_valet(valet);
    }
    for (const enemy_place_t& e : kEnemies) {
      unit::unit_init_t made = init(e.race, e.at, e.facing, unit::type_word::kOrdinary);
      made.made_new = true;
      made.start_level = 1;
      auto enemy = std::make_shared<unit::enemy_unit_t>(made);
      mode_->units[enemy->id()] = enemy;
    }
  }

  // The ten turns from a fresh battle, as text.
  std::string play() {
    start_battle();
    std::string out = "start\n" + battle_state_dump::dump_units(*mode_);
    for (int turn = 0; turn < kTurns; ++turn) {
      // Each player turn starts with both groups' turn ends pending.
      mode_->valets_act = true;
      mode_->enemies_act = true;
      const int32_t wanted = kPlayerScript[turn];
      constexpr int32_t kWalkRule = 1;
      const bool walks = wanted >= 0 && plovik::battle::can_step(*player_, wanted, kWalkRule);
      const act::order_list_t orders =
          walks ? logic::turn_walk(*player_, wanted, false) : logic::turn_wait(*player_, false, false);
      out += "turn " + std::to_string(turn + 1) +
             (walks ? " walk " + std::to_string(wanted)
                    : std::string(wanted < 0 ? " wait" : " wait (blocked)")) +
             '\n';
      out += act::dump_orders(orders);
      out += battle_state_dump::dump_units(*mode_);
    }
    return out;
  }

  static std::filesystem::path golden_path() {
    return std::filesystem::path(OSTRAWEN_GOLDEN_FOLDER) / "ten_turns.golden";
  }

  std::shared_ptr<unit::player_unit_t> player_;

 private:
  logic::npc_decide_fn saved_decide_;
  logic::turn_end_hooks_t saved_turn_end_;
};

TEST_F(GoldenRunTest, TenTurnsPlayAsRecorded) {
  const std::string run = play();
  ASSERT_FALSE(HasFailure());
  const char* rewrite = std::getenv("OSTRAWEN_REWRITE_GOLDEN");
  if (rewrite && *rewrite && std::string_view(rewrite) != "0") {
    std::ofstream out(golden_path(), std::ios::binary | std::ios::trunc);
    out << run;
    ASSERT_TRUE(out.good()) << "cannot write " << golden_path();
    GTEST_SKIP() << "rewrote " << golden_path();
  }
  std::ifstream in(golden_path(), std::ios::binary);
  ASSERT_TRUE(in) << "no " << golden_path() << " (OSTRAWEN_REWRITE_GOLDEN=1 writes it)";
  const std::string recorded{std::istreambuf_iterator<char>(in), {}};
  // Line by line, so a difference names the first turn that moved.
  std::istringstream got(run), want(recorded);
  std::string got_line, want_line, turn = "start";
  for (int line = 1;; ++line) {
    const bool more_got = static_cast<bool>(std::getline(got, got_line));
    const bool more_want = static_cast<bool>(std::getline(want, want_line));
    if (!more_got && !more_want) break;
    if (more_want && want_line.rfind("turn ", 0) == 0) turn = want_line;
    ASSERT_EQ(got_line, want_line) << "line " << line << " (in " << turn << ")";
    ASSERT_EQ(more_got, more_want) << "line " << line;
  }
}

// Everything the run draws from is seeded: a second run in the same process
// plays the same turns.
TEST_F(GoldenRunTest, TwoRunsInOneProcessAgree) {
  const std::string first = play();
  ASSERT_FALSE(HasFailure());
  const std::string second = play();
  EXPECT_EQ(first, second);
  EXPECT_NE(first.find("turn 10"), std::string::npos);
}

}  // namespace golden_run_test
