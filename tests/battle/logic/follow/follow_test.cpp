// Units that follow the player: the follow check by distance and turn, the
// found and lost outcomes with their token orders, and the rules' unit
// operations.
#include "battle/logic/follow/follow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/ai/decision_log_services.h"
#include "battle/logic/helpers/leave_handling.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/discard_orders.h"
#include "battle/logic/orders/order_dump.h"
#include "battle/logic/reach/reach.h"
#include "battle/logic/replace/replacement.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/lower.h"
#include "battle/unit/player_unit.h"
#include "support/battle_fixture.h"

namespace follow_test {
namespace {

using namespace battle_fixture;
namespace battle = plovik::battle;
namespace logic = plovik::battle::logic;
namespace act = plovik::battle::act;

// Room 1 is x 1 to 10, y 1 to 3.
const std::vector<std::string_view> kFloor = {
    "############",  //
    "#1111111111#",  //
    "#1111111111#",  //
    "#1111111111#",  //
    "############",
};

constexpr uint8_t kPlayer = 0x01;
constexpr int32_t kExtraActionId = 0x24000027;
constexpr int32_t kStateValueId = 0x24000028;

// The tests call the follow operations directly on small hand-placed units and compare the orders
// as dumped text. State passes between the calls in two places: the unit's decision log, which
// holds follow_turn and follow_found, and the unit's rules_ref, which owns the token that hides
// its figure. The last test reaches the same operations through the rules table.
class FollowTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    // Only the first passive needs a condition row, because one test looks up that record and adds
    // it to a finished unit. The other is given through the unit recipe.
    set_tables({passive_row(kExtraActionId, 27), passive_row(kStateValueId, 28)},
               {condition_row(kExtraActionId)});
    ASSERT_TRUE(build_floor(kFloor));
    logic::register_decision_log_services(battle::rules_table());
    // Hooks and links are shared by the whole test program, and some tests put lambdas there that
    // refer to their own locals. Restoring them in TearDown keeps a later test from calling into a
    // finished one.
    saved_hooks_ = logic::turn_hooks();
    saved_links_ = logic::replace_links();
  }
  void TearDown() override {
    logic::turn_hooks() = saved_hooks_;
    logic::replace_links() = saved_links_;
    BattleTest::TearDown();
  }

  std::shared_ptr<test_unit_t> follower(point_t at) {
    auto made = put_unit(unit_recipe_t().at(at).sides(0x02, 0));
    made->follows = true;
    return made;
  }
  std::shared_ptr<test_unit_t> player(point_t at) {
    return put_unit(unit_recipe_t().at(at).sides(kPlayer, 0));
  }
  // Tests of the player's own log need a player_unit_t, since they read and write pc_log, which
  // the plain test unit is not used for.
  std::shared_ptr<battle::unit::player_unit_t> real_player(point_t at) {
    const battle::unit::unit_init_t init = battle::unit::unit_init_t::from_args(
        mode_.get(), mode_->object_counter.get(), plovik::data::find_unit_record(race_of_size(1)), 0, 0, 0,
        battle::unit::type_word::kPlayer, {1u, 2u, 3u, 4u});
    auto made = std::make_shared<battle::unit::player_unit_t>(init);
    made->move_to(at.x, at.y);
    mode_->units[made->id()] = made;
    mode_->player_ref.reset();
    return made;
  }
  // The type word makes the unit ordinary or a boss, which decides its turn when the floor is
  // cleared.
  std::shared_ptr<battle::unit::enemy_unit_t> enemy(point_t at, uint32_t type) {
    battle::unit::unit_init_t init = battle::unit::unit_init_t::from_args(
        mode_.get(), mode_->object_counter.get(), plovik::data::find_unit_record(race_of_size(1)), 0, 0, 0,
        type, {1u, 2u, 3u, 4u});
    init.made_new = true;
    init.start_level = 1;
    auto made = std::make_shared<battle::unit::enemy_unit_t>(init);
    made->move_to(at.x, at.y);
    mode_->units[made->id()] = made;
    return made;
  }
  static logic::ai_t& log(test_unit_t& unit) {
    // This call is made for its effect: a unit has no log until one is asked for, and the next
    // line dereferences it.
    battle::unit::decision_log_of(unit);
    return *unit.ai_log;
  }
  static std::string id(const battle::unit::unit_t& unit) { return std::to_string(unit.id()); }

  logic::turn_hooks_t saved_hooks_;
  logic::replace_links_t saved_links_;
};

