// The enemy decision on small drawn floors: when it may move and look, its
// sight memory, wander lengths and the goals that circle a room, the chase
// counter, the room's exits after a long stay, the alarm and a blind unit's
// groping steps.
#include "battle/logic/enemy_ai/enemy_think.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/ai/decision_log_services.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_types.h"
#include "data/item.h"
#include "data/random.h"
#include "stratum/grid/coordinates.h"
#include "support/battle_fixture.h"

namespace enemy_think_test {
namespace {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;
namespace act = plovik::battle::act;
using engine_t = plovik::Xorshift::xorshift_t<64>;

constexpr int32_t kBlindPassive = 0x24100001;
constexpr int32_t kLootKeeper = 0x24100002;      // kind 52, value 1
constexpr int32_t kIdleLootKeeper = 0x24100003;  // kind 52, value 0

// Two rooms joined by a corridor along row 3: room 1 (index 0) is x 1-5,
// y 1-4 with its exit (6, 3); room 2 (index 1) is x 12-14 with its exit (11, 3).
const std::vector<std::string_view> kTwoRooms = {
    "################",  //
    "#11111######222#",  //
    "#11111######222#",  //
    "#11111......222#",  //
    "#11111######222#",  //
    "################",  //
};
constexpr int32_t kWidth = 16;
constexpr int32_t cell(int32_t x, int32_t y) { return x + y * kWidth; }
constexpr int32_t kOwnExit = cell(6, 3);
constexpr int32_t kOtherExit = cell(11, 3);

class EnemyThinkTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    logic::register_decision_log_services(plovik::battle::rules_table());
    set_tables({passive_row(kBlindPassive, 29), passive_row(kLootKeeper, 52, 1),
                passive_row(kIdleLootKeeper, 52, 0)},
               {condition_row(kLootKeeper), condition_row(kIdleLootKeeper)});
    ASSERT_TRUE(build_floor(kTwoRooms));
  }

  std::shared_ptr<test_unit_t> enemy(point_t at, int32_t facing = 4, std::vector<int32_t> passives = {}) {
    unit_recipe_t recipe = unit_recipe_t{}.sides(0, 1).at(at).facing(facing);
    for (const int32_t id : passives) recipe.passive(id);
    return put_unit(recipe);
  }
  // A real enemy (it carries items and an amount) with nothing on it.
  std::shared_ptr<unit::enemy_unit_t> carrier(point_t at, uint32_t type, int32_t passive) {
    unit::unit_init_t init = unit::unit_init_t::from_args(mode_.get(), mode_->object_counter.get(),
                                                          data::find_unit_record(race_of_size(1)), 0, 0, 4,
                                                          type, {1u, 2u, 3u, 4u});
    init.made_new = true;
    init.start_level = 1;
    auto made = std::make_shared<unit::enemy_unit_t>(init);
    made->move_to(at.x, at.y);
    made->state_for_write().items.clear();
    if (passive) made->add_passive(data::find_condition_record(passive), 1.0);
    mode_->units[made->id()] = made;
    return made;
  }
  std::shared_ptr<test_unit_t> player(point_t at) { return put_unit(unit_recipe_t{}.sides(1, 0).at(at)); }

  int32_t think(unit::unit_t& unit, unit::unit_t& target, int32_t step_kind = 2, bool may_use = false,
                bool may_move = true, int32_t mode = 0) {
    act::order_list_t orders;
    std::shared_ptr<act::action_t> action;
    return logic::enemy_think(orders, action, unit, mode, target, step_kind, may_use, may_move);
  }
  static logic::ai_t& log_of(unit::unit_t& unit) { return *logic::npc_log(unit); }
  static point_t at(const unit::unit_t& unit) { return {unit.area().x0, unit.area().y0}; }
};

// Only a skill use may happen at a use-only step, so the decision ends
// before the enemy looks around; nor does it look when it may not move.
TEST_F(EnemyThinkTest, LooksAndMovesOnlyWhenAllowed) {
  struct case_t {
    int32_t step_kind;
    bool may_move;
    bool looks;
  };
  const case_t cases[] = {{1, true, false}, {2, false, false}, {2, true, true}, {4, true, true}};
  for (const case_t& c : cases) {
    const auto foe = enemy({3, 2});
    const auto hero = player({4, 2});  // same room: in sight
    const int32_t result = think(*foe, *hero, c.step_kind, false, c.may_move);
    EXPECT_EQ(log_of(*foe).sight_memory, c.looks ? 2 : 0) << c.step_kind << " " << c.may_move;
    if (!c.looks) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(at(*foe), (point_t{3, 2}));
    }
    mode_->units.clear();
  }
}

