// The follow-ups the battle asks for outside the turn: the player's placement,
// the turn-one view, the reveal word of the player's kind-16 passives, and the
// turn's move hooks.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "sight_fixture.h"
#include "support/floor_art.h"

namespace sight_test {
namespace {

// The low numbers in this file's cells are x and y of the fixture's floor; this id has meaning
// only in the tests that add its row with passive_row, so a unit given it elsewhere would name a
// row that is not in the tables.
constexpr int32_t kRevealPassive = 0x24000410;  // kind 16, units and traps
// Two separate bits, 0x02 and 0x08, so a result that carries just one of them fails the masked
// comparison in the reveal tests.
constexpr uint32_t kRevealBits = 0x0A;
constexpr int32_t kBlindPassive = 0x24000420;  // kind 29: unlimited, the blind sight

TEST_F(SightTest, PlacementRunsThePlayersFollowUpWithTheScopeFlag) {
  logic::register_sight(battle::rules_table());
  put_player({5, 2});
  const auto far_off = put_enemy({9, 2});
  act::order_list_t orders;
  battle::rules_table().placement_orders(orders, *player_);
  const auto scopes = all_of<act::scope_t>(orders);
  ASSERT_EQ(scopes.size(), 1u);
  EXPECT_FALSE(scopes[0]->sync) << "placed with the scope flag: the plain scope order";
  const auto hides = all_of<act::hides_t>(orders);
  ASSERT_EQ(hides.size(), 1u);
  EXPECT_EQ(hides[0]->entries[0].first, far_off->id());
  EXPECT_EQ(pc().trail, (std::deque<int32_t>{cell({5, 2})})) << "no previous cell on the trail";

  // A second list keeps the player's orders out of the check: far_off is an enemy, and its
  // placement has to leave the list empty.
  act::order_list_t none;
  battle::rules_table().placement_orders(none, *far_off);
  EXPECT_TRUE(none.empty()) << "only the player's placement follows up";
}

TEST_F(SightTest, TurnOneViewReadsThePlayersOwnSight) {
  logic::register_sight(battle::rules_table());
  const auto player = put_game_player({3, 2});
  const auto near = put_enemy({1, 1});
  act::order_list_t orders;
  // The caller hands no vision of its own.
  battle::rules_table().turn_one_orders(orders, *player, cell({3, 2}), {0, 0});
  EXPECT_TRUE(all_of<act::scope_t>(orders).empty()) << "seen by room, not as blind";
  const auto markers = all_of<act::marker_t>(orders);
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]->units.count(near->id()), 1u);
}

TEST_F(SightTest, RevealWordTakesThePlayersKindSixteenBits) {
  set_tables({passive_row(kRevealPassive, 16, kRevealBits)});
  ASSERT_TRUE(build_floor(kFloor));
  plovik::data::invalidate_passives();
  player_ = put_unit(unit_recipe_t{}.at({5, 2}).sides(1, 0).passive(kRevealPassive));

  act::order_list_t orders;
  EXPECT_TRUE(logic::update_sensing(*player_, orders));
  // The word is masked because it merges several sources; the test asks that both bits are
  // present, not that nothing else is.
  EXPECT_EQ(mode_->general->combined() & kRevealBits, kRevealBits);
  const auto updates = all_of<act::upd_marker_t>(orders);
  ASSERT_EQ(updates.size(), 1u);
  // The order carries the whole merged word, not just the bits this passive added.
  EXPECT_EQ(static_cast<uint32_t>(updates[0]->mask), mode_->general->combined());

  orders.clear();
  // The result reports a change, not the presence of the bits: true on the first call, false once
  // the word already holds 0x0A.
  EXPECT_FALSE(logic::update_sensing(*player_, orders)) << "the same bits again";
  EXPECT_TRUE(orders.empty());
}

TEST_F(SightTest, RevealWordChangeHiddenByAnotherSourceSendsNothing) {
  set_tables({passive_row(kRevealPassive, 16, kRevealBits)});
  ASSERT_TRUE(build_floor(kFloor));
  plovik::data::invalidate_passives();
  mode_->general->word(4) = kRevealBits;  // the console already reveals them
  // Writing through word(4) updates one source, so the merged word is refreshed here, before the
  // passive's bits are weighed against it. 0x0A joined with 0x0A stays 0x0A, hence no change to
  // send.
  mode_->recompute_reveal();
  player_ = put_unit(unit_recipe_t{}.at({5, 2}).sides(1, 0).passive(kRevealPassive));
  act::order_list_t orders;
  EXPECT_FALSE(logic::update_sensing(*player_, orders));
  EXPECT_TRUE(orders.empty());
}

TEST_F(SightTest, TurnHooksRunTheMoveFollowUps) {
  logic::register_sight(battle::rules_table());
  const auto player = put_game_player({5, 2});
  const auto enemy = put_enemy({8, 2});
  act::order_list_t orders;

  // The unit moves first and the hook follows: the hook is given the cell that was left, because
  // the unit itself now reports the new one.
  enemy->move_to(9, 2);
  logic::turn_hooks().npc_moved(orders, *enemy, cell({8, 2}));
  EXPECT_EQ(ai(*enemy).exits, (std::deque<int32_t>{cell({8, 2})}));

  player_->move_to(4, 2);
  // The new cell comes before the old one; swapping them would put (5, 2) at the front of the
  // trail.
  logic::turn_hooks().player_moved(orders, *player, cell({4, 2}), cell({5, 2}));
  EXPECT_EQ(pc().trail.front(), cell({4, 2}));
  EXPECT_EQ(all_of<act::hides_t>(orders).size(), 1u) << "the enemy in room 2 is out of the radius";

  // Standing still while the enemy comes back into view: the view alone.
  orders.clear();
  enemy->move_to(6, 2);
  // An old cell of -1 stands for no move. The enemy at (6, 2) is now two cells from the player,
  // and the two trail entries of the real step must remain as they were.
  logic::turn_hooks().player_moved(orders, *player, cell({4, 2}), -1);
  EXPECT_EQ(pc().trail.front(), cell({4, 2}));
  EXPECT_EQ(pc().trail.size(), 2u) << "the trail is the move's only";
  EXPECT_EQ(all_of<act::discard_t>(orders).size(), 1u) << "its sight token is released";
}

TEST_F(SightTest, BlindPlayerMarksOnlyItsOwnCell) {
  set_tables({passive_row(kBlindPassive, 29)}, {condition_row(kBlindPassive)});
  ASSERT_TRUE(build_floor(kFloor));
  const auto player = put_game_player({4, 2});
  player->add_passive(data::find_condition_record(kBlindPassive), 1.0);
  plovik::data::invalidate_passives();
  ASSERT_TRUE(player->has_passive(29));
  const logic::sight_t sight = logic::sight_of(*player);
  EXPECT_EQ(sight.radius, 0);
  EXPECT_EQ(sight.blind, 1);

  player->move_to(3, 2);
  act::order_list_t orders;
  logic::after_player_move(orders, *player, cell({3, 2}), cell({4, 2}), false, false);
  // The seen words are indexed by cell number, the same value cell() gives; the checks ask for
  // zero or not zero and leave the exact bits open.
  const std::vector<int32_t> seen = floor_art::seen_words(*floor().implementation()->map);
  EXPECT_NE(seen[size_t(cell({3, 2}))], 0);
  EXPECT_EQ(seen[size_t(cell({2, 2}))], 0) << "no cells around and no room while blind";
  EXPECT_EQ(all_of<act::scope_t>(orders).size(), 1u) << "a room seen by radius";
}

}  // namespace
}  // namespace sight_test
