// The player's sight pass: room and radius modes with the scope token, the
// hides and discards of units leaving and entering the view, the marker-blind
// switch, the exclamation cue's sets and the act-action flush.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "battle/logic/orders/act_action.h"
#include "battle/unit/ltrap.h"
#include "sight_fixture.h"

namespace sight_test {
namespace {

// Checks the pass that decides what the player sees and which orders tell the screen. In a room
// the pass works by room, in a corridor or when blind by radius, and the radius mode keeps a scope
// token in the player's log. Units that fall out of view get a token and a hide entry; when they
// come back, a discard order takes the token over. Logs, units and the mode keep this state
// between passes, so the order of the look and walk calls in a test matters.
TEST_F(SightTest, CorridorMakesOneScopeTokenAndARoomDiscardsIt) {
  put_player({3, 2});
  look(true);
  ASSERT_EQ(pc().link, nullptr) << "a room needs no scope";

  const act::order_list_t entering = walk({4, 2});
  const auto scopes = all_of<act::scope_t>(entering);
  ASSERT_EQ(scopes.size(), 1u);
  ASSERT_NE(pc().link, nullptr);
  EXPECT_EQ(*pc().link, 2) << "made for the sight's radius";
  EXPECT_EQ(scopes[0]->key, 2);
  EXPECT_EQ(scopes[0]->object.lock(), pc().link);
  EXPECT_TRUE(scopes[0]->sync) << "without the scope flag the scope order syncs";
  // Held weakly so that the test itself does not keep the token alive; otherwise the expiry at the
  // end could not be seen.
  const std::weak_ptr<int32_t> token = pc().link;

  const act::order_list_t walking_on = walk({5, 2});
  EXPECT_TRUE(all_of<act::scope_t>(walking_on).empty()) << "walking on keeps the token";
  EXPECT_EQ(pc().link, token.lock());

  walk({4, 2});
  // Entering the room moves the token from the player's log into the discard order, which is then
  // its last owner.
  const act::order_list_t back = walk({3, 2});
  EXPECT_TRUE(all_of<act::scope_t>(back).empty());
  EXPECT_EQ(pc().link, nullptr);
  const auto discards = all_of<act::discard_t>(back);
  ASSERT_EQ(discards.size(), 1u);
  ASSERT_EQ(discards[0]->objects.size(), 1u);
  EXPECT_TRUE(discards[0]->keep_last) << "discards always chain";
  EXPECT_FALSE(token.expired()) << "the discard holds the token until the screen lets it go";
  discards[0]->objects.clear();
  EXPECT_TRUE(token.expired()) << "nothing else holds it";
}

// The enemy is 4 cells off and so outside the radius of 2, which gives the hide order something to
// carry. With the scope flag the scope order does not sync, while the hide order takes effect at
// once and has its chain mark set.
TEST_F(SightTest, ScopeFlagMakesThePlainScopeOrderAndChainsTheFlush) {
  put_player({5, 2});
  const auto enemy = put_enemy({9, 2});
  const act::order_list_t orders = look(true);
  const auto scopes = all_of<act::scope_t>(orders);
  ASSERT_EQ(scopes.size(), 1u);
  EXPECT_FALSE(scopes[0]->sync);
  EXPECT_FALSE(scopes[0]->keep_last);
  EXPECT_EQ(scopes[0]->flag, 1);
  const auto hides = all_of<act::hides_t>(orders);
  ASSERT_EQ(hides.size(), 1u);
  EXPECT_TRUE(hides[0]->keep_last);
  EXPECT_EQ(hides[0]->at_once, 1);
  EXPECT_EQ(hides[0]->target, player_->id());
  ASSERT_EQ(hides[0]->entries.size(), 1u);
  EXPECT_EQ(hides[0]->entries[0].first, enemy->id());
}

// A step inside a room changes nothing in view, so without a flag the units are not visited at
// all: no marker order is made even for those present. The force flag makes the pass walk through
// them.
TEST_F(SightTest, InsideRoomsWithoutFlagsOnlyTheFlushRuns) {
  put_player({2, 2});
  const auto far_off = put_enemy({9, 1});
  const act::order_list_t orders = walk({3, 2});
  EXPECT_EQ(far_off->sight_token, nullptr) << "no unit was visited";
  EXPECT_TRUE(all_of<act::marker_t>(orders).empty()) << "nothing new to send";
  EXPECT_TRUE(all_of<act::hides_t>(orders).empty());

  // Forced, the room walk sees every unit and marks those in the room.
  const auto near = put_enemy({1, 1});
  const act::order_list_t forced = look(false, true);
  EXPECT_EQ(far_off->sight_token, nullptr) << "in a room everything is in view";
  const auto markers = all_of<act::marker_t>(forced);
  ASSERT_EQ(markers.size(), 1u);
  // The set holds the enemy in the player's room; neither the one in the other room nor the player
  // is in it.
  EXPECT_EQ(markers[0]->units, (std::set<act::unit_id>{near->id()}));
}

// Blindness turns the room mode off, so even a neighbour in the same room is hidden at a radius of
// 0. The log remembers the last switch sent, 1 for blind and 2 for seeing, and an order follows
// only when this changes.
TEST_F(SightTest, BlindPlayerInARoomSeesByRadiusWithTheMarkersBlind) {
  put_player({2, 2});
  const auto enemy = put_enemy({2, 3});
  act::order_list_t blind;
  // The test unit is never blind by its own record, so the blind sight is handed in: radius 0 with
  // the blind mark 1.
  logic::refresh_sight(blind, *player_, logic::cell_of(*player_), logic::sight_t{0, 1}, false, false);
  ASSERT_EQ(all_of<act::scope_t>(blind).size(), 1u) << "radius mode inside the room";
  EXPECT_EQ(*pc().link, 0);
  EXPECT_NE(enemy->sight_token, nullptr) << "one cell off is out of a radius of 0";
  auto switches = all_of<act::marker_blind_t>(blind);
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0]->flag, 1);
  EXPECT_EQ(pc().blind, 1);

