// What follows a unit's move: the trail and its reset, the exit the player
// left a room by, the exits the enemies of the left room learn, an npc's
// remembered exits and leader cell, the floor map's marks and the tension.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "battle/logic/orders/act_action.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/valet_unit.h"
#include "sight_fixture.h"
#include "support/floor_art.h"

namespace sight_test {
namespace {

// Checks the follow-up of a unit's step on the fixture's floor, with results read from the
// decision logs, the floor map and the orders. The unit has to be moved first; the follow-up then
// gets the cell it came from, which walk does for the player and the npc tests do by hand. Trail,
// exits, leader cell and tension live in the unit's log and carry over from one step to the next,
// so later checks in a test build on earlier ones.
constexpr int32_t kTensePassive = 0x24000400;  // kind 79
constexpr int32_t kAuraPassive = 0x24000401;   // kind 119, value 1.5
constexpr int32_t kAlarmTrap = 1013;

using cells_t = std::deque<int32_t>;

// The newest cell is at the front. A step from (5,2) to (6,2) puts both in front of the older
// (10,1). When the reset turn equals the player's turn count, the old trail is dropped and the
// cell just left is not added either.
TEST_F(SightTest, PlayerTrailRecordsBothCellsOrResetsOnItsTurn) {
  put_player({5, 2});
  pc().trail = {cell({10, 1})};
  walk({6, 2});
  EXPECT_EQ(pc().trail, (cells_t{cell({6, 2}), cell({5, 2}), cell({10, 1})}));
  EXPECT_EQ(pc().moved, 1);

  mode_->player_turns = 12;
  pc().trail_reset_turn = 12;
  walk({7, 2});
  EXPECT_EQ(pc().trail, (cells_t{cell({7, 2})})) << "emptied, then the new cell";
  EXPECT_EQ(pc().trail_reset_turn, -1);
  EXPECT_EQ(pc().trail_turn, 12);
}

// An npc's reset turn is compared with the battle's turn, here 3, while the player's count is 9. A
// reset turn of 9 thus leaves the trail growing, and one of 3 empties it. The two counters are
// given different values so that mixing them up would show.
TEST_F(SightTest, NpcTrailComparesTheFloorTurn) {
  put_player({1, 1});
  const auto enemy = put_enemy({5, 2});
  ai(*enemy).trail = {cell({4, 2})};
  mode_->turn = 3;
  mode_->player_turns = 9;
  ai(*enemy).trail_reset_turn = 9;
  enemy->move_to(6, 2);
  act::order_list_t orders;
  logic::after_npc_move(orders, *enemy, cell({5, 2}));
  EXPECT_EQ(ai(*enemy).trail, (cells_t{cell({6, 2}), cell({5, 2}), cell({4, 2})}))
      << "not the player's count";

  ai(*enemy).trail_reset_turn = 3;
  enemy->move_to(7, 2);
  logic::after_npc_move(orders, *enemy, cell({6, 2}));
  EXPECT_EQ(ai(*enemy).trail, (cells_t{cell({7, 2})}));
  EXPECT_EQ(ai(*enemy).trail_turn, 3);
}

// The door cell (4,2) belongs to the corridor, so the step onto it is the one that leaves the room
// and stores the exit.
TEST_F(SightTest, LastExitIsTheDoorCellLeftThrough) {
  put_player({3, 2});
  walk({4, 2});
  EXPECT_EQ(pc().last_exit, cell({4, 2}));
  walk({5, 2});
  EXPECT_EQ(pc().last_exit, cell({4, 2})) << "corridor to corridor keeps it";
}

// The two rooms touch at x 3 and 4 with no door cell between them. The step leaves a room but
// enters no corridor, so the exit keeps its starting value of -1.
TEST_F(SightTest, StepFromRoomToRoomStoresNoExit) {
  mode_->units.clear();
  ASSERT_TRUE(build_floor({"#######", "#11122#", "#11122#", "#######"}));
  put_player({3, 1});
  walk({4, 1});
  EXPECT_EQ(pc().last_exit, -1);
}

// Learning happens at the step that leaves the room, for foes standing in that room. Its doors are
// (4,2) and (2,4); the player takes (4,2), so (2,4) is what remains. New exits go in front of
// those already remembered.
TEST_F(SightTest, EnemiesOfTheLeftRoomLearnItsOtherExits) {
  const auto& doors = floor().room_doors(0);
  ASSERT_EQ(std::vector<int32_t>(doors.begin(), doors.end()),
            (std::vector<int32_t>{cell({4, 2}), cell({2, 4})}));
  put_player({3, 2});
  const auto inside = put_enemy({1, 1});
  const auto remembering = put_enemy({1, 3});
  ai(*remembering).exits = {cell({8, 2})};
  const auto elsewhere = put_enemy({9, 1});
  // It stands in the left room like the two foes, so its missing foe flags alone keep it from
  // learning.
  const auto valet_like = put_unit(unit_recipe_t{}.at({2, 1}).sides(2, 0));

  walk({4, 2});
  EXPECT_EQ(ai(*inside).exits, (cells_t{cell({2, 4})})) << "every exit but the one taken";
  EXPECT_EQ(ai(*remembering).exits, (cells_t{cell({2, 4}), cell({8, 2})}));
  EXPECT_TRUE(ai(*elsewhere).exits.empty());
  EXPECT_TRUE(ai(*valet_like).exits.empty()) << "only units with foe flags";

  walk({5, 2});
  EXPECT_EQ(ai(*inside).exits, (cells_t{cell({2, 4})})) << "no room was left";
}

// Just the step from outside into a room adds an exit, and what is added is the cell the npc came
// from, (8,2).
TEST_F(SightTest, NpcEnteringARoomRemembersTheDoorItCameBy) {
  put_player({1, 1});
  const auto enemy = put_enemy({8, 2});
  act::order_list_t orders;
  enemy->move_to(9, 2);
  logic::after_npc_move(orders, *enemy, cell({8, 2}));
  EXPECT_EQ(ai(*enemy).exits, (cells_t{cell({8, 2})}));

  enemy->move_to(10, 2);
  logic::after_npc_move(orders, *enemy, cell({9, 2}));
  EXPECT_EQ(ai(*enemy).exits, (cells_t{cell({8, 2})})) << "moving within the room";

  enemy->move_to(7, 2);
  // The previous cell is taken from the argument: the unit last stood on (10,2), yet this call
  // treats the step as one from the door cell (8,2) to (7,2).
  logic::after_npc_move(orders, *enemy, cell({8, 2}));
  EXPECT_EQ(ai(*enemy).exits, (cells_t{cell({8, 2})})) << "into the corridor";
}

// The leader's cell is refreshed at the valet's own step and only while the leader can be found
// alive. Otherwise the last known cell stays, so the valet still has a place to refer to.
TEST_F(SightTest, ValetKeepsItsLeaderCellWhenTheLeaderIsGone) {
  const auto player = put_player({5, 2});
  const unit::unit_init_t init = unit::unit_init_t::from_args(mode_.get(), mode_->object_counter.get(),
                                                              data::find_unit_record(race_of_size(1)), 0, 0,
                                                              0, unit::type_word::kValet, {1u, 2u, 3u, 4u});
  auto valet = std::make_shared<unit::valet_unit_t>(init);
  valet->move_to(6, 2);
  mode_->units[valet->id()] = valet;
  act::order_list_t orders;

  logic::after_npc_move(orders, *valet, cell({7, 2}));
  EXPECT_EQ(ai(*valet).leader_cell, static_cast<uint32_t>(cell({5, 2})));

  // The fallen leader is moved as well; without that, a refreshed cell and a kept one would both
  // be (5,2) and the check would prove nothing.
  player->move_to(4, 2);
  player->hp_value = 0.0;
  logic::after_npc_move(orders, *valet, cell({7, 2}));
  EXPECT_EQ(ai(*valet).leader_cell, static_cast<uint32_t>(cell({5, 2}))) << "a fallen leader";

  mode_->units.erase(player->id());
  mode_->player_ref.reset();
  logic::after_npc_move(orders, *valet, cell({7, 2}));
  EXPECT_EQ(ai(*valet).leader_cell, static_cast<uint32_t>(cell({5, 2}))) << "no leader at all";
}

// On a corridor cell the map gains that cell and its neighbours, on a room cell the whole room.
// From (4,2) the room's edge (3,1) is marked but (1,1) is not; one step later, on (3,2), (1,1) and
// (1,3) are marked too.
TEST_F(SightTest, FloorMapMarksTheRoomAndTheCellsAround) {
  put_player({5, 2});
  walk({4, 2});
  const std::vector<int32_t> corridor = floor_art::seen_words(*floor().implementation()->map);
  const auto seen = [&](const std::vector<int32_t>& words, point_t p) { return words[size_t(cell(p))] != 0; };
  EXPECT_TRUE(seen(corridor, {4, 2}));
  EXPECT_TRUE(seen(corridor, {3, 1})) << "the cells within 1";
  EXPECT_FALSE(seen(corridor, {1, 1})) << "the room is not entered yet";

  walk({3, 2});
  const std::vector<int32_t> room = floor_art::seen_words(*floor().implementation()->map);
  EXPECT_TRUE(seen(room, {1, 1}));
  EXPECT_TRUE(seen(room, {1, 3}));
  EXPECT_FALSE(seen(room, {9, 1}));
}

// The tension of a unit after its move: kind-79 holders feel the alarm trap.
class TensionTest : public SightTest {
 protected:
  // The tables are set after the base setup so that the passives and the trap's record are there
  // when the tests create units and lay the trap.
  void SetUp() override {
    SightTest::SetUp();
    set_tables({passive_row(kTensePassive, 79), passive_row(kAuraPassive, 119, 0, 1.5f)}, {}, {},
               {race_row(kAlarmTrap, 1, 4)});
  }
  void lay_alarm(point_t at) {
    auto init = unit::lower_init_t::trap_from_args(mode_.get(), mode_->object_counter.get(),
                                                   data::find_unit_record(kAlarmTrap), {at.x, at.y}, 0);
    mode_->lowers.add(std::make_shared<unit::ltrap_t>(init));
  }
};

// A holder goes to 1 on the trap and to -1 off it, with no change if it is there already. A unit
// without the passive falls to -1 from a positive value, as 2 does, and keeps 0 or less. The
// callback runs once per change and gets whether the new tension is positive.
TEST_F(TensionTest, TableOfTensionChanges) {
  struct case_t {
    const char* name;
    bool tense;
    bool on_trap;
    int32_t before;
    bool changed;
    int32_t after;
  };
  const case_t cases[] = {
      {"holder on the trap", true, true, 0, true, 1},
      {"holder on the trap again", true, true, 1, false, 1},
      {"holder off the trap", true, false, 0, true, -1},
      {"holder off the trap, already low", true, false, -1, false, -1},
      {"no holder, high", false, true, 2, true, -1},
      {"no holder, zero", false, false, 0, false, 0},
      {"no holder, low", false, false, -2, false, -2},
  };
  lay_alarm({7, 2});
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    unit_recipe_t recipe = unit_recipe_t{}.at(c.on_trap ? point_t{7, 2} : point_t{5, 2});
    if (c.tense) recipe.passive(kTensePassive);
    const auto u = put_unit(recipe);
    // A separate log is handed in, so each case starts from its own tension and not from the one
    // in the unit's log.
    logic::log_t log;
    log.tension = c.before;
    std::vector<bool> calls;
    EXPECT_EQ(logic::update_tension(*u, log, [&](bool on) { calls.push_back(on); }), c.changed);
    EXPECT_EQ(log.tension, c.after);
    EXPECT_EQ(calls, c.changed ? std::vector<bool>{c.after > 0} : std::vector<bool>{});
  }
}

TEST_F(TensionTest, MoveAppendsTheAuraOnce) {
  put_player({1, 1});
  lay_alarm({7, 2});
  const auto enemy = put_unit(unit_recipe_t{}.at({6, 2}).passive(kTensePassive).passive(kAuraPassive));
  // Starting low makes the step onto the trap a change from -1 to 1, which switches the aura on.
  ai(*enemy).tension = -1;
  act::order_list_t orders;
  enemy->move_to(7, 2);
  logic::after_npc_move(orders, *enemy, cell({6, 2}));
  const auto auras = all_of<act::change_aura_t>(orders);
  ASSERT_EQ(auras.size(), 1u);
  EXPECT_EQ(auras[0]->unit, enemy->id());
  EXPECT_EQ(auras[0]->aura.kind, 2);
  EXPECT_FLOAT_EQ(auras[0]->aura.strength, 1.5f);
  EXPECT_EQ(auras[0]->on, 1);

  orders.clear();
  logic::after_npc_move(orders, *enemy, cell({7, 2}));
  EXPECT_TRUE(all_of<act::change_aura_t>(orders).empty()) << "the same place changes nothing";

  // The overload for an action pushes a suborder in place of an order. Leaving the trap takes the
  // tension from 1 to -1, so the aura is switched off.
  auto action = std::make_shared<act::action_t>(act::user_t(*enemy, false, false), nullptr, false,
                                                skill(skill_row_t(1)), data::skill_record_t{});
  enemy->move_to(8, 2);
  logic::after_npc_move(*action, *enemy, cell({7, 2}));
  const auto pushed = all_of<act::change_aura_so>(*action);
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0]->on, 0);
}

// After register_sight the condition report reaches the tension update through its hook, which is
// given no log and has to find the unit's own.
TEST_F(TensionTest, ConditionReportHookUsesTheUnitsLog) {
  battle::rules_table_t& rules = battle::rules_table();
  logic::register_sight(rules);
  lay_alarm({7, 2});
  const auto enemy = put_unit(unit_recipe_t{}.at({7, 2}).passive(kTensePassive));
  int32_t calls = 0;
  // The sum tells both number and value of the calls: one call with true gives 1, a second would
  // give 2, and a call with false would add 100.
  logic::condition_report_hooks().update_tension(*enemy, [&](bool on) { calls += on ? 1 : 100; });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ai(*enemy).tension, 1);
}

}  // namespace
}  // namespace sight_test