TEST_F(FollowTest, CheckByDistanceTurnAndPlacement) {
  struct case_t {
    const char* name;
    int32_t distance;  // from the player, in cells along the row
    int32_t turn;
    bool first_turn;  // the floor's first turn has not started
    bool just_placed;
    uint32_t follow_turn;
    bool force;
    int32_t expected;
    uint32_t follow_turn_after;
  };
  // The results are 1 for found, 2 for lost and 0 for nothing. Four cells are within reach and
  // five are not. Out of reach on turn 6, a last sighting on turn 5 is one turn old and still
  // tolerated, while turn 4 is two turns old and means lost. Only a found result writes the
  // current turn into follow_turn. Before the first turn starts, a forced check on a unit not just
  // placed reports lost even at four cells.
  const case_t cases[] = {
      {"four cells: found", 4, 6, false, false, 2, false, 1, 6},
      {"five cells, seen last turn: nothing yet", 5, 6, false, false, 5, false, 0, 5},
      {"five cells, seen two turns ago: lost", 5, 6, false, false, 4, false, 2, 4},
      {"five cells, forced: lost at once", 5, 6, false, false, 5, true, 2, 5},
      {"just placed on turn 1: found", 4, 1, true, true, 0, false, 1, 1},
      {"turn 1 before the start, not just placed: not looked at", 4, 1, true, false, 0, false, 0, 0},
      {"turn 1 before the start, forced: lost", 4, 1, true, false, 0, true, 2, 0},
      {"turn 1 once started: found", 3, 1, false, false, 0, false, 1, 1},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs exactly one player and one follower, or a unit left from an earlier row could
    // be measured instead.
    mode_->units.clear();
    player({1, 2});
    const auto unit = follower({1 + c.distance, 2});
    mode_->turn = c.turn;
    mode_->first_turn = c.first_turn;
    unit->just_placed = c.just_placed ? 1 : 0;
    log(*unit).follow_turn = c.follow_turn;
    EXPECT_EQ(logic::check_follow(*unit, c.force), c.expected);
    EXPECT_EQ(log(*unit).follow_turn, c.follow_turn_after);
    EXPECT_EQ(unit->just_placed, 0) << "the check that looks clears the placement mark";
  }
}

TEST_F(FollowTest, OnlyFollowersAreChecked) {
  player({1, 2});
  const auto unit = follower({2, 2});
  unit->follows = false;
  // A unit that does not follow gives nothing even when the check is forced and the player stands
  // on the next cell.
  EXPECT_EQ(logic::check_follow(*unit, true), logic::kFollowNothing);
  mode_->units.clear();
  const auto alone = follower({2, 2});
  mode_->turn = 5;
  EXPECT_EQ(logic::check_follow(*alone, false), logic::kFollowLost) << "no player: out of reach";
}

TEST_F(FollowTest, FoundGivesOneTokenAndHidesTheUnit) {
  const auto hero = player({1, 2});
  const auto unit = follower({3, 2});
  act::order_list_t out;
  // Without a second unit the order is aimed at the follower itself and marked sync.
  logic::on_follow_found(*unit, out, nullptr);
  EXPECT_EQ(log(*unit).follow_found, 1);
  ASSERT_TRUE(unit->rules_ref);
  EXPECT_EQ(act::dump_orders(out),
            "hide_t @=" + id(*unit) + " sync unit=" + id(*unit) + " at_once=1 key=1\n");
  const auto* hide = dynamic_cast<const act::hide_t*>(out.front().get());
  ASSERT_NE(hide, nullptr);
  // The order refers to the token weakly, hence the lock. The unit's rules_ref is what keeps the
  // token alive.
  EXPECT_EQ(hide->object.lock(), unit->rules_ref) << "the order carries the token";
  // Mind the sense of follow_lost: it answers true while the unit holds a token and false once the
  // token has been discarded.
  EXPECT_TRUE(logic::follow_lost(*unit));

  out.clear();
  logic::on_follow_found(*unit, out, hero.get());
  EXPECT_TRUE(out.empty()) << "a unit holding a token gets no second one";

  // With a second unit the order aims at it, unless the unit's own figure still plays.
  for (const bool busy : {false, true}) {
    SCOPED_TRACE(busy);
    // Each round needs a new follower, because one that already holds a token would produce no
    // order to look at.
    const auto other = follower({5, 2});
    logic::replace_links().figure_busy = [busy](battle::unit::unit_t&) { return busy; };
    out.clear();
    logic::on_follow_found(*other, out, hero.get());
    const std::string aim = busy ? "@=" + id(*other) + " sync" : "@=" + id(*hero);
    EXPECT_EQ(act::dump_orders(out), "hide_t " + aim + " unit=" + id(*other) + " at_once=1 key=1\n");
  }
}