  act::order_list_t still_blind;
  logic::refresh_sight(still_blind, *player_, logic::cell_of(*player_), logic::sight_t{0, 1}, false, false);
  EXPECT_TRUE(all_of<act::marker_blind_t>(still_blind).empty()) << "the switch is sent on change only";

  // Blindness ends through the condition report, which forces the pass.
  const act::order_list_t seeing = look(false, true);
  switches = all_of<act::marker_blind_t>(seeing);
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0]->flag, 0) << "value 2 switches the blind markers off";
  EXPECT_EQ(pc().blind, 2);
  EXPECT_EQ(pc().link, nullptr) << "the token of radius 0 went";
  EXPECT_EQ(enemy->sight_token, nullptr) << "the room is in view again";
}

// A token stands for one radius and its number is not altered. Going from 2 to 3 therefore makes a
// new token with its own scope order and discards the old one in the same pass.
TEST_F(SightTest, OtherRadiusReplacesTheScopeToken) {
  put_player({5, 2});
  look();
  const std::weak_ptr<int32_t> first = pc().link;
  act::order_list_t orders;
  logic::refresh_sight(orders, *player_, logic::cell_of(*player_), logic::sight_t{3, 0}, false, false);
  ASSERT_EQ(all_of<act::scope_t>(orders).size(), 1u);
  EXPECT_EQ(*pc().link, 3);
  ASSERT_EQ(all_of<act::discard_t>(orders).size(), 1u);
  EXPECT_EQ(all_of<act::discard_t>(orders)[0]->objects.size(), 1u) << "the old token is released";
}

// With a radius of 2 around (5,2), the enemy at (7,2) is in view and at (8,2) it is not. The
// unit's token records that it is hidden already: while it exists no second hide is sent, and on
// the return it goes into the discard.
TEST_F(SightTest, EnemyLeavingTheRadiusIsHiddenOnceAndShownWhenBack) {
  put_player({5, 2});
  const auto enemy = put_enemy({7, 2});
  look();
  ASSERT_EQ(enemy->sight_token, nullptr);

  enemy->move_to(8, 2);
  const act::order_list_t out = look();
  const auto hides = all_of<act::hides_t>(out);
  ASSERT_EQ(hides.size(), 1u);
  ASSERT_EQ(hides[0]->entries.size(), 1u);
  EXPECT_EQ(hides[0]->entries[0].first, enemy->id());
  EXPECT_EQ(hides[0]->entries[0].second.lock(), enemy->sight_token);
  EXPECT_TRUE(all_of<act::discard_t>(out).empty());

  const act::order_list_t still_out = look();
  EXPECT_TRUE(all_of<act::hides_t>(still_out).empty()) << "staying out adds nothing";
  EXPECT_TRUE(all_of<act::discard_t>(still_out).empty());

  // A copy is kept because the unit gives its token up during the next pass, and the discard has
  // to be compared with it.
  const std::shared_ptr<plovik::driver::node_t> token = enemy->sight_token;
  enemy->move_to(7, 2);
  const act::order_list_t back = look();
  EXPECT_TRUE(all_of<act::hides_t>(back).empty());
  const auto discards = all_of<act::discard_t>(back);
  ASSERT_EQ(discards.size(), 1u);
  ASSERT_EQ(discards[0]->objects.size(), 1u);
  EXPECT_EQ(discards[0]->objects[0], token);
  EXPECT_EQ(enemy->sight_token, nullptr);
}