TEST_F(EnemyThinkTest, SightMemoryFadesOverTwoSteps) {
  const auto foe = enemy({2, 2});
  const auto hero = player({3, 2});
  think(*foe, *hero);
  EXPECT_EQ(log_of(*foe).sight_memory, 2);
  hero->move_to(13, 2);  // into the other room, out of sight
  const int32_t expected[] = {1, 0, 0};
  for (const int32_t memory : expected) {
    think(*foe, *hero);
    EXPECT_EQ(log_of(*foe).sight_memory, memory);
  }
}

TEST(NewWander, LengthsAndSense) {
  engine_t stream;
  stream.set_state(0x0123456789ABCDEFull);
  std::set<int32_t> lengths;
  int32_t negative = 0;
  constexpr int32_t kDraws = 2000;
  for (int32_t i = 0; i < kDraws; ++i) {
    const int32_t w = logic::new_wander(false, stream);
    ASSERT_GE(std::abs(w), 10);
    ASSERT_LE(std::abs(w), 30);
    lengths.insert(std::abs(w));
    negative += w < 0;
  }
  EXPECT_EQ(lengths.size(), 21u);  // every length from 10 to 30 occurs
  EXPECT_GT(negative, kDraws * 2 / 5);
  EXPECT_LT(negative, kDraws * 3 / 5);

  std::set<int32_t> single;
  for (int32_t i = 0; i < 64; ++i) single.insert(logic::new_wander(true, stream));
  EXPECT_EQ(single, (std::set<int32_t>{-1, 1}));

  // The length is one uniform draw, the sense one real draw after it.
  engine_t a;
  a.set_state(77);
  engine_t b = a;
  const int32_t w = logic::new_wander(false, a);
  const int32_t length = 10 + static_cast<int32_t>(plovik::Xorshift::uniform_below(b, 21));
  EXPECT_EQ(w, b.next_real() < 0.5 ? -length : length);
  EXPECT_EQ(a.state(), b.state());
}

// From a corner the goals go round the room one quarter at a time, clockwise
// on the screen for a positive wander and the other way for a negative one.
TEST(WanderGoal, GoalsCircleTheRoom) {
  const area_t room{0, 0, 8, 8};
  struct case_t {
    int32_t wander;
    std::vector<point_t> bases;  // before the draws of -1 to 1
  };
  const case_t cases[] = {
      {5, {{6, 2}, {6, 6}, {2, 6}, {2, 2}, {6, 2}}},
      {-5, {{2, 6}, {6, 6}, {6, 2}, {2, 2}, {2, 6}}},
  };
  for (const case_t& c : cases) {
    engine_t stream;
    stream.set_state(99);
    point_t position{1, 1};
    for (const point_t base : c.bases) {
      const point_t goal = logic::wander_goal(room, position, c.wander, stream);
      EXPECT_LE(std::abs(goal.x - base.x), 1) << c.wander;
      EXPECT_LE(std::abs(goal.y - base.y), 1) << c.wander;
      position = goal;
    }
  }
  // The draw for y comes first.
  engine_t a;
  a.set_state(1234);
  engine_t b = a;
  const int32_t dy = plovik::Xorshift::uniform_between(b, -1, 1);
  const int32_t dx = plovik::Xorshift::uniform_between(b, -1, 1);
  EXPECT_EQ(logic::wander_goal(room, {1, 1}, 5, a), (point_t{6 + dx, 2 + dy}));
}

TEST(WanderGoal, StaysInsideANarrowRoom) {
  const area_t room{5, 5, 7, 6};
  engine_t stream;
  stream.set_state(5);
  for (int32_t i = 0; i < 200; ++i) {
    const point_t from{5 + i % 2, 5};
    const point_t goal = logic::wander_goal(room, from, i % 3 == 0 ? -3 : 3, stream);
    EXPECT_TRUE(goal.x >= 5 && goal.x < 7 && goal.y == 5) << goal.x << "," << goal.y;
  }
}