TEST_F(FollowTest, LostDiscardsOrShowsTheToken) {
  const auto hero = player({1, 2});
  const auto unit = follower({8, 2});
  act::order_list_t out;

  logic::on_follow_lost(*unit, out, false, nullptr);
  EXPECT_TRUE(out.empty()) << "no token: nothing to discard";
  // The mark is set by hand here without a token, to show that clearing it does not depend on
  // having something to discard.
  log(*unit).follow_found = 1;
  logic::on_follow_lost(*unit, out, false, nullptr);
  EXPECT_EQ(log(*unit).follow_found, 0) << "cleared in every case";

  logic::on_follow_found(*unit, out, nullptr);
  out.clear();
  // A weak reference watches the token without prolonging its life.
  const std::weak_ptr<void> token = unit->rules_ref;
  // Without showing, a single discard order aimed at the second unit takes the token over, and the
  // unit's own reference is emptied.
  logic::on_follow_lost(*unit, out, false, hero.get());
  EXPECT_EQ(act::dump_orders(out), "discard_t @=" + id(*hero) + " objects=1\n");
  EXPECT_FALSE(unit->rules_ref);
  EXPECT_FALSE(logic::follow_lost(*unit));
  // Clearing the list destroys the discard order and with it the token. If the unit or anything
  // else still held a reference, the next check would fail.
  out.clear();
  EXPECT_TRUE(token.expired()) << "the discard held the last reference";

  logic::on_follow_found(*unit, out, nullptr);
  out.clear();
  // Showing gives three orders whose sequence matters: the figure is shown, one token is discarded
  // after a delay of 0.1, and another is discarded last. The show order needs a token of its own.
  logic::on_follow_lost(*unit, out, true, nullptr);
  const std::string u = id(*unit);
  EXPECT_EQ(act::dump_orders(out), "show_t @=" + u + " sync unit=" + u + " at_once=1 key=1\n" +
                                       "waited_discard_t @=" + u + " sync objects=1 delay=0.1\n" +
                                       "discard_t @=" + u + " sync objects=1\n");
  const auto* show = dynamic_cast<const act::show_t*>(out[0].get());
  const auto* fresh = dynamic_cast<const act::discard_t*>(out[2].get());
  // A dynamic_cast to the wrong order type gives null, so both pointers are checked before they
  // are used.
  ASSERT_TRUE(show && fresh);
  // The show order holds the fresh token only weakly, so the last discard has to own it until the
  // figure is shown.
  EXPECT_EQ(show->object.lock(), fresh->objects.front()) << "the fresh token is the one discarded last";
}

TEST_F(FollowTest, ActFormsPushTimedSuborders) {
  const auto unit = follower({3, 2});
  act::action_t action(act::user_t(*unit, false, false), nullptr, false, {}, {});
  logic::on_follow_found(*unit, action);
  logic::on_follow_lost(*unit, action, false);
  // This second call pushes a hide only because the loss before it took the token away.
  logic::on_follow_found(*unit, action);
  logic::on_follow_lost(*unit, action, true);
  // Four calls make six suborders: a hide, a plain discard, a second hide, and then a show with
  // two discards for the loss that shows the figure.
  EXPECT_EQ(act::dump_suborders(action.orders),
            "  hides_so<7> entries=1 at_once=1 next_at_once=0 key=1\n"
            "  discard_object_t<3> held=1\n"
            "  hides_so<7> entries=1 at_once=1 next_at_once=0 key=1\n"
            "  shows_so<3> entries=1 at_once=1 next_at_once=0 key=1\n"
            "  discard_object_t<6> held=1\n"
            "  discard_object_t<6> held=1\n");
  EXPECT_FALSE(unit->rules_ref);
  EXPECT_EQ(log(*unit).follow_found, 0);
}

