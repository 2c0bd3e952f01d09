// The turn-end pass of valets and enemies: condition countdowns with their
// rates and end reports, the slow toggle, regeneration from the second pass
// on, and a decided battle that stops the pass.
#include <algorithm>

#include "battle/logic/ai/decision_log.h"
#include "turn_end_fixture.h"

namespace npc_turn_end_test {
namespace {

using namespace turn_end_fixture;

constexpr int32_t kTimed = 0x24000032;
constexpr int32_t kRate = 0x24000033;     // kind 56: the timed condition runs down faster
constexpr int32_t kHalving = 0x24000009;  // halves every countdown but the rest condition's
constexpr int32_t kSlow = 0x24000034;     // kind 28 bounded: slow state 1
constexpr int32_t kStalled = 0x24000035;  // kind 28 unbounded: slow state -1

class NpcTurnEndTest : public TurnEndTest {
 protected:
  void SetUp() override {
    TurnEndTest::SetUp();
    set_tables({passive_row(kTimed, 3), passive_row(kRate, 56, kTimed, 1.0f), passive_row(kHalving, 3),
                passive_row(kSlow, 28, 1), passive_row(kStalled, 28, 0)},
               {condition_row(kTimed), condition_row(kRate), condition_row(kHalving), condition_row(kSlow),
                condition_row(kStalled)});
    set_config({});
    test_support::set_battle_texts(report_texts());
  }
  // A unit holding the conditions, each with `turns` left.
  std::shared_ptr<test_unit_t> holder(std::vector<int32_t> conditions, double turns, uint8_t ally = 0x02) {
    unit_recipe_t recipe = unit_recipe_t().at({2, 2}).sides(ally, ally ? 0 : 1).hp(50.0);
    for (int32_t id : conditions) recipe.condition(id);
    auto made = put_unit(recipe);
    for (auto& [kind, entry] : made->own_passives_mut()) entry.turns = turns;
    return made;
  }
  static double turns_of(unit::unit_t& u, int32_t id) {
    for (const auto& [kind, entry] : *u.own_passives())
      if (entry.condition_id == id) return entry.turns;
    return -1000.0;
  }
  act::order_list_t orders_;
};

TEST_F(NpcTurnEndTest, CountdownRatesAndHalving) {
  struct case_t {
    const char* name;
    std::vector<int32_t> held;
    double left;
  };
  const case_t cases[] = {
      {"one turn a pass", {kTimed}, 9.0},
      {"kind 56 adds its amount", {kTimed, kRate}, 8.0},
      {"the halving key halves it", {kTimed, kRate, kHalving}, 9.0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    auto u = holder(c.held, 10.0);
    logic::tick_conditions(*u, orders_, nullptr);
    EXPECT_EQ(turns_of(*u, kTimed), c.left);
  }
}

TEST_F(NpcTurnEndTest, AnEndedConditionIsReportedAndItsSignsRefreshed) {
  auto u = holder({kTimed}, 0.95);
  logic::tick_conditions(*u, orders_, nullptr);
  EXPECT_NEAR(turns_of(*u, kTimed), -0.05, 1e-9);  // not yet below -0.1
  EXPECT_TRUE(orders_.empty());
  logic::tick_conditions(*u, orders_, nullptr);
  EXPECT_EQ(turns_of(*u, kTimed), -1000.0);
  EXPECT_EQ(lines_of(orders_, "actor_condition_t").size(), 1u) << act::dump_orders(orders_);
}

TEST_F(NpcTurnEndTest, SlowUnitsSitOutEveryOtherTurn) {
  struct case_t {
    const char* name;
    int32_t condition;
    std::vector<int32_t> flags;
  };
  const case_t cases[] = {
      {"bounded kind 28", kSlow, {1, 0, 1, 0}},
      {"unbounded kind 28", kStalled, {-1, 0, -1, 0}},
      {"not slowed", kTimed, {0, 0, 0, 0}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    auto u = holder({c.condition}, 1000.0);
    std::vector<int32_t> seen;
    for (size_t i = 0; i < c.flags.size(); ++i) {
      logic::advance_conditions(*u);
      seen.push_back(u->ai_log->ai_flag);
    }
    EXPECT_EQ(seen, c.flags);
  }
}

TEST_F(NpcTurnEndTest, AValetRegeneratesFromItsSecondPassWhileThePlayerHasTp) {
  unit::set_player_tp(50);
  auto valet = holder({}, 0.0);
  // Level 1: 0.5 × (200 − 1) × 100 = 9950 a pass into the accumulator.
  logic::valet_turn_end(*valet, orders_, nullptr, true);
  EXPECT_EQ(valet->general, 0);
  EXPECT_EQ(valet->ai_log->settled, 1);
  logic::valet_turn_end(*valet, orders_, nullptr, true);
  EXPECT_EQ(valet->general, 9950);
  EXPECT_EQ(valet->hp(), 50.0);
  logic::valet_turn_end(*valet, orders_, nullptr, true);
  EXPECT_EQ(valet->general, 9900);
  EXPECT_EQ(valet->hp(), 51.0);
  unit::set_player_tp(0);  // no TP: the accumulator stands still
  logic::valet_turn_end(*valet, orders_, nullptr, true);
  EXPECT_EQ(valet->general, 9900);
}

TEST_F(NpcTurnEndTest, RegenerationStopsAtTheMaximum) {
  unit::set_player_tp(50);
  auto valet = holder({}, 0.0);
  const double maximum = valet->max_hp();
  valet->set_hp(maximum - 0.5, false);
  for (int pass = 0; pass < 4; ++pass) logic::valet_turn_end(*valet, orders_, nullptr, true);
  EXPECT_EQ(valet->hp(), maximum);
  // At full health the pass changes nothing: no HP order either.
  orders_.clear();
  logic::valet_turn_end(*valet, orders_, nullptr, true);
  EXPECT_EQ(valet->hp(), maximum);
  EXPECT_TRUE(lines_of(orders_, "change_hp_t").empty());
}

TEST_F(NpcTurnEndTest, ADecidedBattleStopsThePassBeforeTheCountdown) {
  plovik::data::result_section().for_write().result = 1;
  auto valet = holder({kTimed}, 10.0);
  logic::valet_turn_end(*valet, orders_, nullptr, true);
  EXPECT_EQ(turns_of(*valet, kTimed), 10.0);
  auto enemy = holder({kTimed}, 10.0, 0);
  logic::enemy_turn_end(*enemy, orders_, nullptr);
  EXPECT_EQ(turns_of(*enemy, kTimed), 10.0);
  // The enemy's turn still opens with its order.
  EXPECT_EQ(lines_of(orders_, "on_enemy_t").size(), 1u);
}

TEST_F(NpcTurnEndTest, AnEnemyPassCountsItsConditionValueDown) {
  auto enemy = holder({kTimed}, 10.0, 0);
  logic::ai_t& log = *static_cast<logic::ai_t*>(unit::decision_log_of(*enemy).get());
  log.cond_value = 2;
  logic::enemy_turn_end(*enemy, orders_, nullptr);
  EXPECT_EQ(log.cond_value, 1);
  EXPECT_EQ(log.settled, 1);
  EXPECT_EQ(turns_of(*enemy, kTimed), 9.0);
}

class HidingTest : public TurnEndTest {
 protected:
  static constexpr int32_t kHider = 0x24000036;  // kind 84 with a chance of 1 (+36)
  static constexpr int32_t kShy = 0x24000037;    // kind 84 with no chance
  static constexpr int32_t kHidden = 0x24000019;
  void SetUp() override {
    TurnEndTest::SetUp();
    set_tables({passive_row(kHider, 84, 0, 0.0f, 1.0f), passive_row(kShy, 84, 0, 0.0f, 0.0f),
                passive_row(kHidden, 3)},
               {condition_row(kHider), condition_row(kShy), condition_row(kHidden)});
    set_config({});
    // Two rooms joined by a passage: an enemy perceives whoever stands in its
    // own room, and beyond it only within its sight.
    ASSERT_TRUE(build_floor({"###########", "#111...222#", "#111###222#", "#111###222#", "###########"}));
    player_ = add_player();
    player_->move_to(1, 1);
  }
  std::shared_ptr<test_unit_t> enemy(int32_t passive, point_t at) {
    auto made = put_unit(unit_recipe_t().at(at).sides(0, 1).condition(passive));
    for (auto& [kind, entry] : made->own_passives_mut()) entry.turns = 1000.0;
    logic::ai_t& log = *static_cast<logic::ai_t*>(unit::decision_log_of(*made).get());
    log.cond_value = 5;
    return made;
  }
  static bool hidden(unit::unit_t& u) {
    const auto ids = u.passive_ids();
    return std::binary_search(ids.begin(), ids.end(), kHidden);
  }
  static int32_t cond_value(unit::unit_t& u) {
    return static_cast<logic::ai_t*>(unit::decision_log_of(u).get())->cond_value;
  }
  std::shared_ptr<unit::player_unit_t> player_;
  act::order_list_t orders_;
};

TEST_F(HidingTest, AnEnemyOutOfReachHidesAndItsPassStopsThere) {
  auto foe = enemy(kHider, {8, 3});
  logic::enemy_turn_end(*foe, orders_, nullptr);
  EXPECT_TRUE(hidden(*foe));
  EXPECT_EQ(cond_value(*foe), 5);
  // Hidden and unseen: it stays so, and its pass still stops.
  logic::enemy_turn_end(*foe, orders_, nullptr);
  EXPECT_TRUE(hidden(*foe));
  EXPECT_EQ(cond_value(*foe), 5);
}

TEST_F(HidingTest, ThePlayerStandingNextToItKeepsItOutOrBringsItOut) {
  auto foe = enemy(kHider, {2, 2});
  logic::enemy_turn_end(*foe, orders_, nullptr);
  EXPECT_FALSE(hidden(*foe));
  EXPECT_EQ(cond_value(*foe), 4);

  // Two cells off, but in the player's room: it sees the player and stays out.
  auto roommate = enemy(kHider, {3, 3});
  logic::enemy_turn_end(*roommate, orders_, nullptr);
  EXPECT_FALSE(hidden(*roommate));

  auto far = enemy(kHider, {8, 3});
  logic::enemy_turn_end(*far, orders_, nullptr);
  ASSERT_TRUE(hidden(*far));
  player_->move_to(7, 2);
  logic::enemy_turn_end(*far, orders_, nullptr);
  EXPECT_FALSE(hidden(*far));
  EXPECT_EQ(cond_value(*far), 4);  // the pass went on
}

TEST_F(HidingTest, NoChanceNeverHides) {
  auto foe = enemy(kShy, {8, 3});
  logic::enemy_turn_end(*foe, orders_, nullptr);
  EXPECT_FALSE(hidden(*foe));
  EXPECT_EQ(cond_value(*foe), 4);
}

}  // namespace
}  // namespace npc_turn_end_test
