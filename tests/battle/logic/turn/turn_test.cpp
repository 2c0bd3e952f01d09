// One turn of the floor with scripted decisions: the schedule's steps and
// gates, passes re-run until nothing is added, the second decision, the
// counting flags, reinforcements, the counter check, the rankings and the
// order list a short turn leaves.
#include "battle/logic/turn/turn.h"

#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/ai/decision_log_services.h"
#include "battle/logic/attack/attack.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/orders/order_dump.h"
#include "battle/logic/orders/orders.h"
#include "battle/logic/turn/turn_steps.h"
#include "battle/mode/battle_mode.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "support/battle_fixture.h"

namespace turn_test {
namespace {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;
namespace act = plovik::battle::act;

constexpr int32_t kExtraAction = 0x25000027;   // kind 27: the player's extra action
constexpr int32_t kNpcExtra = 0x25000028;      // kind 28, bounded: a valet's or enemy's extra action
constexpr int32_t kTwiceAbility = 0x25000064;  // passive kind 64
constexpr uint8_t kPlayer = 0x01;
constexpr uint8_t kValet = 0x02;

// One scripted decision: who, in which modes, and what it answered.
struct decision_t {
  uint32_t unit = 0;
  int32_t extra_mode = 0;
  int32_t decision_mode = 0;
  bool flag = false;
};

class TurnTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    saved_decide_ = logic::npc_decide_hook();
    saved_hooks_ = logic::turn_hooks();
    logic::turn_hooks() = {};
    logic::register_decision_log_services(plovik::battle::rules_table());
    set_tables({passive_row(kExtraAction, 27), passive_row(kNpcExtra, 28, 1), passive_row(kTwiceAbility, 64)},
               {}, {}, {race_row(kUrgentRace, 1).set(data::unit_layout::item_flags, 0x4000)});
    ASSERT_TRUE(build_floor({"##########", "#11111111#", "#11111111#", "#11111111#", "##########"}));
    player_ = put_unit(unit_recipe_t().at({2, 2}).sides(kPlayer, 0));
    logic::npc_decide_hook() = [this](act::order_list_t& orders, std::shared_ptr<act::action_t>&,
                                      unit::unit_t& unit, int32_t extra_mode, unit::unit_t&, int32_t mode,
                                      bool flag, bool) {
      decisions_.push_back({unit.id(), extra_mode, mode, flag});
      std::deque<int32_t>& script = scripts_[unit.id()];
      if (script.empty()) return 0;
      const int32_t outcome = script.front();
      script.pop_front();
      // A use shows itself with one order; a move of kMoveSilently shows nothing.
      if (outcome > 0) orders.push_back(std::make_shared<act::still_t>(unit.id(), 0));
      return outcome == kMoveSilently ? -1 : outcome;
    };
  }
  void TearDown() override {
    logic::npc_decide_hook() = saved_decide_;
    logic::turn_hooks() = saved_hooks_;
    BattleTest::TearDown();
  }

  static constexpr int32_t kMoveSilently = -100;
  static constexpr int32_t kUrgentRace = 0x01000777;

  std::shared_ptr<test_unit_t> valet(point_t at, bool extra = false) {
    unit_recipe_t recipe = unit_recipe_t().at(at).sides(kValet, 0);
    if (extra) recipe.passive(kNpcExtra);
    return put_unit(recipe);
  }
  std::shared_ptr<test_unit_t> enemy(point_t at, bool extra = false) {
    unit_recipe_t recipe = unit_recipe_t().at(at).sides(0, 1);
    if (extra) recipe.passive(kNpcExtra);
    return put_unit(recipe);
  }

  // "id:decision mode/extra mode" per decision, space-separated.
  std::string trace() const {
    std::string out;
    for (const decision_t& d : decisions_) {
      if (!out.empty()) out += ' ';
      out +=
          std::to_string(d.unit) + ':' + std::to_string(d.decision_mode) + '/' + std::to_string(d.extra_mode);
    }
    return out;
  }
  std::string id(const std::shared_ptr<test_unit_t>& unit) const { return std::to_string(unit->id()); }