TEST_F(FollowTest, TokenOfAUnitForARestore) {
  const auto unit = follower({3, 2});
  EXPECT_FALSE(logic::follow_token_of(*unit)) << "not found: no token";
  // The mark alone, with no token yet, is enough for follow_token_of to make one and store it in
  // the unit. Later calls return that same object, so a figure cannot end up hidden by two tokens.
  log(*unit).follow_found = 1;
  const std::shared_ptr<void> token = logic::follow_token_of(*unit);
  ASSERT_TRUE(token);
  EXPECT_EQ(token, unit->rules_ref);
  EXPECT_EQ(logic::follow_token_of(*unit), token) << "made once";
}

TEST_F(FollowTest, PendingActionFlagNeedsPassive27) {
  const auto hero = real_player({1, 2});
  battle::unit::decision_log_of(*hero);
  hero->pc_log->extra_action = 1;
  // Reading the flag also resets it when the passive is absent, so a value left behind cannot come
  // to life if the passive is gained later.
  EXPECT_EQ(logic::pc_flag(*hero), 0);
  EXPECT_EQ(hero->pc_log->extra_action, 0) << "left at 0";

  hero->add_passive(plovik::data::find_condition_record(kExtraActionId), 1.0);
  // The passive is asked for by its kind, 27, and not by the row id it was added with.
  ASSERT_TRUE(hero->has_passive(27));
  hero->pc_log->extra_action = 1;
  EXPECT_EQ(logic::pc_flag(*hero), 1);
  logic::clear_pc_flag(*hero);
  EXPECT_EQ(hero->pc_log->extra_action, 0);
}

TEST_F(FollowTest, StateValueNeedsPassive28) {
  const auto plain = put_unit(unit_recipe_t().at({2, 2}));
  log(*plain).ai_flag = 5;
  // This follows the rule of the pending action flag: without passive 28 the read gives 0 and
  // wipes the stored 5, while the holder below gets its 5 back.
  EXPECT_EQ(logic::ai_flag(*plain), 0);
  EXPECT_EQ(plain->ai_log->ai_flag, 0);
  const auto holder = put_unit(unit_recipe_t().at({3, 2}).passive(kStateValueId));
  log(*holder).ai_flag = 5;
  EXPECT_EQ(logic::ai_flag(*holder), 5);
}

TEST_F(FollowTest, ExitAndTrailListsFrontFirst) {
  const auto unit = follower({3, 2});
  log(*unit).exits = {12, 7, 30};
  log(*unit).trail = {4, 5};
  EXPECT_EQ(logic::exit_list(*unit), (std::vector<int32_t>{12, 7, 30}));
  EXPECT_EQ(logic::trail_list(*unit), (std::vector<int32_t>{4, 5}));
  // This unit must not go through the log helper, which would create the log whose absence is
  // being tested.
  const auto fresh = put_unit(unit_recipe_t().at({4, 2}));
  EXPECT_TRUE(logic::trail_list(*fresh).empty()) << "no log yet: none";
}

TEST_F(FollowTest, RandomSourcesOfOneRangeDrawAlike) {
  const auto unit = follower({3, 2});
  const logic::random_source_t zero(0);
  EXPECT_EQ(zero.state.state(), 0u);
  logic::random_source_t a(0x22000010);
  // For this range the unit makes no difference: both sources start from the fixed screen seed, so
  // their draws match one by one.
  logic::random_source_t b(0x22000010, *unit);
  EXPECT_EQ(a.area_range, 0x22000010);
  EXPECT_EQ(a.state.state(), logic::kScreenSeed);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.state.next(), b.state.next());

  // The random-cell ranges seed from the unit's own log engine, made from its
  // seeds and moved on four draws; each source takes a fresh value.
  EXPECT_FALSE(log(*unit).random);
  const logic::random_source_t first(logic::kRangeRandomCell, *unit);
  ASSERT_TRUE(unit->ai_log->random);
  // The expected state is rebuilt on a copy of the unit's seeds, so the unit itself is not
  // advanced.
  plovik::Xorshift::xorshift_t<64> engine = unit->seeds;
  engine.discard(4);
  // The two draws are kept as 64-bit values, so shifting the first by 32 loses nothing.
  const uint64_t high = engine.next();
  const uint64_t low = engine.next();
  // The first draw fills the upper half, the second the lower, and one is added: draws of 1 and 2
  // would give 0x100000002 and then 0x100000003.
  EXPECT_EQ(first.state.state(), (high << 32 | low) + 1);
  // The second source draws on from the same log engine instead of starting it anew, which is why
  // its state differs from the first.
  const logic::random_source_t second(logic::kRangeRandomUnitCell, *unit);
  EXPECT_NE(second.state.state(), first.state.state());
}

