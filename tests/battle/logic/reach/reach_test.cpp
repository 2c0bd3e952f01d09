// The reach and targets of a use: projectiles, beams, the set-based ranges,
// the random cell, the screen's view and the reach filter's bits.
#include "battle/logic/reach/reach.h"

#include <gtest/gtest.h>

#include <set>

#include "battle/logic/reach/reach_fixture.h"
#include "battle/unit/unit.h"
#include "data/random.h"

namespace reach_test {

using namespace reach_fixture;
using battle_fixture::skill_row_t;
using battle_fixture::unit_recipe_t;
using plovik::battle::area_t;

constexpr int32_t kLine = 0x22000010;      // seven cells ahead
constexpr int32_t kBeamLine = 0x22000011;  // seven cells ahead, a beam
constexpr int32_t kAhead = 0x22000012;     // three cells ahead, walkable ones
constexpr int32_t kCross = 0x22000013;     // an area: the cell and its four sides
// This goes into byte 80 of each row that row() builds, so units put by enemy(), with sides (0,
// 1), count as targets, while the player with sides (1, 0) does not.
constexpr uint8_t kFoes = 0x20;            // byte 80: relation type 2

// A room of w x h cells (room 1) inside one wall.
std::vector<std::string> room_rows(int32_t w, int32_t h) {
  // The grid starts as solid wall, two cells wider and taller than the room, and the loops open
  // only x 1 to w and y 1 to h. Room coordinates therefore start at 1: room_rows(9, 9) is 11 x 11
  // characters with its floor from (1, 1) to (9, 9).
  std::vector<std::string> rows(static_cast<size_t>(h + 2), std::string(static_cast<size_t>(w + 2), '#'));
  for (int32_t y = 1; y <= h; ++y)
    for (int32_t x = 1; x <= w; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '1';
  return rows;
}
// The views point into the strings of `rows` and own nothing, so the vector has to outlive them.
std::vector<std::string_view> views(const std::vector<std::string>& rows) {
  return std::vector<std::string_view>(rows.begin(), rows.end());
}

// An area's right and bottom edges lie one past its last cell: cell(4, 1) is {4, 1, 5, 2}.
area_t cell(int32_t x, int32_t y) { return {x, y, x + 1, y + 1}; }

class TargetsTest : public ReachTest {
 protected:
  void SetUp() override {
    ReachTest::SetUp();
    // kLine needs both bits to act as a projectile, while kAhead leaves out the first-unit bit and
    // so offers each of its cells as a point for an area. The offsets of kCross include {0, 0};
    // without it an area would miss the unit on its own centre.
    ranges({line_range(kLine, logic::kRangeFirstUnit | logic::kRangeWalkable, 7),
            line_range(kBeamLine, logic::kRangeBeam, 7), line_range(kAhead, logic::kRangeWalkable, 3),
            plain_range(kCross, 0, {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}})});
  }
  std::shared_ptr<battle_fixture::test_unit_t> player(point_t at, int32_t facing, int32_t size = 1) {
    return put_unit(unit_recipe_t{}.size(size).at(at).facing(facing).sides(1, 0));
  }
  std::shared_ptr<battle_fixture::test_unit_t> enemy(point_t at, int32_t size = 1) {
    return put_unit(unit_recipe_t{}.size(size).at(at).sides(0, 1));
  }
  // An `area` of 0 means that the target is the one cell picked from the reach.
  data::skill_record_t row(int32_t reach, int32_t area) {
    return skill(skill_row_t(0x10000001).reach(reach).area(area).flag(80, kFoes));
  }
};

// Facing 0 runs towards smaller y. From (4, 8) the seven cells end exactly at (4, 1), the last one
// before the wall, so the range and the room both allow the full line.
TEST_F(TargetsTest, ProjectileWithoutUnitTargetsTheFarthestReachCell) {
  const auto rows = room_rows(9, 9);
  ASSERT_TRUE(build_floor(views(rows)));
  auto user = player({4, 8}, 0);
  const logic::reach_t reach = logic::targets_of_skill(row(kLine, 0), *user, 0);
  EXPECT_TRUE(reach.first_unit);
  EXPECT_FALSE(reach.fixed);
  // The cells come sorted by y, not by distance from the user: the farthest cell (4, 1) stands
  // first and the adjacent (4, 7) last. Code that wants the nearest cell can't simply take the
  // front.
  EXPECT_EQ(reach.cells, (point_list_t{{4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7}}));
  ASSERT_EQ(reach.rows.size(), 1u);
  EXPECT_EQ(reach.rows[0].area, cell(4, 1));
  EXPECT_TRUE(reach.rows[0].units.empty());
}

TEST_F(TargetsTest, ProjectileHitsTheNearerOfTwoUnits) {
  const auto rows = room_rows(9, 9);
  ASSERT_TRUE(build_floor(views(rows)));
  auto user = player({4, 8}, 0);
  // The far unit is put first, and its cell also comes first in the sorted reach. Only a real
  // comparison of distance, 3 cells against 6, can pick the unit at (4, 5).
  auto far = enemy({4, 2});
  auto near = enemy({4, 5});
  const logic::reach_t reach = logic::targets_of_skill(row(kLine, 0), *user, 0);
  ASSERT_EQ(reach.rows.size(), 1u);
  EXPECT_EQ(reach.rows[0].area, cell(4, 5));
  ASSERT_EQ(reach.rows[0].units.size(), 1u);
  EXPECT_EQ(reach.rows[0].units[0], near);
}

TEST_F(TargetsTest, BigUnitIsNarrowedToTheCellOnTheFacingLine) {
  const auto rows = room_rows(9, 9);
  ASSERT_TRUE(build_floor(views(rows)));
  // Facing north-east: the line from (4, 8) meets the 2 x 2 unit at (7, 5),
  // though its cell nearest to the user is (6, 5).
  auto user = player({4, 8}, 1);
  // The unit covers (6, 4), (7, 4), (6, 5) and (7, 5). The line runs (5, 7), (6, 6), (7, 5), (8,
  // 4), so (7, 5) is the single cell they share, and the target area has to be that cell and not
  // the unit's whole square.
  auto big = enemy({6, 4}, 2);
  const logic::reach_t reach = logic::targets_of_skill(row(kLine, 0), *user, 1);
  ASSERT_EQ(reach.rows.size(), 1u);
  EXPECT_EQ(reach.rows[0].area, cell(7, 5));
  ASSERT_EQ(reach.rows[0].units.size(), 1u);
  EXPECT_EQ(reach.rows[0].units[0], big);
}

TEST_F(TargetsTest, BeamStopsBeforeTheFirstWall) {
  ASSERT_TRUE(build_floor({"#########", "#1...#..#", "#########"}));
  auto user = player({1, 1}, 2);
  // At x 6 the unit is within the beam's seven cells, which run from x 2 to x 8, so nothing but
  // the wall at x 5 can keep it out.
  auto behind = enemy({6, 1});
  const logic::reach_t reach = logic::targets_of_skill(row(kBeamLine, 0), *user, 2);
  EXPECT_TRUE(reach.beam);
  // A beam's reach holds just its end cell, the last one before the wall, where a projectile's
  // lists the whole line.
  EXPECT_EQ(reach.cells, (point_list_t{{4, 1}}));
  ASSERT_EQ(reach.rows.size(), 1u);
  EXPECT_EQ(reach.rows[0].area, cell(4, 1));
  EXPECT_TRUE(reach.rows[0].units.empty()) << "the unit behind the wall is not hit";
}

TEST_F(TargetsTest, WholeFloorHoldsTheUserOnlyWithoutF5) {
  ASSERT_TRUE(build_floor({"######", "#1111#", "#1111#", "#1111#", "######"}));
  // The user is 2 x 2, so leaving it out must remove all four of its cells and not just its
  // top-left one: 12 floor cells become 8.
  auto user = player({1, 1}, 4, 2);
  point_list_t own = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
  for (const int32_t reach_id : {logic::kRangeWholeFloor, logic::kRangeFloorButUser}) {
    // The area is the whole floor in both passes, so the difference between 12 and 8 cells comes
    // from the reach id alone.
    const logic::reach_t reach = logic::targets_of_skill(row(reach_id, logic::kRangeWholeFloor), *user, 4);
    EXPECT_TRUE(reach.fixed);
    ASSERT_EQ(reach.rows.size(), 1u);
    const point_list_t& cells = reach.rows[0].cells;
    const bool wanted = reach_id == logic::kRangeWholeFloor;
    EXPECT_EQ(cells.size(), wanted ? 12u : 8u) << std::hex << reach_id;
    for (const point_t& p : own)
      EXPECT_EQ(std::find(cells.begin(), cells.end(), p) != cells.end(), wanted) << std::hex << reach_id;
  }
}

TEST_F(TargetsTest, ScreenShowsTheWholeReachOfARandomCellSkill) {
  ASSERT_TRUE(build_floor({"#####", "#111#", "#111#", "#111#", "#####"}));
  auto user = player({2, 2}, 0);
  // targets_of_skill is given no random source, so it can't draw a cell; the row holds all nine
  // cells that a draw could pick.
  const logic::reach_t reach =
      logic::targets_of_skill(row(logic::kRangeWholeFloor, logic::kRangeRandomCell), *user, 0);
  ASSERT_EQ(reach.rows.size(), 1u);
  EXPECT_EQ(reach.rows[0].cells.size(), 9u);
}

TEST_F(TargetsTest, SameRandomStatePicksTheSameCell) {
  ASSERT_TRUE(build_floor({"#####", "#111#", "#111#", "#111#", "#####"}));
  auto user = player({2, 2}, 0);
  const data::skill_record_t skill_row = row(logic::kRangeWholeFloor, logic::kRangeRandomCell);
  logic::random_source_t source;
  // The source names the range that its state belongs to, here the same id as the skill row's
  // area.
  source.area_range = logic::kRangeRandomCell;
  source.state.set_state(battle_fixture::kSeed64);
  // The draw as written: a copy of the state, four discarded, then a uniform index.
  plovik::Xorshift::xorshift_t<64> engine = source.state;
  engine.discard(uint64_t{4});
  const uint32_t index = plovik::Xorshift::uniform_below(engine, 9);
  // The index counts the nine floor cells row by row from (1, 1). An index of 5, for example,
  // gives x = 1 + 2 and y = 1 + 1, the cell (3, 2). A change in the order in which the floor's
  // cells are listed would break this match even with the same draw.
  const point_t expected{1 + static_cast<int32_t>(index % 3), 1 + static_cast<int32_t>(index / 3)};
  // Both calls get the same source. The second can only agree with the first if resolving leaves
  // the source's state where it was.
  for (int call = 0; call < 2; ++call) {
    const logic::reach_t reach = logic::resolve_range_for(skill_row, nullptr, *user, 0, true, false, source);
    ASSERT_EQ(reach.rows.size(), 1u);
    EXPECT_EQ(reach.rows[0].cells, (point_list_t{expected})) << "call " << call;
    EXPECT_EQ(reach.rows[0].area, cell(expected.x, expected.y));
  }
}

TEST_F(TargetsTest, RandomUnitCellPrefersUnitsThatAreNotBlockers) {
  constexpr int32_t kBlocker = 0x01000701;
  battle_fixture::record_t blocker = battle_fixture::race_row(kBlocker, 1);
  // This sets bit 1 in the third byte of the flags, which marks the race as a blocker.
  blocker.set(data::unit_layout::flags, uint8_t{0x02}, 2);
  ranges({}, {blocker});
  ASSERT_TRUE(build_floor({"#####", "#111#", "#111#", "#111#", "#####"}));
  auto user = player({2, 2}, 0);
  put_unit(unit_recipe_t{}.race(kBlocker).at({1, 1}).sides(0, 1));
  const data::skill_record_t skill_row = row(logic::kRangeWholeFloor, logic::kRangeRandomUnitCell);
  logic::random_source_t source;
  source.area_range = logic::kRangeRandomUnitCell;
  source.state.set_state(battle_fixture::kSeed64);
  // With one candidate the result doesn't depend on the seed. The user's own cell (2, 2) is
  // occupied too, but it is not a candidate.
  logic::reach_t reach = logic::resolve_range_for(skill_row, nullptr, *user, 0, true, false, source);
  ASSERT_EQ(reach.rows.size(), 1u);
  EXPECT_EQ(reach.rows[0].cells, (point_list_t{{1, 1}})) << "only a blocker: its cell";
  // The blocker stays on the floor, so the second call has two enemy cells to choose from. The
  // plain unit must win by rule and not by a lucky draw: blockers count only when there is no
  // other candidate.
  enemy({3, 3});
  reach = logic::resolve_range_for(skill_row, nullptr, *user, 0, true, false, source);
  ASSERT_EQ(reach.rows.size(), 1u);
  EXPECT_EQ(reach.rows[0].cells, (point_list_t{{3, 3}})) << "the plain unit's cell before the blocker's";
}

TEST_F(TargetsTest, WithoutKeepTargetNothingInReachGivesNoRow) {
  const auto rows = room_rows(9, 9);
  ASSERT_TRUE(build_floor(views(rows)));
  auto user = player({4, 8}, 0);
  logic::random_source_t source;
  // The two flags after the facing are keep_target and own_choice. With keep_target off, a line
  // that meets no unit gives no row; with it on, the same line falls back to one row without
  // units, as targets_of_skill does.
  EXPECT_TRUE(logic::resolve_range_for(row(kLine, 0), nullptr, *user, 0, false, false, source).rows.empty());
  EXPECT_EQ(logic::resolve_range_for(row(kLine, 0), nullptr, *user, 0, true, false, source).rows.size(), 1u);
  EXPECT_TRUE(
      logic::resolve_range_for(row(0x22000099, 0), nullptr, *user, 0, false, false, source).rows.empty())
      << "an absent range";
}

TEST_F(TargetsTest, AreaRowsAtEveryReachCellThatCoversAUnit) {
  const auto rows = room_rows(9, 9);
  ASSERT_TRUE(build_floor(views(rows)));
  auto user = player({4, 7}, 0);
  const data::skill_record_t cross = row(kAhead, kCross);
  // Nothing in reach: the nearest reach cell with its area, no units.
  logic::reach_t reach = logic::targets_of_skill(cross, *user, 0);
  // With an area the fallback is the nearest reach cell (4, 6), whereas a projectile without a
  // unit falls back to the farthest one.
  ASSERT_EQ(reach.rows.size(), 1u);
  EXPECT_EQ(reach.rows[0].area, cell(4, 6));
  // The cross keeps (4, 7), the user's own cell: an area is not cut around the user.
  EXPECT_EQ(sorted(reach.rows[0].cells), (point_list_t{{4, 5}, {3, 6}, {4, 6}, {5, 6}, {4, 7}}));
  EXPECT_TRUE(reach.rows[0].units.empty());

  // The reach is (4, 6), (4, 5) and (4, 4). The foe at (4, 5) lies on the north arm of the first
  // cross, at the centre of the second and on the south arm of the third, so each of the three
  // points gives a row.
  auto foe = enemy({4, 5});
  put_unit(unit_recipe_t{}.at({3, 6}).sides(2, 0));  // a valet in the cross: not a target of type 2
  reach = logic::targets_of_skill(cross, *user, 0);
  std::vector<area_t> areas;
  for (const logic::target_row_t& r : reach.rows) {
    areas.push_back(r.area);
    // The valet at (3, 6) lies inside the cross around (4, 6), so this would fail for that row if
    // units were taken by position alone.
    EXPECT_EQ(r.units, (logic::unit_list_t{foe}));
  }
  EXPECT_EQ(areas, (std::vector<area_t>{cell(4, 4), cell(4, 5), cell(4, 6)}))
      << "every covering point, in reach order";
  // A decision without keep_target takes only the point the unit stands on.
  logic::random_source_t source;
  source.area_range = kCross;
  reach = logic::resolve_range_for(cross, nullptr, *user, 0, false, false, source);
  ASSERT_EQ(reach.rows.size(), 1u);
  EXPECT_EQ(reach.rows[0].area, cell(4, 5));
}

TEST_F(TargetsTest, TrackedUnitsGiveReachCellsAndBlocks) {
  ASSERT_TRUE(build_floor({"######", "#1111#", "#1111#", "#1111#", "######"}));
  auto user = player({1, 1}, 4);
  auto foe = enemy({2, 2});
  enemy({4, 3});  // untracked, outside the block
  // The mode owns the set of tracked ids. Only the foe's is in it, so the second enemy must not
  // turn up as a reach cell or open a block of its own.
  mode_->marker_ids = std::make_unique<std::set<uint32_t>>(std::set<uint32_t>{foe->id()});
  // As reach: the tracked unit's top-left cell, whatever the facing.
  logic::reach_t reach = logic::targets_of_skill(row(logic::kRangeTracked, 0), *user, 4);
  EXPECT_TRUE(reach.fixed);
  EXPECT_EQ(reach.cells, (point_list_t{{2, 2}}));
  ASSERT_EQ(reach.rows.size(), 1u);
  EXPECT_EQ(reach.rows[0].units, (logic::unit_list_t{foe}));
  // As area: the 3 x 3 block around it, any side; byte 72 bit 1 leaves the player out.
  for (const uint8_t byte72 : {uint8_t{0}, uint8_t{0x02}}) {
    // The block around (2, 2) spans x 1 to 3 and y 1 to 3, which fits on the floor uncut and so
    // gives 9 cells. It includes the player at (1, 1).
    const data::skill_record_t blocks = skill(skill_row_t(0x10000001)
                                                  .reach(logic::kRangeWholeFloor)
                                                  .area(logic::kRangeTrackedBlocks)
                                                  .flag(80, kFoes)
                                                  .flag72(byte72));
    reach = logic::targets_of_skill(blocks, *user, 4);
    ASSERT_EQ(reach.rows.size(), 1u);
    EXPECT_EQ(reach.rows[0].cells.size(), 9u);
    // The order matters in this comparison: the player comes before the foe. The player is listed
    // although byte 80 asks for foes, so byte 72 is what decides about the player here.
    const logic::unit_list_t expected = byte72 ? logic::unit_list_t{foe} : logic::unit_list_t{user, foe};
    EXPECT_EQ(reach.rows[0].units, expected) << "byte 72 " << int{byte72};
  }
}

TEST_F(TargetsTest, PerCellTargetingTakesTheCellsOnTheFacing) {
  constexpr int32_t kAround = 0x22000014;
  constexpr int32_t kPerCell = 0x24000100;
  // The eight neighbours without the centre, so that the user's own cell is never in reach.
  ranges({plain_range(kAround, 0, {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}})},
         {}, {battle_fixture::passive_row(kPerCell, 26)});
  ASSERT_TRUE(build_floor({"#####", "#111#", "#111#", "#111#", "#####"}));
  auto user = put_unit(unit_recipe_t{}.at({2, 2}).facing(2).sides(1, 0).passive(kPerCell));
  logic::random_source_t source;
  const data::skill_record_t around = row(kAround, 0);
  // With the passive and own_choice set, the eight cells shrink to those on the facing. Facing 2
  // is east, which leaves (3, 2), and it gives a row even though nobody stands there.
  logic::reach_t reach = logic::resolve_range_for(around, nullptr, *user, 2, true, true, source);
  ASSERT_EQ(reach.rows.size(), 1u) << "one reach cell lies east";
  EXPECT_EQ(reach.rows[0].area, cell(3, 2));
  EXPECT_TRUE(reach.rows[0].units.empty());
  auto foe = enemy({3, 2});
  // The foe stands on the very cell that already gave a row. The count must stay at one: the
  // cell's row and the unit's row are not both added.
  reach = logic::resolve_range_for(around, nullptr, *user, 2, true, true, source);
  ASSERT_EQ(reach.rows.size(), 1u);
  EXPECT_EQ(reach.rows[0].units, (logic::unit_list_t{foe}));
  reach = logic::resolve_range_for(around, nullptr, *user, 2, true, false, source);
  EXPECT_EQ(reach.rows.size(), 1u) << "without own_choice: the unit row alone";
}