// An enemy that has just come in from the corridor starts a wander, takes
// one step of it and aims at a goal a quarter turn round the room.
TEST_F(EnemyThinkTest, EnteringARoomStartsAWander) {
  const auto hero = player({13, 2});
  std::set<bool> senses;
  for (uint64_t seed = 1; seed <= 16; ++seed) {
    const auto foe = enemy({2, 2});
    logic::ai_t& log = log_of(*foe);
    log.stream0.set_state(seed * 0x9E3779B97F4A7C15ull);
    log.trail = {cell(2, 2), cell(6, 3)};
    think(*foe, *hero);
    // One step of the wander is spent at once.
    ASSERT_GE(std::abs(log.wander), 9);
    ASSERT_LE(std::abs(log.wander), 29);
    senses.insert(log.wander > 0);
    const point_t goal = plovik::stratum::cell_point(static_cast<plovik::stratum::grid_no>(log.goal));
    if (log.wander > 0) {  // towards the top right
      EXPECT_TRUE(goal.x >= 3 && goal.x <= 5 && goal.y >= 1 && goal.y <= 3) << goal.x << "," << goal.y;
    } else {  // towards the bottom left
      EXPECT_TRUE(goal.x >= 1 && goal.x <= 3 && goal.y >= 3 && goal.y <= 4) << goal.x << "," << goal.y;
    }
    mode_->units.erase(foe->id());
  }
  EXPECT_EQ(senses.size(), 2u);
}

TEST_F(EnemyThinkTest, SetChase) {
  const auto foe = enemy({2, 2});
  const auto near = player({3, 2});   // room 0, next to the enemy
  const auto far = player({13, 2});   // room 1
  const auto aside = player({8, 3});  // the corridor, far from the enemy
  const logic::npc_sight_t seeing{2, false};
  const logic::npc_sight_t blind{0, true};
  struct case_t {
    const char* name;
    logic::seen_map_t seen;
    logic::npc_sight_t sight;
    int32_t room;
    int32_t mode;
    int32_t value;
    logic::cell_queue_t trail;
    int32_t expected;
  };
  const case_t cases[] = {
      {"someone in the own room", {{0, near.get()}}, seeing, 0, 0, 2, {}, 15},
      {"the own room ignored when blind", {{0, near.get()}}, blind, 0, 1, 1, {}, 1},
      {"blind, nobody touching", {{0, near.get()}}, blind, 0, 0, 2, {}, 7},
      {"a near unit elsewhere", {{1, far.get()}, {0, near.get()}}, seeing, -1, 0, 2, {}, 2},
      {"no near unit, came from a room", {{1, far.get()}}, seeing, -1, 0, 2, {cell(5, 3), cell(6, 3)}, 0},
      {"no near unit, came along the corridor", {{-1, aside.get()}}, seeing, -1, 0, 2, {cell(7, 3)}, 7},
      {"mode -1, newest trail cell in a room", {{1, far.get()}}, seeing, -1, -1, 1, {cell(12, 3)}, 0},
      {"mode -1 in a room keeps the count", {{1, far.get()}}, seeing, 0, -1, 1, {cell(12, 3)}, 7},
      {"mode -1 with an empty trail", {{1, far.get()}}, seeing, -1, -1, 1, {}, 7},
  };
  for (const case_t& c : cases) {
    logic::ai_t& log = log_of(*foe);
    log.chase = 7;
    log.woken = 1;
    log.trail = c.trail;
    logic::set_chase(*foe, log, c.seen, c.sight, c.room, c.mode, c.value);
    EXPECT_EQ(log.chase, c.expected) << c.name;
    EXPECT_EQ(log.woken, 0) << c.name;
  }
}

// After a hundred steps in rooms the remembered exits shrink to the room's
// own, unless the enemy is already heading for one of them.
TEST_F(EnemyThinkTest, AHundredStepsCutTheRememberedExits) {
  const auto hero = player({13, 2});
  struct case_t {
    int32_t step_count;
    int32_t goal;
    logic::cell_queue_t exits_after;
  };
  const logic::cell_queue_t remembered = {kOtherExit, kOwnExit, cell(8, 3)};
  const case_t cases[] = {
      {50, -1, remembered},
      {99, -1, {kOwnExit}},
      {99, kOtherExit, {kOwnExit}},  // a goal outside the room's exits is dropped first
      {99, kOwnExit, {}},
  };
  for (const case_t& c : cases) {
    const auto foe = enemy({3, 2});
    logic::ai_t& log = log_of(*foe);
    log.trail = {cell(3, 2), cell(2, 2)};  // been in the room a while: no new wander
    log.step_count = c.step_count;
    log.goal = c.goal;
    log.exits = remembered;
    think(*foe, *hero);
    EXPECT_EQ(log.exits, c.exits_after) << c.step_count << " " << c.goal;
    EXPECT_EQ(log.step_count, c.step_count == 99 ? 0 : c.step_count + 1);
    mode_->units.erase(foe->id());
  }
}

