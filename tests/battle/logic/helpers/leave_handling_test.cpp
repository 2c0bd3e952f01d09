// The leave handling and the falls at the turn end in the orders they leave
// (with the turn's hooks standing in as recorders), the scope order, the
// moved units' follow-up and the follow update over the followers list.
#include "battle/logic/helpers/leave_handling.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/helpers/follow_update.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/order_dump.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/follow.h"
#include "battle/unit/hug.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"
#include "support/battle_fixture.h"

namespace leave_handling_test {
namespace {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;
namespace act = plovik::battle::act;

// Runs the helpers directly on an eight-by-four floor and judges them by two traces: the notes the
// recording hooks add to calls_, and the text dump of the orders pushed. The hooks and the
// followers list are program-wide, so the fixture swaps them before a test and puts them back
// after it. Units built here are entered in the mode's unit map, and several tests take them out
// again to show what becomes of ended units. Tests that need a particular answer replace one more
// hook on top of the recorders.
constexpr int32_t kHeld = logic::kHeldPassiveId;

class LeaveTest : public BattleTest {
 protected:
  // The copies are taken before anything is changed, so TearDown can restore the state the program
  // had. The followers list is emptied as well, so that an entry left from elsewhere cannot reach
  // the follow update.
  void SetUp() override {
    BattleTest::SetUp();
    saved_hooks_ = logic::turn_hooks();
    saved_followers_ = unit::followers();
    unit::followers().clear();
    set_tables({passive_row(kHeld, 7)}, {condition_row(kHeld)});
    ASSERT_TRUE(build_floor({"########", "#111111#", "#111111#", "########"}));
    // Recorders: each hook notes the unit it was called for.
    auto& hooks = logic::turn_hooks();
    // The recorder captures the fixture itself, so it must be out of the program-wide hooks before
    // the fixture ends. It notes only how many ids were granted: a unit with the single held
    // passive gives "ids 1".
    hooks.leave_effects = [this](act::order_list_t&, unit::unit_t& u, const std::vector<int32_t>& granted) {
      calls_.push_back("effects " + std::to_string(u.id()) + " ids " + std::to_string(granted.size()));
    };
    hooks.follow_lost_shown = [this](unit::unit_t& u, act::order_list_t&) {
      calls_.push_back("lost " + std::to_string(u.id()));
    };
  }
  // Puts the hooks back first, since the ones set by a test point at this fixture or at locals of
  // the test body.
  void TearDown() override {
    logic::turn_hooks() = saved_hooks_;
    unit::followers() = saved_followers_;
    BattleTest::TearDown();
  }

  // Builds a real enemy_unit_t, which the fall tests need because defeat_enemy ignores other
  // units. The map entry is made by hand: without it the check that a defeated enemy is gone from
  // the map would prove nothing.
  std::shared_ptr<unit::enemy_unit_t> enemy(point_t at, uint32_t type = unit::type_word::kOrdinary) {
    unit::unit_init_t init = unit::unit_init_t::from_args(mode_.get(), mode_->object_counter.get(),
                                                          data::find_unit_record(race_of_size(1)), 0, 0, 0,
                                                          type, {1u, 2u, 3u, 4u});
    init.made_new = true;
    init.start_level = 1;
    auto made = std::make_shared<unit::enemy_unit_t>(init);
    made->move_to(at.x, at.y);
    mode_->units[made->id()] = made;
    return made;
  }
  std::shared_ptr<unit::valet_unit_t> valet(point_t at) {
    const unit::unit_init_t init = unit::unit_init_t::from_args(mode_.get(), mode_->object_counter.get(),
                                                                data::find_unit_record(race_of_size(1)), 0, 0,
                                                                0, unit::type_word::kValet, {1u, 2u, 3u, 4u});
    auto made = std::make_shared<unit::valet_unit_t>(init);
    made->move_to(at.x, at.y);
    mode_->units[made->id()] = made;
    return made;
  }
  // Both units share one hug_t, reached through hug from the holder and through hugged_by from the
  // held unit, so either can find its partner. shared_from_this requires that a shared_ptr already
  // owns both units.
  static void grapple(unit::unit_t& holder, unit::unit_t& held) {
    holder.hug = std::make_shared<unit::hug_t>();
    holder.hug->holder = std::static_pointer_cast<unit::unit_t>(holder.shared_from_this());
    holder.hug->held = std::static_pointer_cast<unit::unit_t>(held.shared_from_this());
    held.hugged_by = holder.hug;
  }
  std::shared_ptr<unit::player_unit_t> player_at(point_t at) { return put_player_unit(at); }
  std::string id(const unit::unit_t& u) { return std::to_string(u.id()); }