TEST_F(FollowTest, ClearEnemiesTakesObjectsThenOrdinaryThenBosses) {
  record_t swept = race_row(0x01000820, 1, 4);
  // The tables are set again to include the object's race, which has to be in place before its
  // record is looked up below.
  set_tables({}, {}, {}, {swept});
  ASSERT_TRUE(build_floor(kFloor));
  battle::unit::lower_base_init_t init;
  init.owner = mode_.get();
  init.id = battle::unit::next_object_id(*mode_->object_counter);
  init.race = plovik::data::find_unit_record(0x01000820);
  init.x = 9;
  init.z = 1;
  mode_->lowers.add(std::make_shared<battle::unit::lower_t>(init));

  // The boss is made first on purpose. In plain creation order it would also fall first, so
  // finding it last in the list shows that ordinary enemies are taken before bosses.
  const auto boss = enemy({2, 1}, battle::unit::type_word::kBoss);
  const auto first = enemy({3, 1}, battle::unit::type_word::kOrdinary);
  const auto friendly = put_unit(unit_recipe_t().at({4, 1}).sides(0x02, 0));
  const auto second = enemy({5, 1}, battle::unit::type_word::kOrdinary);
  std::vector<std::string> fallen;
  // The hook notes ids as text at the moment of each fall, since the enemies are gone from the
  // mode by the time the list is compared.
  logic::turn_hooks().follow_lost_shown = [&](battle::unit::unit_t& u, act::order_list_t&) {
    fallen.push_back(id(u));
  };

  const act::order_list_t out = logic::clear_enemies(*mode_);
  EXPECT_EQ(fallen, (std::vector<std::string>{id(*first), id(*second), id(*boss)}));
  EXPECT_TRUE(mode_->lowers.empty());
  // The unit on side 0x02 is the only one left, so clearing goes by side and does not simply empty
  // the floor.
  EXPECT_EQ(mode_->units.size(), 1u);
  EXPECT_TRUE(mode_->units.contains(friendly->id()));
  ASSERT_FALSE(out.empty());
  // The first order removes the object's actor, which puts the object ahead of all three enemies.
  EXPECT_EQ(act::dump_orders({out.front()}),
            "del_unit_actor_t @=" + std::to_string(init.id) + " sync unit=" + std::to_string(init.id) + "\n");
}

TEST_F(FollowTest, RegisteredEntriesReachTheseOperations) {
  battle::rules_table_t& rules = battle::rules_table();
  logic::register_follow(rules);
  const auto hero = real_player({1, 2});
  const auto unit = follower({3, 2});
  mode_->turn = 4;
  // On turn 4 the follower is two cells from the player, so the table's entry answers found, with
  // 0 passed for no force.
  EXPECT_EQ(rules.check_follow(*unit, 0), logic::kFollowFound);
  act::order_list_t out;
  rules.on_follow_found(*unit, out, *hero);
  EXPECT_TRUE(rules.follow_marked(*unit));
  EXPECT_EQ(rules.follow_token(*unit), unit->rules_ref) << "a restore hides the figure with the unit's token";
  out.clear();
  // The table's entry for a loss only discards the token, giving one order, whereas the turn hook
  // at the end also shows the figure.
  rules.on_follow_lost(*unit, out, *hero);
  EXPECT_EQ(act::dump_orders(out), "discard_t @=" + id(*hero) + " objects=1\n");
  EXPECT_FALSE(rules.follow_marked(*unit));

  battle::unit::decision_log_of(*hero);
  hero->pc_log->link = std::make_shared<int32_t>(3);
  EXPECT_EQ(rules.pc_figure_object(*hero), hero->pc_log->link);
  log(*unit).exits = {9};
  // The table hands the list out as an untyped pointer. The static cast checks nothing, so the
  // type named here has to match the vector that was stored.
  const auto exits = std::static_pointer_cast<std::vector<int32_t>>(rules.extra_list(*unit));
  ASSERT_TRUE(exits);
  EXPECT_EQ(*exits, std::vector<int32_t>{9});

  // The turn hooks show a lost follower again.
  logic::on_follow_found(*unit, out, nullptr);
  out.clear();
  logic::turn_hooks().follow_lost_shown(*unit, out);
  // The three orders are the show, the delayed discard and the final discard. They depend on the
  // found call above, which gave the unit a token again.
  EXPECT_EQ(out.size(), 3u);
}

}  // namespace
}  // namespace follow_test