  // Each player turn starts with both groups' turn ends pending.
  void start_turn() {
    mode_->valets_act = true;
    mode_->enemies_act = true;
  }
  act::order_list_t wait_turn(bool hold = false, bool catch_up = false) {
    start_turn();
    return logic::turn_wait(*player_, hold, catch_up);
  }

  std::shared_ptr<test_unit_t> player_;
  std::vector<decision_t> decisions_;
  std::map<uint32_t, std::deque<int32_t>> scripts_;
  logic::npc_decide_fn saved_decide_;
  logic::turn_hooks_t saved_hooks_;
};

// Without valets and enemies every step passes without a decision and the
// list holds the turn-end order alone; the counts follow hold and catch-up.
TEST_F(TurnTest, EmptyFloorCountsAsTheFlagsSay) {
  struct case_t {
    bool hold;
    bool catch_up;
    uint32_t steps;
    int32_t floor_turns;
    const char* dump;
  } cases[] = {
      {false, false, 1, 1, "turnend_t flag=1 reset_sign=1\n"},
      {true, false, 1, 1, "turnend_t flag=1 reset_sign=1\n"},
      {false, true, 0, 1, "turnend_t flag=0 reset_sign=1\n"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(std::to_string(c.hold) + std::to_string(c.catch_up));
    mode_->step_no = 5;
    mode_->turn = 5;
    const act::order_list_t orders = wait_turn(c.hold, c.catch_up);
    EXPECT_EQ(act::dump_orders(orders), c.dump);
    EXPECT_EQ(mode_->step_no, 5 + c.steps);
    EXPECT_EQ(mode_->turn, 5 + c.floor_turns);
    EXPECT_TRUE(decisions_.empty());
  }
}

// The schedule over one valet and one enemy that always wait: the valets'
// kinds 1 to 3, the enemies' kinds 1 and 2; an extra-turn gate opens steps
// 5-6 (valets) or 10-11 (enemies) only for a unit with an extra action, and
// the gate of the enemies' extra turn ends the steps when it opens nothing.
TEST_F(TurnTest, ScheduleRunsTheStepsTheGatesOpen) {
  struct case_t {
    bool valet_extra;
    bool enemy_extra;
    const char* trace;  // v the valet, e the enemy
  } cases[] = {
      {false, false, "v:1/0 v:2/0 v:3/0 e:1/0 e:2/0"},
      {true, false, "v:1/1 v:2/1 v:3/1 v:2/2 v:3/2 e:1/0 e:2/0"},
      {false, true, "v:1/0 v:2/0 v:3/0 e:1/1 e:2/1 e:1/2 e:2/2"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.trace);
    mode_->units.clear();
    mode_->units[player_->id()] = player_;
    decisions_.clear();
    const auto v = valet({4, 2}, c.valet_extra);
    const auto e = enemy({6, 2}, c.enemy_extra);
    wait_turn();
    std::string expected = c.trace;
    for (size_t at = expected.find("v:"); at != std::string::npos; at = expected.find("v:"))
      expected.replace(at, 1, id(v));
    for (size_t at = expected.find("e:"); at != std::string::npos; at = expected.find("e:"))
      expected.replace(at, 1, id(e));
    EXPECT_EQ(trace(), expected);
  }
}

// A valet that moves without orders does not end the pass: the next valet
// decides in the same pass. A use with orders ends it, and the step runs
// again from scratch without the unit that acted.
TEST_F(TurnTest, OnlyAVisibleActionEndsThePass) {
  struct case_t {
    int32_t first;
    const char* trace;  // a, b: the two valets in rank order
  } cases[] = {
      {kMoveSilently, "a:1 b:1 b:1 b:2 b:3"},
      {1, "a:1 b:1 b:2 b:3"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.trace);
    mode_->units.clear();
    mode_->units[player_->id()] = player_;
    decisions_.clear();
    const auto a = valet({4, 2});
    const auto b = valet({5, 2});
    scripts_[a->id()] = {c.first};
    wait_turn();
    std::string got;
    for (const decision_t& d : decisions_) {
      if (d.unit != a->id() && d.unit != b->id()) continue;
      if (!got.empty()) got += ' ';
      got += std::string(d.unit == a->id() ? "a" : "b") + ':' + std::to_string(d.decision_mode);
    }
    EXPECT_EQ(got, c.trace);
    ASSERT_TRUE(a->ai_log);
    EXPECT_EQ(a->ai_log->moved_flag, c.first < 0 ? 1 : 0);
    EXPECT_EQ(a->ai_log->used_skill, c.first > 0 ? 1 : 0);
  }
}

// An answer of 2 from a live unit asks it once more in decision mode 2 with
// the flag clear; a unit that fell in the meantime is not asked again.
TEST_F(TurnTest, OutcomeTwoAsksASecondDecision) {
  const auto v = valet({4, 2});
  scripts_[v->id()] = {2};
  wait_turn();
  ASSERT_GE(decisions_.size(), 2u);
  EXPECT_EQ(decisions_[0].decision_mode, 1);
  EXPECT_TRUE(decisions_[0].flag);
  EXPECT_EQ(decisions_[1].decision_mode, 2);
  EXPECT_FALSE(decisions_[1].flag);

  decisions_.clear();
  v->ai_log->reset();
  logic::npc_decide_hook() = [this](act::order_list_t& orders, std::shared_ptr<act::action_t>&,
                                    unit::unit_t& unit, int32_t extra_mode, unit::unit_t&, int32_t mode,
                                    bool flag, bool) {
    decisions_.push_back({unit.id(), extra_mode, mode, flag});
    if (decisions_.size() > 1) return 0;
    static_cast<test_unit_t&>(unit).hp_value = 0.0;
    orders.push_back(std::make_shared<act::still_t>(unit.id(), 0));
    return 2;
  };
  wait_turn();
  ASSERT_GE(decisions_.size(), 1u);
  for (size_t i = 1; i < decisions_.size(); ++i) EXPECT_TRUE(decisions_[i].flag) << "no second decision";
}

// A decided battle ends the steps at the next boundary, but the turn-end
// order still closes the list.
TEST_F(TurnTest, ADecidedBattleStopsTheSteps) {
  valet({4, 2});
  plovik::data::result_section().for_write().result = 3;
  const act::order_list_t orders = wait_turn();
  plovik::data::result_section().for_write().result = -1;
  EXPECT_TRUE(decisions_.empty());
  EXPECT_EQ(act::dump_orders(orders), "turnend_t flag=1 reset_sign=1\n");
}

// A unit queued to act at once decides before the step's units when its
// record carries flag 0x4000; one without the flag or gone from the map is
// dropped, and the queue is destroyed.
TEST_F(TurnTest, ImmediateQueueIsDrainedAndDropped) {
  const auto plain = enemy({6, 2});
  const auto urgent = put_unit(unit_recipe_t().race(kUrgentRace).at({7, 3}).sides(0, 1));
  mode_->hi = std::make_unique<std::deque<int32_t>>(
      std::deque<int32_t>{static_cast<int32_t>(plain->id()), 9999, static_cast<int32_t>(urgent->id())});
  logic::npc_decide_hook() = [this](act::order_list_t&, std::shared_ptr<act::action_t>&, unit::unit_t& unit,
                                    int32_t extra_mode, unit::unit_t&, int32_t mode, bool flag,
                                    bool trailing) {
    if (!trailing) decisions_.push_back({unit.id(), extra_mode, mode, flag});
    return 0;
  };
  wait_turn();
  EXPECT_FALSE(mode_->hi) << "the queue is destroyed";
  ASSERT_EQ(decisions_.size(), 1u) << "only the flagged unit acts at once";
  EXPECT_EQ(decisions_[0].unit, urgent->id());
  EXPECT_EQ(decisions_[0].decision_mode, 1);
  EXPECT_TRUE(decisions_[0].flag);
}

// Reinforcements come when the turn number is divisible by the interval; a
// player with an extra action halves both first. The due check draws the cap
// from the dungeon record's engine.
TEST_F(TurnTest, ReinforcementIntervalHalvesUnderTheExtraAction) {
  record_t row(data::floor_layout{}, 0x25100001);
  row.set(data::floor_layout::reinforce_interval, 4);
  row.set(data::floor_layout::reinforce_min, 1);
  row.set(data::floor_layout::reinforce_max, 3);
  mode_->floor = std::make_unique<plovik::battle::floor_state_t>();
  mode_->floor->record = data::floor_record_t(reinterpret_cast<const uint8_t*>(row.bytes().data()));
  struct case_t {
    int32_t turn;
    bool extra;
    bool due;
  } cases[] = {
      {6, true, false},  // 3 against 2
      {8, true, true},   // 4 against 2
      {9, true, true},   // 4 against 2
      {9, false, false}, {8, false, true}, {6, false, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(std::to_string(c.turn) + (c.extra ? " extra" : ""));
    mode_->units.erase(player_->id());
    unit_recipe_t recipe = unit_recipe_t().at({2, 2}).sides(kPlayer, 0);
    if (c.extra) recipe.passive(kExtraAction);
    player_ = put_unit(recipe);
    ASSERT_EQ(logic::extra_state(*player_) != 0, c.extra);
    mode_->turn = c.turn;
    const uint32_t before = data::dungeon().get().chance_state();
    wait_turn();
    EXPECT_EQ(data::dungeon().get().chance_state() != before, c.due);
  }
}

// A pending counter-attack whose attacker has fallen is dropped: the slots
// are emptied and nothing is resolved.
TEST_F(TurnTest, CounterOfAFallenAttackerIsDropped) {
  const auto attacker = enemy({3, 2});
  attacker->hp_value = 0.0;
  attacker->dir = 2;
  EXPECT_FALSE(logic::choose_counter(*attacker, *player_));
  EXPECT_FALSE(logic::choose_counter(*player_, *attacker)) << "a fallen target takes no counter either";
  const std::string without = act::dump_orders(wait_turn());
  start_turn();
  const act::order_list_t orders = logic::run_turn(
      *player_,
      [&](act::order_list_t&, std::shared_ptr<act::action_t>&, logic::FLICK_WEAPON&) {
        mode_->turn_refs[0] = attacker;
        mode_->turn_refs[1] = player_;
        return false;
      },
      false, false);
  EXPECT_TRUE(mode_->turn_refs[0].expired());
  EXPECT_TRUE(mode_->turn_refs[1].expired());
  EXPECT_EQ(attacker->dir, 2);
  EXPECT_EQ(act::dump_orders(orders), without) << "nothing resolved";
}

// Whether the acting list takes a unit.
TEST_F(TurnTest, MayActFollowsFlagsLogsAndActed) {
  const auto e = enemy({6, 2});
  const auto v = valet({4, 2});
  logic::turn_context_t context;
  context.system = mode_.get();
  context.player = player_.get();
  EXPECT_TRUE(logic::may_act(context, *e));
  EXPECT_TRUE(logic::may_act(context, *v));

  logic::ai_t* log = logic::npc_log(*e);
  ASSERT_TRUE(log);
  log->used_skill = 1;
  EXPECT_TRUE(logic::may_act(context, *e)) << "a use bars only a catch-up turn";
  context.catch_up = true;
  EXPECT_FALSE(logic::may_act(context, *e));
  log->used_skill = 0;
  log->skip_turn = 1;
  context.catch_up = false;
  EXPECT_FALSE(logic::may_act(context, *e)) << "a skipping enemy";
  log->skip_turn = 0;
  context.acted.insert(e->id());
  EXPECT_FALSE(logic::may_act(context, *e));
}

// The rankings are no strict weak orders; the insertion sort keeps pairs it
// cannot order as they came and never reads past the list.
TEST_F(TurnTest, ValetRankingNeedsNoStrictWeakOrder) {
  std::vector<std::weak_ptr<unit::unit_t>> list;
  std::vector<uint32_t> ids;
  for (int i = 0; i < 20; ++i) {
    // Every third lacks the valet bit (incomparable with everything), the
    // others carry descending turn-order numbers; two stand on one cell.
    const uint8_t ally = i % 3 == 0 ? 0x04 : kValet;
    const auto u = put_unit(unit_recipe_t().at({1 + i % 8, 1 + (i / 8) % 3}).sides(ally, 0));
    mode_->valet_order_by_unit[u->id()] = static_cast<uint32_t>(100 - i);
    list.push_back(u);
    ids.push_back(u->id());
  }
  logic::ranking_t ranking{mode_.get(), player_.get(), {}, {}};
  logic::insertion_rank(list,
                        [&](const auto& a, const auto& b) { return logic::valet_before(ranking, a, b); });
  ASSERT_EQ(list.size(), ids.size());
  std::vector<uint32_t> ranked;
  for (const auto& ref : list) ranked.push_back(ref.lock()->id());
  std::vector<uint32_t> sorted_ids = ranked;
  std::sort(sorted_ids.begin(), sorted_ids.end());
  EXPECT_EQ(sorted_ids, ids) << "a permutation of the input";
  // The incomparable units keep their relative input order.
  std::vector<uint32_t> fixed_in, fixed_out;
  for (int i = 0; i < 20; i += 3) fixed_in.push_back(ids[static_cast<size_t>(i)]);
  for (const uint32_t id : ranked)
    if (std::find(fixed_in.begin(), fixed_in.end(), id) != fixed_in.end()) fixed_out.push_back(id);
  EXPECT_EQ(fixed_out, fixed_in);
}

TEST_F(TurnTest, ValetRankingOrdersSharedCellsThenTurnOrder) {
  const auto late = valet({5, 1});
  const auto early = valet({6, 1});
  const auto stacked = valet({2, 2});  // on the player's cell
  const auto leader = put_unit(unit_recipe_t().at({7, 1}).sides(kPlayer | kValet, 0));
  mode_->valet_order_by_unit[late->id()] = 9;
  mode_->valet_order_by_unit[early->id()] = 3;
  mode_->valet_order_by_unit[stacked->id()] = 20;
  std::vector<std::weak_ptr<unit::unit_t>> list = {late, early, stacked, leader};
  logic::ranking_t ranking{mode_.get(), player_.get(), {}, {}};
  logic::insertion_rank(list,
                        [&](const auto& a, const auto& b) { return logic::valet_before(ranking, a, b); });
  std::vector<uint32_t> ranked;
  for (const auto& ref : list) ranked.push_back(ref.lock()->id());
  EXPECT_EQ(ranked, (std::vector<uint32_t>{stacked->id(), leader->id(), early->id(), late->id()}));
}

TEST_F(TurnTest, EnemyRankingPutsHostileAndNearerFirst) {
  const auto far = enemy({7, 3});
  const auto near = enemy({4, 2});
  const auto shy = put_unit(unit_recipe_t().at({3, 2}).sides(0, 0x02));
  std::vector<std::weak_ptr<unit::unit_t>> list = {shy, far, near};
  logic::ranking_t ranking{mode_.get(), player_.get(), {}, {}};
  // Both with foe flags, only `far` and `near` hostile (bit 0): the hostile come first.
  EXPECT_TRUE(logic::enemy_before(ranking, far, shy));
  EXPECT_FALSE(logic::enemy_before(ranking, shy, far));
  std::weak_ptr<unit::unit_t> gone;
  EXPECT_TRUE(logic::enemy_before(ranking, far, gone)) << "a dead reference comes last";
  EXPECT_FALSE(logic::enemy_before(ranking, gone, far));
  logic::insertion_rank(list,
                        [&](const auto& a, const auto& b) { return logic::enemy_before(ranking, a, b); });
  EXPECT_EQ(list[2].lock(), shy);
}

// The use runs twice for a record with byte +78 bit 7, or with byte +80 bit 7
// when the player has ability 64.
TEST_F(TurnTest, UseRunsTwiceByTheRecordsFlags) {
  struct case_t {
    uint8_t first;
    uint8_t second;
    bool ability;
    bool twice;
  } cases[] = {{0x80, 0, false, true},
               {0, 0x80, true, true},
               {0, 0x80, false, false},
               {0x7f, 0x7f, true, false},
               {0, 0, true, false}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second) + " " + std::to_string(c.ability));
    const logic::use_t use(skill(skill_row_t(0x21000100).flag(78, c.first).flag(80, c.second)), {}, 0);
    player_->shared = {};
    if (c.ability) data::add_passives(player_->shared, kTwiceAbility, 1);
    EXPECT_EQ(logic::uses_twice(*player_, use), c.twice);
  }
}