  // Hook notes in the order the calls came, so comparing the whole vector checks the order as well
  // as the calls.
  std::vector<std::string> calls_;
  logic::turn_hooks_t saved_hooks_;
  // Weak entries: saving the list does not keep its units alive.
  std::vector<std::weak_ptr<unit::unit_t>> saved_followers_;
};

TEST_F(LeaveTest, PartnerFirstThenTheUnitThenTheFollowMark) {
  const auto holder = put_unit(unit_recipe_t{}.at({1, 1}).condition(kHeld));
  const auto held = put_unit(unit_recipe_t{}.at({2, 1}).condition(kHeld));
  const auto free = put_unit(unit_recipe_t{}.at({3, 1}));
  grapple(*holder, *held);
  // Set by hand so that the later check shows leave_floor itself clearing the mark; the recording
  // hook only writes a note.
  held->follows = true;

  act::order_list_t out;
  logic::leave_floor(out, *held);
  // The held unit is the one leaving, yet its holder's effects come first, then its own, and the
  // loss is shown once, for the leaver only.
  EXPECT_EQ(calls_, (std::vector<std::string>{"effects " + id(*holder) + " ids 1",
                                              "effects " + id(*held) + " ids 1", "lost " + id(*held)}));
  EXPECT_FALSE(held->follows);

  // Without the held passive no effects run; the holder's partner is the held unit.
  calls_.clear();
  logic::leave_floor(out, *free);
  EXPECT_EQ(calls_, (std::vector<std::string>{"lost " + id(*free)}));
  calls_.clear();
  // The held unit no longer carries the passive, so when the holder leaves only the holder's own
  // effects are noted.
  held->own_passives_mut().clear();
  logic::leave_floor(out, *holder);
  EXPECT_EQ(calls_, (std::vector<std::string>{"effects " + id(*holder) + " ids 1", "lost " + id(*holder)}));
  EXPECT_TRUE(out.empty()) << "the leave handling's own orders are the hooks'";
}

TEST_F(LeaveTest, DefeatedEnemyLeavesTheMapWithItsFall) {
  const auto plain = put_unit(unit_recipe_t{}.at({1, 1}));
  bool defeated = false;
  act::order_list_t out;
  // A unit that is not an enemy_unit_t leaves both the flag and the order list as they were.
  logic::defeat_enemy(out, *plain, defeated);
  EXPECT_FALSE(defeated) << "no enemy: nothing";
  EXPECT_TRUE(out.empty());

  // The local pointer keeps the enemy alive after the map entry is erased, so the unit can still
  // be named in the checks.
  const auto foe = enemy({2, 1});
  const auto foe_id = foe->id();
  logic::defeat_enemy(out, *foe, defeated);
  EXPECT_TRUE(defeated);
  EXPECT_FALSE(mode_->units.contains(foe_id));
  EXPECT_EQ(calls_, (std::vector<std::string>{"lost " + std::to_string(foe_id)}));
  // A plain enemy is a removal that gives nothing: its hide order aims at it.
  const std::string race = std::to_string(race_of_size(1));
  const std::string foe_text = std::to_string(foe_id);
  EXPECT_EQ(act::dump_orders(out), "dead_anime_t unit=" + foe_text + " delay=0\n" +
                                       "dead_to_hide_t @=" + foe_text + " sync unit=" + foe_text +
                                       " race=" + race + " no_event=0 result=0 at_once=0\n");

  // A boss falls as an ordinary fall: the hide order has no target.
  act::order_list_t boss_out;
  const auto boss = enemy({3, 1}, unit::type_word::kBoss);
  const std::string boss_id = id(*boss);
  logic::defeat_enemy(boss_out, *boss, defeated);
  EXPECT_EQ(act::dump_orders(boss_out), "dead_anime_t unit=" + boss_id + " delay=0\n" +
                                            "dead_to_hide_t sync unit=" + boss_id + " race=" + race +
                                            " no_event=0 result=0 at_once=0\n");
}

TEST_F(LeaveTest, TurnEndFallOfAValet) {
  const auto v = valet({1, 1});
  int hp_calls = 0;
  bool falls = false;
  // Captures the locals by reference, so changing falls later changes the hook's next answer. Only
  // this hook is replaced; the recorders from SetUp stay in place.
  logic::turn_hooks().turn_end_hp = [&](act::order_list_t&, unit::unit_t&, const logic::hp_change_t&) {
    ++hp_calls;
    return falls;
  };
  act::order_list_t out;
  // The flag and the two amounts together decide whether a change is empty. {false, 5.0, 5.0} is
  // skipped, {false, 5.0, 3.0} reaches the hook because the amounts differ, and {true, 5.0, 5.0}
  // below reaches it through the flag alone.
  EXPECT_FALSE(logic::settle_turn_end_fall(out, *v, {false, 5.0, 5.0}));
  EXPECT_EQ(hp_calls, 0) << "an empty change is not applied";
  EXPECT_FALSE(logic::settle_turn_end_fall(out, *v, {false, 5.0, 3.0}));
  EXPECT_EQ(hp_calls, 1);
  EXPECT_TRUE(out.empty()) << "no fall: nothing more";

  falls = true;
  EXPECT_TRUE(logic::settle_turn_end_fall(out, *v, {true, 5.0, 5.0}));
  EXPECT_EQ(calls_, (std::vector<std::string>{"lost " + id(*v)}));
  // A valet's hide order aims at the valet and has no_event=1, while the enemy in the next test
  // gets one without a target and with no_event=0.
  EXPECT_EQ(act::dump_orders(out), "dead_to_hide_t @=" + id(*v) + " sync unit=" + id(*v) + " race=" +
                                       std::to_string(race_of_size(1)) + " no_event=1 result=0 at_once=0\n");
}

TEST_F(LeaveTest, TurnEndFallOfAnEnemyIsAccounted) {
  const auto foe = enemy({2, 1});
  // The hook reports a fall without touching the unit's HP, so the outcome rests on its return
  // value.
  logic::turn_hooks().turn_end_hp = [](act::order_list_t&, unit::unit_t&, const logic::hp_change_t&) {
    return true;
  };
  act::order_list_t out;
  EXPECT_TRUE(logic::settle_turn_end_fall(out, *foe, {false, 9.0, 0.0}));
  EXPECT_EQ(calls_, (std::vector<std::string>{"lost " + id(*foe)}));
  // An ordinary fall: the accounting's hide order without a target.
  EXPECT_EQ(act::dump_orders(out), "dead_to_hide_t sync unit=" + id(*foe) + " race=" +
                                       std::to_string(race_of_size(1)) + " no_event=0 result=0 at_once=0\n");
}

TEST_F(LeaveTest, ScopeOrderFlags) {
  act::order_list_t out;
  // The first flag decides whether the order is marked sync: true gives a plain order, false a
  // sync one. The key and the last flag pass through unchanged.
  logic::push_scope_order(out, true, 3, {}, false);
  logic::push_scope_order(out, false, 4, {}, true);
  EXPECT_EQ(act::dump_orders(out), "scope_t key=3 flag=0\nscope_t sync key=4 flag=1\n");
}

TEST_F(LeaveTest, MovedUnitsFollowUp) {
  const auto player = player_at({2, 2});
  const auto mover = put_unit(unit_recipe_t{}.at({3, 1}));
  std::vector<std::string> seen;
  logic::turn_hooks().npc_moved = [&](act::order_list_t&, unit::unit_t& u, int32_t previous) {
    seen.push_back("npc " + id(u) + " from " + std::to_string(previous));
  };
  logic::turn_hooks().player_moved = [&](act::order_list_t&, unit::player_unit_t& p, int32_t cell,
                                         int32_t previous) {
    seen.push_back("player " + id(p) + " at " + std::to_string(cell) + " from " + std::to_string(previous));
  };
  const int32_t width = 8;  // the floor's width
  // A cell number is x + width * y, so the player at (2, 2) stands on 2 + 8 * 2 = 18.
  const std::string player_now = std::to_string(2 + width * 2);

  logic::moved_units_t moved;
  // Each entry pairs a unit with the cell it came from: 9 is 1 + 8 * 1, the cell (1, 1).
  moved[mover->id()] = {mover, 9};
  {
    // After this block neither the local pointer nor the unit map holds the unit, and its entry in
    // moved must bring no hook call.
    auto ended = put_unit(unit_recipe_t{}.at({5, 1}));
    moved[ended->id()] = {ended, 11};
    mode_->units.erase(ended->id());
  }
  act::order_list_t out;
  logic::follow_up_moves(out, *mode_, moved);
  EXPECT_EQ(seen, (std::vector<std::string>{"npc " + id(*mover) + " from 9",
                                            "player " + id(*player) + " at " + player_now + " from -1"}))
      << "the player did not move: it is processed from its cell after the movers";

  seen.clear();
  // With an entry of its own the player is handled in id order and gets its recorded cell 3
  // instead of -1, and it is not processed a second time at the end.
  moved[player->id()] = {player, 3};
  logic::follow_up_moves(out, *mode_, moved);
  // Ids ascend: the player, made first, comes before the mover.
  EXPECT_EQ(seen, (std::vector<std::string>{"player " + id(*player) + " at " + player_now + " from 3",
                                            "npc " + id(*mover) + " from 9"}));
}

// ---- The follow update ----

TEST_F(LeaveTest, FollowUpdateErasesEndedFollowersAndLosesTokens) {
  // The answer steers the update: 2 makes the follower lose its token, 1 counts as found.
  int32_t answer = 2;
  std::vector<int32_t> checked;
  plovik::battle::rules_table().check_follow = [&](unit::unit_t& u, int32_t mode) {
    checked.push_back(mode);
    return u.id() == 0 ? 0 : answer;
  };
  const auto follower = put_unit(unit_recipe_t{}.at({1, 1}));
  const auto idle = put_unit(unit_recipe_t{}.at({2, 1}));
  follower->follows = true;
  // The reference and the found mark are given values first, so that the checks below can see the
  // loss clear them.
  follower->rules_ref = std::make_shared<int>(7);
  follower->ai_log = std::make_shared<logic::ai_t>();
  follower->ai_log->follow_found = 1;
  {
    // The followers list holds weak pointers, so this entry expires once the map entry is erased
    // and the block ends.
    auto ended = put_unit(unit_recipe_t{}.at({3, 1}));
    unit::followers().push_back(ended);
    mode_->units.erase(ended->id());
  }
  unit::followers().push_back(follower);
  // Its follows mark is not set, so it is never checked, but as a living unit it stays in the
  // list.
  unit::followers().push_back(idle);

  auto action = std::make_shared<act::action_t>(act::user_t(*follower, false, false), nullptr, false,
                                                skill(skill_row_t(1)), data::skill_record_t{});
  logic::update_followers(*action);
  EXPECT_EQ(checked, (std::vector<int32_t>{1})) << "only the follower that follows, forced";
  EXPECT_EQ(unit::followers().size(), 2u) << "the ended entry is erased";
  EXPECT_EQ(follower->rules_ref, nullptr);
  EXPECT_EQ(follower->ai_log->follow_found, 0);
  ASSERT_EQ(action->orders.size(), 1u);
  // rfind with position 0 is a starts-with test; the rest of the dumped line is left open.
  EXPECT_EQ(act::dump_suborder(*action->orders.front()).rfind("  discard_object_t<3>", 0), 0u);

  // Found: the act form's hook runs; the order-list form goes through the unit's follow step.
  answer = 1;
  int found = 0;
  logic::turn_hooks().follow_found_act = [&](unit::unit_t&, act::action_t&) { ++found; };
  logic::update_followers(*action);
  EXPECT_EQ(found, 1);
  act::order_list_t out;
  logic::update_followers(out);
  // One check for each of the three updates: the loss in the first did not stop the follower from
  // being checked again.
  EXPECT_EQ(checked.size(), 3u);
}

}  // namespace
}  // namespace leave_handling_test