// Unlike hides and discards, markers are not sent on change only: the second pass sees the same
// enemy in the same place and sends the same set again.
TEST_F(SightTest, MarkersAreSentAgainOnEveryPassThatVisits) {
  put_player({5, 2});
  const auto enemy = put_enemy({6, 2});
  for (int pass = 0; pass < 2; ++pass) {
    const act::order_list_t orders = look();
    const auto markers = all_of<act::marker_t>(orders);
    ASSERT_EQ(markers.size(), 1u) << "pass " << pass;
    EXPECT_EQ(markers[0]->units, (std::set<act::unit_id>{enemy->id()}));
  }
}

// The exclamation cue's sets while the option is on, for watched and other units.
TEST_F(SightTest, ExclamationSetsFollowWatchedEnemies) {
  struct case_t {
    const char* name;
    int32_t option;
    uint8_t foe;
    bool kept_apart;  // the record's byte 70 bit 1
    bool watched;
  };
  record_t apart = race_row(0x01000700, 1);
  apart.set(data::unit_layout::flags, uint8_t{0x02}, 2);
  set_tables({}, {}, {}, {apart});
  // The first case meets all three conditions: option on, hostile, not kept apart. Each of the
  // others breaks exactly one of them, so a wrong result points to that condition.
  const case_t cases[] = {
      {"hostile", 1, 1, false, true},
      {"option off", 0, 1, false, false},
      {"not hostile", 1, 0, false, false},
      {"kept apart", 1, 1, true, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one mode, so units, both sets and the cue of the case before have to go
    // first; a cue left over would fail the null check of the unwatched cases.
    mode_->units.clear();
    mode_->unseen_foes.clear();
    mode_->spotted_foes.clear();
    mode_->spot_cue.reset();
    exclamation_value_ = c.option;
    put_player({5, 2});
    const auto unit =
        put_unit(unit_recipe_t{}.race(c.kept_apart ? 0x01000700 : 0).at({9, 2}).sides(0, c.foe));

    // At (9,2) the unit is 4 cells off and out of view, which enters a watched one in the unseen
    // set. The later move to (6,2) brings it back, and it passes from the unseen set to the
    // spotted one.
    look();
    EXPECT_EQ(mode_->unseen_foes.count(unit->id()), c.watched ? 1u : 0u);
    EXPECT_TRUE(mode_->spotted_foes.empty());

    unit->move_to(6, 2);
    const act::order_list_t back = look();
    const auto discards = all_of<act::discard_t>(back);
    EXPECT_TRUE(mode_->unseen_foes.empty());
    EXPECT_EQ(mode_->spotted_foes.count(unit->id()), c.watched ? 1u : 0u);
    ASSERT_EQ(discards.size(), 1u);
    // The sight token is discarded in all cases; being watched adds the cue as the last object,
    // which the mode goes on holding as well.
    if (c.watched) {
      ASSERT_NE(mode_->spot_cue, nullptr);
      EXPECT_EQ(discards[0]->objects.size(), 2u) << "the sight token and a copy of the cue";
      EXPECT_EQ(discards[0]->objects.back(), mode_->spot_cue);
    } else {
      EXPECT_EQ(mode_->spot_cue, nullptr);
      EXPECT_EQ(discards[0]->objects.size(), 1u);
    }
  }
}

// Spotting depends on the unseen set and not on the unit having been hidden. The enemy is hidden
// at (9,2) and comes back at (6,2), but since its entry is gone by then no cue is made.
TEST_F(SightTest, SeenAgainWithoutBeingMissedIsNoSpotting) {
  exclamation_value_ = 1;
  put_player({5, 2});
  const auto enemy = put_enemy({9, 2});
  look();
  mode_->unseen_foes.clear();  // the scene showed the marks and emptied the sets
  enemy->move_to(6, 2);
  look();
  EXPECT_TRUE(mode_->spotted_foes.empty());
  EXPECT_EQ(mode_->spot_cue, nullptr);
}

// The noted ids are marked in addition to the units in the room, once: the pass that uses the set
// also drops it. The id here belongs to an enemy in the corridor, which the room pass would
// otherwise leave unmarked.
TEST_F(SightTest, RoomPassMarksNotedTrapsAndConsumesTheSet) {
  put_player({2, 2});
  const auto outside = put_enemy({7, 2});
  pc().noted_traps =
      std::make_unique<std::set<int32_t>>(std::set<int32_t>{static_cast<int32_t>(outside->id())});
  const act::order_list_t first = look(false, true);
  const auto markers = all_of<act::marker_t>(first);
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]->units.count(outside->id()), 1u) << "noted at the warp, marked outside the room";
  EXPECT_EQ(pc().noted_traps, nullptr);
  const act::order_list_t second = look(false, true);
  for (const act::marker_t* again : all_of<act::marker_t>(second))
    EXPECT_EQ(again->units.count(outside->id()), 0u) << "the next pass has no noted traps";
}