// A short scripted turn: the player turns, a valet uses something, an enemy
// waits; the turn-end order closes the list.
TEST_F(TurnTest, ShortTurnOrderDump) {
  const auto v = valet({4, 2});
  const auto e = enemy({6, 2});
  scripts_[v->id()] = {1};
  const act::order_list_t orders = logic::turn_face(*player_, 6, false);
  // The enemy's turn-end order names it and the last actor, the valet.
  EXPECT_EQ(act::dump_orders(orders), "still_t unit=" + id(player_) + " dir=6\nstill_t unit=" + id(v) +
                                          " dir=0\non_enemy_t @=[" + id(e) + "," + id(v) +
                                          "]\nturnend_t flag=1 reset_sign=1\n");
}

}  // namespace
}  // namespace turn_test

namespace entry_test {
namespace {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;
namespace act = plovik::battle::act;

// A player alone on a small floor, the turn's table entries registered and
// no decisions.
class TurnEntryTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    saved_attack_ = logic::attack_hooks();
    saved_decide_ = logic::npc_decide_hook();
    logic::npc_decide_hook() = {};
    set_tables({});
    ASSERT_TRUE(build_floor({"########", "#111111#", "#111111#", "########"}));
    player_ = put_unit(unit_recipe_t().at({2, 1}).sides(0x01, 0));
    logic::register_turn(plovik::battle::rules_table());
  }
  void TearDown() override {
    logic::attack_hooks() = saved_attack_;
    logic::npc_decide_hook() = saved_decide_;
    BattleTest::TearDown();
  }
  std::shared_ptr<test_unit_t> player_;
  logic::attack_hooks_t saved_attack_;
  logic::npc_decide_fn saved_decide_;
};