// A unit with kind-52 entries keeps out of the fight while it carries loot
// (items, unless it is a boss, or an amount) or holds an entry of value 0: a
// chasing enemy then runs from the player instead of closing in.
TEST_F(EnemyThinkTest, LootKeepersFleeInsteadOfEngaging) {
  using unit::type_word::kBoss;
  using unit::type_word::kOrdinary;
  struct case_t {
    const char* name;
    uint32_t type;
    int32_t passive;
    bool item;
    int32_t amount;  // -1 none
    bool engages;
  };
  const case_t cases[] = {
      {"empty-handed", kOrdinary, kLootKeeper, false, -1, true},
      {"carrying without the passive", kOrdinary, 0, true, 5, true},
      {"carrying an item", kOrdinary, kLootKeeper, true, -1, false},
      {"a boss carrying an item", kOrdinary | kBoss, kLootKeeper, true, -1, true},
      {"a boss carrying an amount", kOrdinary | kBoss, kLootKeeper, false, 5, false},
      {"an amount of 0", kOrdinary, kLootKeeper, false, 0, true},
      {"an entry of value 0", kOrdinary, kIdleLootKeeper, false, -1, false},
  };
  const auto hero = player({10, 3});
  for (const case_t& c : cases) {
    const auto foe = carrier({8, 3}, c.type, c.passive);
    if (c.item) {
      data::item_t loot;
      loot.id = 0x30000001;
      foe->give_item(loot);
    }
    if (c.amount >= 0) foe->state_for_write().carried = c.amount;
    log_of(*foe).chase = 5;
    EXPECT_EQ(think(*foe, *hero), -1) << c.name;
    EXPECT_EQ(at(*foe), (point_t{c.engages ? 9 : 7, 3})) << c.name;
    mode_->units.erase(foe->id());
  }
}

// With the alarm up an enemy in a room heads for the player it cannot see.
TEST_F(EnemyThinkTest, AlarmedFloorSendsRoomEnemiesAfterThePlayer) {
  const auto hero = player({13, 2});
  mode_->general->alert = std::make_unique<plovik::battle::general_t::alert_t>();
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    const auto foe = enemy({4, 3});
    logic::ai_t& log = log_of(*foe);
    log.stream0.set_state(seed * 0x9E3779B97F4A7C15ull);
    log.trail = {cell(4, 3), cell(3, 3)};
    EXPECT_EQ(think(*foe, *hero), -1);
    EXPECT_EQ(at(*foe), (point_t{5, 3})) << seed;  // towards the room's exit
    EXPECT_EQ(log.wander, 0);
    mode_->units.erase(foe->id());
  }
}

// In a corridor an enemy walks on away from where it came from, alarm or
// not, whether that leads towards the unseen player or away from it.
TEST_F(EnemyThinkTest, CorridorEnemiesKeepGoingForward) {
  const auto hero = player({13, 2});
  struct case_t {
    int32_t from_x;
    int32_t to_x;
  };
  const case_t cases[] = {{7, 9}, {9, 7}};
  for (const bool alarm : {false, true}) {
    if (alarm) mode_->general->alert = std::make_unique<plovik::battle::general_t::alert_t>();
    for (const case_t& c : cases)
      for (uint64_t seed = 1; seed <= 8; ++seed) {
        const auto foe = enemy({8, 3});
        logic::ai_t& log = log_of(*foe);
        log.stream0.set_state(seed * 0x9E3779B97F4A7C15ull);
        log.trail = {cell(8, 3), cell(c.from_x, 3)};
        log.goal = cell(2, 2);
        EXPECT_EQ(think(*foe, *hero), -1);
        EXPECT_EQ(at(*foe), (point_t{c.to_x, 3})) << alarm << " " << c.from_x << " " << seed;
        EXPECT_EQ(log.goal, -1);
        mode_->units.erase(foe->id());
      }
  }
}

// A blind enemy gropes in the direction it faces: outside rooms that is the
// only step it tries, inside a room the first.
TEST_F(EnemyThinkTest, BlindEnemyStepsStraightAhead) {
  const auto hero = player({13, 2});
  struct case_t {
    point_t from;
    int32_t facing;
    point_t to;
  };
  const case_t cases[] = {{{8, 3}, 2, {9, 3}}, {{8, 3}, 6, {7, 3}}, {{3, 2}, 5, {2, 3}}};
  for (const case_t& c : cases)
    for (uint64_t seed = 1; seed <= 8; ++seed) {
      const auto foe = enemy(c.from, c.facing, {kBlindPassive});
      log_of(*foe).stream0.set_state(seed * 0x9E3779B97F4A7C15ull);
      EXPECT_EQ(think(*foe, *hero), -1);
      EXPECT_EQ(at(*foe), c.to) << c.facing << " " << seed;
      mode_->units.erase(foe->id());
    }
}

}  // namespace
}  // namespace enemy_think_test