// The form that takes an action makes the same decisions as the one with an order list and shares
// the same log, but pushes suborders. The enemy 4 cells off is hidden and the one next to the
// player marked.
TEST_F(SightTest, ActFormPushesTheSameStepsAsSuborders) {
  put_player({5, 2});
  const auto enemy = put_enemy({9, 2});
  const auto near = put_enemy({6, 2});
  auto action = std::make_shared<act::action_t>(act::user_t(*player_, false, false), nullptr, false,
                                                skill(skill_row_t(1)), data::skill_record_t{});
  logic::refresh_sight(*action, *player_, logic::cell_of(*player_), logic::sight_t{2, 1}, false, false);

  const auto scopes = all_of<act::scope_so>(*action);
  ASSERT_EQ(scopes.size(), 1u);
  EXPECT_EQ(scopes[0]->object.lock(), pc().link);
  const auto hides = all_of<act::hides_so<5>>(*action);
  ASSERT_EQ(hides.size(), 1u);
  ASSERT_EQ(hides[0]->entries.size(), 1u);
  EXPECT_EQ(hides[0]->entries[0].first, enemy->id());
  const auto switches = all_of<act::marker_blind_so>(*action);
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0]->flag, 1);
  const auto markers = all_of<act::marker_so>(*action);
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]->units, (std::set<act::unit_id>{near->id()}));
  EXPECT_EQ(markers[0]->flag, 0) << "a record the pass made has chain byte 0";

  enemy->move_to(7, 2);
  // Emptied so that the finders see the second pass alone. The scope token survives this, since
  // the player's log owns it and the suborder refers to it weakly.
  action->orders.clear();
  logic::refresh_sight(*action, *player_, logic::cell_of(*player_), logic::sight_t{2, 1}, false, false);
  const auto discards = all_of<act::discard_objects_t<4>>(*action);
  ASSERT_EQ(discards.size(), 1u);
  EXPECT_EQ(discards[0]->objects.size(), 1u);
  // The sight is still blind and the log knows it, so the switch is not repeated.
  EXPECT_TRUE(all_of<act::marker_blind_so>(*action).empty());
}

// Traps lie in the mode's lowers and not among its units, so the pass has to go through both. A
// trap 4 cells off gets a hide entry and a token of its own, just as a unit does.
TEST_F(SightTest, FloorObjectsAreHiddenLikeUnits) {
  put_player({5, 2});
  auto init = unit::lower_init_t::trap_from_args(mode_.get(), mode_->object_counter.get(),
                                                 data::find_unit_record(race_of_size(1)), {9, 2}, 0);
  const auto trap = std::make_shared<unit::ltrap_t>(init);
  mode_->lowers.add(trap);
  const act::order_list_t orders = look();
  const auto hides = all_of<act::hides_t>(orders);
  ASSERT_EQ(hides.size(), 1u);
  EXPECT_EQ(hides[0]->entries[0].first, trap->id());
  EXPECT_NE(trap->sight_token, nullptr);
}

}  // namespace
}  // namespace sight_test
