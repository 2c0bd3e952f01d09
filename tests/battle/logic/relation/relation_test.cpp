// The relation test by sides, the line-of-fire rule, the alive search, the
// reach radius and the meddling stack.
#include "battle/logic/relation/relation.h"

#include <gtest/gtest.h>

#include "battle/logic/reach/reach_fixture.h"
#include "battle/logic/relation/meddling.h"
#include "battle/unit/unit.h"

namespace relation_test {

using namespace reach_fixture;
using battle_fixture::skill_row_t;
using battle_fixture::unit_recipe_t;
using plovik::battle::area_t;

// Checks the rules that decide whom a unit may target: relation by sides, line of fire, the
// searches for a target within reach cells, nearness by distance or room, and the radius a skill
// list covers. Floors are drawn as text, with # for walls, digits for rooms and dots for
// corridors, and units are placed on them by column and row. Each check then asks one function and
// compares its answer with a table or a fixed value. The last test stands apart and needs no
// floor: it follows how entries enter and leave the meddling stack.
constexpr int32_t kWildRace = 0x01000711;  // unit record byte 70 bit 1
constexpr int32_t kWideRace = 0x01000712;  // unit record byte 72 bit 3

std::vector<battle_fixture::record_t> races() {
  battle_fixture::record_t wild = battle_fixture::race_row(kWildRace, 1);
  // The last argument is a byte offset within the flags field. Byte 70 is offset 2 and byte 72,
  // set below, is offset 4, so the field begins at byte 68.
  wild.set(data::unit_layout::flags, uint8_t{0x02}, 2);
  battle_fixture::record_t wide = battle_fixture::race_row(kWideRace, 1);
  wide.set(data::unit_layout::flags, uint8_t{0x08}, 4);
  return {wild, wide};
}

class RelationTest : public ReachTest {
 protected:
  void SetUp() override {
    ReachTest::SetUp();
    ranges({}, races());
  }
};

TEST_F(RelationTest, TypesBySides) {
  ASSERT_TRUE(build_floor({"#######", "#11111#", "#######"}));
  auto ally_user = put_unit(unit_recipe_t{}.at({1, 1}).sides(1, 0));
  auto foe_user = put_unit(unit_recipe_t{}.at({2, 1}).sides(0, 1));
  // Candidates: a valet, an enemy, a unit of neither side, a hostile-to-all enemy.
  auto valet = put_unit(unit_recipe_t{}.at({3, 1}).sides(2, 0));
  auto enemy = put_unit(unit_recipe_t{}.at({4, 1}).sides(0, 1));
  auto neutral = put_unit(unit_recipe_t{}.at({5, 1}).sides(0, 0));
  auto wild = put_unit(unit_recipe_t{}.race(kWildRace).at({5, 1}).sides(0, 1));
  // The order fixes the letters below: valet, enemy, neutral, wild. The neutral unit passes only
  // types 3 and 6, because it belongs to neither side and is not wild; the wild one passes 2, 3, 4
  // and 7.
  const std::shared_ptr<battle_fixture::test_unit_t> candidates[] = {valet, enemy, neutral, wild};
  // Per type: what holds for the four candidates toward the ally user, then the foe user.
  const char* const table[][2] = {
      {"FFFF", "FFFF"},  // 0
      {"TFFF", "FTFF"},  // 1 same side, not wild
      {"FTFT", "TFFT"},  // 2 opposed, or wild
      {"TTTT", "TTTT"},  // 3
      {"TFFT", "FTFT"},  // 4 same side, or wild
      {"FTFF", "TFFF"},  // 5 opposed, not wild
      {"TTTF", "TTTF"},  // 6 not wild
      {"FFFT", "FFFT"},  // 7 wild
      {"FTFF", "TFFF"},  // 8 opposed, not an object
      {"FFFF", "FFFF"},  // 9 none
  };
  for (int32_t type = 0; type < 10; ++type)
    for (int side = 0; side < 2; ++side) {
      auto& user = side == 0 ? *ally_user : *foe_user;
      std::string got;
      // The candidate is the first argument and the user the second. Collecting the four answers
      // in one string makes a failure show the whole row at once.
      for (const auto& c : candidates) got += logic::relation_holds(*c, user, type) ? 'T' : 'F';
      EXPECT_EQ(got, table[type][side]) << "type " << type << (side == 0 ? " ally user" : " foe user");
    }
}

TEST_F(RelationTest, LineOfFireBetweenRoomAndCorridor) {
  ASSERT_TRUE(build_floor({"##########",  //
                           "#11111####",  //
                           "#11111####",  //
                           "#11111...#",  //
                           "#11111##.#",  //
                           "#11111##.#",  //
                           "######...#",  //
                           "##########"}));
  auto user = put_unit(unit_recipe_t{}.at({1, 1}).sides(1, 0));
  struct case_t {
    const char* name;
    point_t from;
    point_t to;
    bool line;
    bool expected;
  };
  // A line is a row, a column or a diagonal. From (2, 3) to (8, 4) the offset is 6 by 1, so there
  // is none. The diagonal from (5, 2) to (8, 5) crosses (6, 3), which is corridor, and (7, 4),
  // which is wall. From (6, 3) to (4, 1) the cell between is (5, 2), in the room; from (7, 6) to
  // (5, 4) it is (6, 5), a wall.
  const case_t cases[] = {
      {"room to corridor along a row", {2, 3}, {7, 3}, true, true},
      {"room to corridor off every line", {2, 3}, {8, 4}, true, false},
      {"the same without the line flag", {2, 3}, {8, 4}, false, true},
      {"room to corridor on a clear diagonal", {4, 1}, {6, 3}, true, true},
      {"room to corridor on a diagonal through a wall", {5, 2}, {8, 5}, true, false},
      {"room to corridor, touching", {5, 4}, {6, 3}, true, true},
      {"same room, off every line", {1, 1}, {4, 5}, true, true},
      {"corridor to room, the cell between walkable", {6, 3}, {4, 1}, true, true},
      {"corridor to room, the cell between a wall", {7, 6}, {5, 4}, true, false},
      {"corridor to room off every line", {8, 4}, {5, 2}, true, false},
  };
  for (const case_t& c : cases) {
    user->move_to(c.from.x, c.from.y);
    // Right and bottom edges are exclusive, so adding 1 to each gives an area of exactly one cell.
    const area_t target{c.to.x, c.to.y, c.to.x + 1, c.to.y + 1};
    // The reach list holds just the target cell, so reach is always met and only the line rule can
    // turn the answer to false.
    EXPECT_EQ(logic::in_reach(*user, target, c.line, {c.to}), c.expected) << c.name;
  }
  user->move_to(2, 3);
  // The target covers (7, 3) while the reach list holds (7, 4). The line flag is off, so the reach
  // cells alone must refuse it.
  EXPECT_FALSE(logic::in_reach(*user, {7, 3, 8, 4}, false, {{7, 4}})) << "a target outside the reach cells";
}

TEST_F(RelationTest, AliveSearchSkipsTheFallen) {
  ASSERT_TRUE(build_floor({"#######", "#11111#", "#######"}));
  auto user = put_unit(unit_recipe_t{}.at({1, 1}).sides(1, 0));
  // HP of 0.5 is above zero and still counts as fallen for the alive search.
  auto fallen = put_unit(unit_recipe_t{}.at({2, 1}).sides(0, 1).hp(0.5));
  const point_list_t reach = {{2, 1}, {3, 1}};
  EXPECT_EQ(logic::first_hittable_alive(*user, 2, true, reach), nullptr);
  EXPECT_EQ(logic::first_hittable(*user, 2, true, reach), fallen) << "the plain search takes any HP";
  // Added only now, so that the searches above had the fallen unit as their sole candidate. The
  // next search must pass over (2, 1) and go on to (3, 1).
  auto standing = put_unit(unit_recipe_t{}.at({3, 1}).sides(0, 1));
  EXPECT_EQ(logic::first_hittable_alive(*user, 2, true, reach), standing);
  EXPECT_EQ(logic::first_hittable_alive(*user, 1, true, reach), nullptr) << "no ally in reach";
  // The standing enemy is two columns from the user, just past the limit of 1. The same search
  // without a limit finds it above.
  EXPECT_EQ(logic::first_hittable_alive(*user, 2, true, reach, 1), nullptr) << "beyond the distance limit";
  EXPECT_EQ(logic::first_hittable_at(*user, {3, 1}, reach), standing);
}

TEST_F(RelationTest, ProximityByDistanceAndRoom) {
  ASSERT_TRUE(build_floor({"##########", "#111#2222#", "##########"}));
  auto user = put_unit(unit_recipe_t{}.at({1, 1}).sides(1, 0));
  auto other = put_unit(unit_recipe_t{}.at({3, 1}).sides(0, 1));
  EXPECT_FALSE(logic::within_distance(1, *user, other->area()));
  EXPECT_TRUE(logic::within_distance(2, *user, other->area()));
  // The distance given is 0 and the units are 2 apart, so it is the shared room that makes this
  // true.
  EXPECT_TRUE(logic::near_unit_own_room(*user, *other, 0, false)) << "the same room";
  // Column 4 is a wall, so the unit now stands in the room drawn with 2s, five columns from the
  // user.
  other->move_to(6, 1);
  EXPECT_FALSE(logic::near_unit_own_room(*user, *other, 0, false));
  // The 1 asks for the room drawn with 2s, where the other unit now stands. The user's own room
  // has just given false for the same position.
  EXPECT_TRUE(logic::near_unit(*user, *other, 1, 0, false)) << "in the room asked for";
  // With the room ignored only the distance of 0 is left, and the units are five columns apart.
  EXPECT_FALSE(logic::near_unit(*user, *other, 1, 0, true)) << "the room ignored";
}

TEST_F(RelationTest, ReachRadiusOfASkillList) {
  constexpr int32_t kFar = 0x22000020;
  file("btRange", range_document({line_range(kFar, 0, 6)}));
  const skill_row_t anywhere = skill_row_t(0x10000001).reach(logic::kRangeRandomUnitCell);
  const skill_row_t far = skill_row_t(0x10000002).reach(kFar).flag(76, 0x04);
  const skill_row_t own = skill_row_t(0x10000003).reach(logic::kRangeOwnAttack);
  set_tables({}, {}, {anywhere, far, own}, races());
  logic::free_range_table();
  ASSERT_TRUE(build_floor({"#####", "#111#", "#####"}));
  auto player = put_unit(unit_recipe_t{}.at({1, 1}).sides(1, 0));
  auto wide = put_unit(unit_recipe_t{}.race(kWideRace).at({2, 1}).sides(1, 0));
  // An empty list gives 3, the base value that comes back below whenever no skill in the list
  // counts.
  EXPECT_EQ(logic::skill_reach_radius(*player, {}), 3);
  EXPECT_EQ(logic::skill_reach_radius(*player, {0x10000003}), 3) << "the own attack range is skipped";
  EXPECT_EQ(logic::skill_reach_radius(*player, {0x10000002}), 6);
  // The floor-wide skill comes second in the list and still raises the result from 6 to 10, so the
  // first skill found does not settle it.
  EXPECT_EQ(logic::skill_reach_radius(*player, {0x10000002, 0x10000001}), 10) << "a floor-wide skill decides";
  // The same list gives the player 6; this unit's race carries the flag at byte 72 and gets 2
  // more.
  EXPECT_EQ(logic::skill_reach_radius(*wide, {0x10000002}), 8) << "wide awareness";
  auto enemy = put_unit(unit_recipe_t{}.at({3, 1}).sides(0, 1));
  EXPECT_EQ(logic::skill_reach_radius(*enemy, {0x10000002}), 3)
      << "a skill without bit 5 does not count for foes";
}

TEST(MeddlingTest, StackKeepsItsLiveEntries) {
  // With nothing pushed there is still an entry to read, whose treatment is kNone, so the result
  // can be used without a null check here.
  EXPECT_EQ(logic::current_meddling()->treatment, logic::IS_MEDDLING_UNIT::kNone);
  // The test holds the entry through this pointer. The stack does not keep it alive by itself, as
  // the reset at the end shows.
  auto scope = logic::meddling_scope();
  EXPECT_EQ(scope->treatment, logic::IS_MEDDLING_UNIT::kScope);
  EXPECT_EQ(logic::meddling_scope(), scope) << "the live scope is handed out again";
  {
    // Its holder ends with the inner block, and that alone takes the entry off the stack; there is
    // no call to pop it.
    auto queued = logic::push_meddling({plovik::stratum::grid_no{5}, plovik::stratum::grid_no{6}});
    EXPECT_EQ(logic::current_meddling(), queued);
    EXPECT_EQ(logic::current_meddling()->cells.front(), 5);
  }
  EXPECT_EQ(logic::current_meddling(), scope) << "a released entry leaves the stack";
  // The pointers returned by the calls above were temporaries, gone with their statements, so this
  // releases the last holder and the stack is back to kNone.
  scope.reset();
  EXPECT_EQ(logic::current_meddling()->treatment, logic::IS_MEDDLING_UNIT::kNone);
}

}  // namespace relation_test