// ---- The reach filter ----

class ReachFilterTest : public ReachTest {};

TEST_F(ReachFilterTest, FlagBitsCutTheLineAsWritten) {
  // Room 1 at x 1-2, a wall column at x 3, room 2 at x 4-7.
  ASSERT_TRUE(build_floor({"#########", "#11#2222#", "#11#2222#", "#########"}));
  auto user = put_unit(unit_recipe_t{}.at({1, 1}).sides(1, 0));
  // The filter needs the user's area twice: to turn offsets into floor cells, so that (1, 0)
  // becomes (2, 1), and as the start for the connection, room and wall tests.
  const area_t own = user->area();
  const point_list_t east = line_of(1, 0, 6);  // (2, 1) to (7, 1), the wall at (3, 1)
  struct case_t {
    const char* name;
    uint32_t flags;
    point_list_t expected;
  };
  // Bit 8 changes meaning with its partner. With bit 11 the wall cell (3, 1) is still kept and the
  // cut comes after it; with bit 9 the wall is dropped first, so (4, 1) has lost its link to the
  // user and goes as well. With bit 15 the five walls touching (1, 1) join, but not (3, 1), which
  // is two cells away. The result is then ordered by distance: the straight neighbours, the
  // diagonal ones, then x 4 to 7.
  const case_t cases[] = {
      {"no filter bit: translated only", 0, {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}},
      {"bit 9: walkable cells", logic::kRangeWalkable, {{2, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}},
      {"bit 11: every cell has a way back",
       logic::kRangeContinuous,
       {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}},
      {"bits 11 and 8: cut after the wall",
       logic::kRangeContinuous | logic::kRangeFirstUnit,
       {{2, 1}, {3, 1}}},
      {"bits 9 and 8: connected to the user", logic::kRangeWalkable | logic::kRangeFirstUnit, {{2, 1}}},
      {"bits 9 and 10: the user's room", logic::kRangeWalkable | logic::kRangeRoom, {{2, 1}}},
      {"bits 9 and 15: walls beside the user join, nearest first",
       logic::kRangeWalkable | logic::kRangeWalls,
       {{1, 0}, {0, 1}, {2, 1}, {0, 0}, {2, 0}, {0, 2}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(logic::reach_filter(east, c.flags, *mode_, own), c.expected) << c.name;
}

TEST_F(ReachFilterTest, RoomBitFloodsFromACorridor) {
  // The user in the corridor: cells connected through the list stay, the
  // room beyond a gap in the list goes.
  ASSERT_TRUE(build_floor({"#########", "#...#111#", "#########"}));
  auto user = put_unit(unit_recipe_t{}.at({1, 1}).sides(1, 0));
  const point_list_t east = line_of(1, 0, 6);
  // Bit 9 removes the wall at (4, 1), which leaves a gap between (3, 1) and (5, 1). The flood from
  // the user can't cross it, so the room's cells at x 5 to 7 are dropped.
  EXPECT_EQ(logic::reach_filter(east, logic::kRangeWalkable | logic::kRangeRoom, *mode_, user->area()),
            (point_list_t{{2, 1}, {3, 1}}));
}

}  // namespace reach_test