// The entries the scene calls: a still order answers false; the use
// callback resolves through the table's run_use and answers its success; a
// unit that must act at once is queued by id, the queue made on first use.
TEST_F(TurnEntryTest, EntriesTheSceneCalls) {
  plovik::battle::rules_table_t& rules = plovik::battle::rules_table();
  act::order_list_t out;
  EXPECT_FALSE(rules.still_order(out, *player_, 3));
  EXPECT_EQ(act::dump_orders(out), "still_t unit=" + std::to_string(player_->id()) + " dir=3\n");

  int32_t answer = 0;
  int32_t calls = 0;
  rules.run_use = [&](act::order_list_t&, unit::unit_t& user, logic::use_t&,
                      std::shared_ptr<logic::walk_record_t>&) {
    EXPECT_EQ(&user, player_.get());
    ++calls;
    return answer;
  };
  logic::use_command_t command;
  command.user = player_.get();
  EXPECT_FALSE(rules.use_once(out, command, 0));
  answer = 1;
  EXPECT_TRUE(rules.use_once(out, command, 0));
  EXPECT_EQ(calls, 2);

  const auto other = put_unit(unit_recipe_t().at({4, 1}).sides(0, 1));
  ASSERT_FALSE(mode_->hi);
  logic::attack_hooks().act_at_once(*other);
  logic::attack_hooks().act_at_once(*player_);
  ASSERT_TRUE(mode_->hi);
  EXPECT_EQ(*mode_->hi,
            (std::deque<int32_t>{static_cast<int32_t>(other->id()), static_cast<int32_t>(player_->id())}));
}

// A walk moves the player one cell with its step order first and the
// turn-end order last; a code above 8 walks nothing but still ends a turn.
TEST_F(TurnEntryTest, WalkStepsThePlayerAndEndsTheTurn) {
  mode_->valets_act = mode_->enemies_act = true;
  const uint32_t steps = mode_->step_no;
  act::order_list_t orders = logic::turn_walk(*player_, 2, false);
  EXPECT_EQ(player_->area().x0, 3);
  EXPECT_EQ(player_->area().y0, 1);
  ASSERT_GE(orders.size(), 2u);
  EXPECT_EQ(act::dump_order(*orders.front()).rfind("move_t", 0), 0u) << act::dump_orders(orders);
  EXPECT_EQ(act::dump_order(*orders.back()), "turnend_t flag=1 reset_sign=1");
  EXPECT_EQ(mode_->step_no, steps + 1);

  orders = logic::turn_walk(*player_, 9, false);
  EXPECT_EQ(player_->area().x0, 3);
  EXPECT_EQ(act::dump_orders(orders), "turnend_t flag=1 reset_sign=1\n");
}

}  // namespace
}  // namespace entry_test
