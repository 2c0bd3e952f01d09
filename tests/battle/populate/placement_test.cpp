// Placement of units and floor objects: the candidate cells (regions, door
// exclusions, the player's margin, the shuffle), picking a cell (the facing
// draw, the spread to the emptiest room, the walk from the back), find_place,
// and the two cell caches; plus the floors and rules double the populate
// tests share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "populate_fixture.h"

namespace placement_test {

using namespace populate_fixture;
using namespace plovik::battle::placement_rules;
using plovik::battle::grid_distance;

// ---- The shared floors and rules double ----

TEST_F(PopulateTest, GeneratedFloorsHaveTheirRoomsAndDoors) {
  // Room indices run from 0 to room_count - 1, and the loop checks the mapping both ways: each
  // cell listed for room r must also report r from room_of. Later tests rely on this agreement
  // when they turn a picked cell back into its room.
  for (int32_t rooms : {2, 3, 4}) {
    ASSERT_TRUE(build_generated(rooms)) << rooms;
    EXPECT_EQ(floor().room_count, static_cast<uint32_t>(rooms));
    for (int32_t r = 0; r < rooms; ++r) {
      EXPECT_FALSE(grid().room_doors(r).empty()) << "room " << r << " of " << rooms;
      for (stratum::grid_no n : room_cells(r)) EXPECT_EQ(grid().room_of(n), r);
    }
  }
  ASSERT_TRUE(build_rectangle());
  EXPECT_EQ(floor().room_count, 1u);
  // The rectangle is half-open: x and y run from 2 to 10, so the default floor is one room of 9 x
  // 9 = 81 cells with column 11 already outside it. Having no doors, it loses no cells to door
  // blocks, which keeps the counts in later tests exact.
  EXPECT_EQ(grid().room_rect(0), (stratum::grid_rect_t{2, 2, 11, 11}));
  EXPECT_TRUE(grid().room_doors(0).empty());
}

// Index 0 is the start itself, indices 1 to 8 are the first ring and 9 to 24 the second. The
// direction only turns the ring's starting point.
TEST_F(PopulateTest, TheSpiralWalksClockwiseFromItsDirection) {
  using P = cell_t;
  EXPECT_EQ(spiral_offset(0, 3), (P{0, 0}));
  const std::vector<P> north = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
  for (int32_t i = 1; i <= 8; ++i) {
    EXPECT_EQ(spiral_offset(i, 0), north[static_cast<size_t>(i - 1)]) << i;
    EXPECT_EQ(spiral_offset(i, 8), north[static_cast<size_t>(i - 1)]) << i;
    // Direction 2 starts a quarter turn on. Index 1 gives north[2] = (1, 0), and the modulo wraps
    // index 7 to north[0] and index 8 to north[1].
    EXPECT_EQ(spiral_offset(i, 2), north[static_cast<size_t>((i + 1) % 8)]) << i;
  }
  // The second ring starts two cells out in the given direction. From (0, -2), two steps clockwise
  // along the top edge reach the corner (2, -2) at index 11.
  EXPECT_EQ(spiral_offset(9, 0), (P{0, -2}));
  EXPECT_EQ(spiral_offset(11, 0), (P{2, -2}));
  EXPECT_EQ(spiral_offset(9, 4), (P{0, 2}));
  // Direction 8 is still accepted as another north, but 9 is out of range and gives the default
  // cell even for a nonzero index.
  EXPECT_EQ(spiral_offset(1, 9), P{});
  // Every index up to 224 reaches a different cell within Chebyshev distance 7.
  std::set<std::pair<int, int>> seen;
  // A square of Chebyshev radius 7 has 15 x 15 = 225 cells. With 225 indices, no offset beyond 7
  // and no repeats, the spiral must cover the whole square without a gap.
  for (int32_t i = 0; i < 225; ++i) {
    const P o = spiral_offset(i, 5);
    EXPECT_LE(std::max(std::abs(o.x), std::abs(o.y)), 7);
    seen.insert({o.x, o.y});
  }
  EXPECT_EQ(seen.size(), 225u);
}

TEST_F(PopulateTest, ThePlacementRulesTestAreasByKind) {
  ASSERT_TRUE(build_rectangle());
  auto& mode = *mode_;
  const auto place = [&](int32_t race, cell_t c) { return can_place(placement_of(race), mode, c); };
  EXPECT_TRUE(place(kEnemy, {2, 2}));
  EXPECT_FALSE(place(kEnemy, {1, 2}));      // wall
  // The cell given is the top-left corner of the area. A two-cell enemy at x = 10 also needs
  // column 11, which is wall, while at x = 9 it ends on column 10, the last open one.
  EXPECT_FALSE(place(kBigEnemy, {10, 5}));  // reaches the wall
  EXPECT_TRUE(place(kBigEnemy, {9, 5}));
  put_unit(kEnemy, {5, 5});
  EXPECT_FALSE(place(kEnemy, {5, 5}));
  // From (4, 4) the two-cell area reaches (5, 5), so the unit there blocks it although the corner
  // cell itself is free.
  EXPECT_FALSE(place(kBigEnemy, {4, 4}));
  EXPECT_FALSE(place(kTrap, {5, 5}));    // objects keep off units
  EXPECT_TRUE(place(kOddKind, {5, 5}));  // other kinds: open floor only
  put_object(kTrap, {7, 7});
  EXPECT_FALSE(place(item_race(6), {7, 7}));
  EXPECT_TRUE(place(kEnemy, {7, 7}));  // units ignore floor objects
  plovik::battle::placement_t filtered = placement_of(item_race(6));
  // The filter decides which floor objects count as obstacles. It accepts just kZone4, so the
  // kTrap at (7, 7), which refused the same item a moment ago, no longer stands in the way.
  filtered.extra_filter = [](const unit::object_t& o) { return o.race_id() == kZone4; };
  EXPECT_TRUE(can_place(filtered, mode, {7, 7}));

  // Distance is the larger of the x and y gaps between the nearest cells of two half-open areas.
  // Here the cells (1, 1) and (4, 3) are 3 and 2 apart, giving 3. In the next case the first area
  // ends on column 2 and the other starts on 4, giving 2. Overlapping areas give 0.
  EXPECT_EQ(grid_distance({1, 1, 2, 2}, {4, 3, 5, 4}), 3);
  EXPECT_EQ(grid_distance({1, 1, 3, 3}, {4, 1, 5, 2}), 2);
  EXPECT_EQ(grid_distance({1, 1, 3, 3}, {2, 2, 5, 5}), 0);

  // The nearest free neighbour walks the spiral, or scores by the target.
  const auto& rules = plovik::battle::rules_table();
  // The start is tried first because skip_start is false, but a unit stands on (5, 5), so the walk
  // goes on to spiral index 1, the cell to the north.
  const auto near = rules.nearest_free_neighbour({5, 5}, 0, placement_of(kEnemy), false, nullptr);
  EXPECT_EQ(near, (std::pair<cell_t, bool>{{5, 4}, true}));
  const cell_t target{8, 8};
  // With a target the spiral order no longer decides: (6, 6) wins because it is the neighbour
  // closest to (8, 8), although north comes first in the walk.
  const auto toward = rules.nearest_free_neighbour({5, 5}, 0, placement_of(kEnemy), true, &target);
  EXPECT_EQ(toward, (std::pair<cell_t, bool>{{6, 6}, true}));
  // An out-of-range direction finds nothing. The result then carries the start cell with false, so
  // a caller has to test the flag before using the cell.
  const auto none = rules.nearest_free_neighbour({5, 5}, 9, placement_of(kEnemy), false, nullptr);
  EXPECT_EQ(none, (std::pair<cell_t, bool>{{5, 5}, false}));
}

TEST_F(PopulateTest, TheRoomOptionKeepsClearOfDoors) {
  ASSERT_TRUE(build_three_rooms());
  auto& mode = *mode_;
  const plovik::battle::placement_t shy = placement_of(kDoorShy);
  // If the descriptor lost its room option, the refusals below would be checking some other rule,
  // so the test stops here.
  ASSERT_TRUE(shy.room_option);
  for (int32_t r = 0; r < 3; ++r)
    for (stratum::grid_no door : grid().room_doors(r)) {
      const stratum::grid_point_t d = stratum::cell_point(door);
      EXPECT_FALSE(can_place(shy, mode, d)) << "a door touches its room";
      for (stratum::grid_no n : room_cells(r)) {
        const stratum::grid_point_t p = stratum::cell_point(n);
        // A Manhattan distance below 2 covers the door and its four orthogonal neighbours.
        // Diagonal neighbours are at distance 2 and are left unchecked here, unlike the full 3 x 3
        // blocks that the candidate lists drop.
        if (std::abs(p.x - d.x) + std::abs(p.y - d.y) < 2) {
          EXPECT_FALSE(can_place(shy, mode, p));
        }
      }
    }
  // Some room cell away from the doors takes it.
  bool any = false;
  // Guards against a rule that passes the checks above simply by refusing every cell.
  for (stratum::grid_no n : room_cells(0)) any = any || can_place(shy, mode, stratum::cell_point(n));
  EXPECT_TRUE(any);
}

// ---- Candidate cells ----

using cells_t = std::vector<int32_t>;

class PlacementTest : public PopulateTest {
 protected:
  // What the candidates hold, as a set model: the region asked for minus the
  // 3 x 3 blocks around every door, a rectangle and (when asked) a room.
  cells_t expected_region(bool corridors, bool rooms, const stratum::grid_rect_t* excluded = nullptr,
                          int32_t excluded_room = -1) const {
    // An ordered set gives ascending, unique indices, so the result can be compared directly with
    // a sorted candidate list.
    std::set<int32_t> out;
    for (int32_t n = 0; n < static_cast<int32_t>(floor().cell_count); ++n) {
      const stratum::cell_t& c = grid().cell(stratum::grid_no{n});
      const bool in_room = grid().room_of(stratum::grid_no{n}) >= 0;
      // The flags have a rank: rooms decides alone when set, corridors counts only without it, and
      // with neither flag any open cell qualifies.
      if (rooms ? in_room : corridors ? (c.open && c.kind != stratum::kWallCell && c.room <= 0) : c.open != 0)
        out.insert(n);
    }
    // Rectangles are half-open, and erasing a cell that is not in the set does nothing, so
    // overlapping blocks and blocks reaching into walls need no special case.
    const auto drop_rect = [&](const stratum::grid_rect_t& r) {
      for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) out.erase(stratum::cell_index({x, y}));
    };
    for (int32_t r = 0; r < static_cast<int32_t>(floor().room_count); ++r)
      for (stratum::grid_no door : grid().room_doors(r)) {
        const stratum::grid_point_t d = stratum::cell_point(door);
        drop_rect({d.x - 1, d.y - 1, d.x + 2, d.y + 2});
      }
    if (excluded) drop_rect(*excluded);
    // Room 0 is a valid room to exclude, so -1 stands for none and the test must be >= 0.
    if (excluded_room >= 0) drop_rect(grid().room_rect(excluded_room));
    return cells_t(out.begin(), out.end());
  }
  // Takes its argument by value, so the caller's list keeps its shuffled order, which several
  // tests go on to check.
  static cells_t sorted(cells_t cells) {
    std::sort(cells.begin(), cells.end());
    return cells;
  }
  // The room of a cell's index.
  int32_t room_at(int32_t n) const { return grid().room_of(stratum::grid_no{n}); }
  // A cell of `room` that is not in `avoid`.
  grid_point_t free_cell_of(int32_t room, const std::set<int32_t>& avoid) const {
    for (stratum::grid_no n : room_cells(room))
      if (!avoid.count(n)) return stratum::cell_point(n);
    // ADD_FAILURE marks the test as failed but does not stop it, so a return value is still
    // needed.
    ADD_FAILURE() << "room " << room << " is full";
    return {};
  }
};

TEST_F(PlacementTest, CandidatesAreTheRegionMinusTheDoorBlocks) {
  ASSERT_TRUE(build_three_rooms());
  const stratum::grid_rect_t r0 = grid().room_rect(0);
  const stratum::grid_rect_t corner{r0.x0, r0.y0, r0.x0 + 3, r0.y0 + 2};
  struct case_t {
    bool corridors, rooms;
    const stratum::grid_rect_t* excluded;
    const char* label;
  };
  const case_t cases[] = {
      {false, true, nullptr, "rooms"},
      {true, true, nullptr, "rooms win over corridors"},
      {true, false, nullptr, "corridors"},
      {false, false, nullptr, "every open cell"},
      {false, true, &corner, "rooms without a rectangle"},
  };
  for (const case_t& c : cases) {
    const cells_t expected = expected_region(c.corridors && !c.rooms, c.rooms, c.excluded);
    const cells_t got = mode_->candidate_cells(0, false, c.corridors, c.rooms, c.excluded);
    // A list of fewer than ten cells comes back empty rather than short, so for such a region the
    // model's cells are not what to expect.
    if (expected.size() < 10) {
      EXPECT_TRUE(got.empty()) << c.label;
      continue;
    }
    EXPECT_EQ(sorted(got), expected) << c.label;
    // The engine could in principle shuffle a list into ascending order, but with the minimum of
    // ten cells that is one ordering in 3,628,800.
    EXPECT_NE(got, expected) << c.label << ": the list is shuffled";
  }
  // No cell next to a door is ever a candidate, passages included.
  for (int32_t r = 0; r < 3; ++r)
    for (stratum::grid_no door : grid().room_doors(r)) {
      const cells_t all = mode_->candidate_cells(0, false, false, false, nullptr);
      const stratum::grid_point_t d = stratum::cell_point(door);
      for (int32_t n : all) {
        const stratum::grid_point_t p = stratum::cell_point(stratum::grid_no{n});
        EXPECT_GT(std::max(std::abs(p.x - d.x), std::abs(p.y - d.y)), 1) << "door " << door;
      }
    }
}

TEST_F(PlacementTest, ThePlayersRoomIsLeftOutOnlyOnFloorsOfSeveralRooms) {
  ASSERT_TRUE(build_three_rooms());
  // Without a player the first room goes.
  EXPECT_EQ(sorted(mode_->candidate_cells(0, true, false, true, nullptr)),
            expected_region(false, true, nullptr, 0));
  const stratum::grid_rect_t r1 = grid().room_rect(1);
  // One cell in from the corner of room 1, so the room left out must now follow the player and no
  // longer be the first.
  auto pc = put_player({r1.x0 + 1, r1.y0 + 1});
  EXPECT_EQ(sorted(mode_->candidate_cells(0, true, false, true, nullptr)),
            expected_region(false, true, nullptr, 1));
  // A player in a passage: the first room again.
  const cells_t passages = expected_region(true, false);
  // front() on an empty vector is undefined, so a floor whose passages lie wholly inside door
  // blocks has to stop the test here.
  ASSERT_FALSE(passages.empty());
  const stratum::grid_point_t in_passage = stratum::cell_point(stratum::grid_no{passages.front()});
  pc->move_to(in_passage.x, in_passage.y);
  EXPECT_EQ(sorted(mode_->candidate_cells(0, true, false, true, nullptr)),
            expected_region(false, true, nullptr, 0));

  ASSERT_TRUE(build_rectangle());
  pc->move_to(6, 6);
  // The request still asks for the player's room to be left out, but on a one-room floor that
  // would leave nothing. All 9 x 9 cells stay, including the player's own, because the radius is
  // 0.
  EXPECT_EQ(mode_->candidate_cells(0, true, false, true, nullptr).size(), 81u) << "one room stays";
}

// The shuffle makes many draws, but they come from a copy of rlocate. The engine itself moves one
// step whatever the list's length, so later draws do not depend on how many cells a region holds.
TEST_F(PlacementTest, TheShuffleAdvancesTheEngineByOneDraw) {
  ASSERT_TRUE(build_rectangle());
  const plovik::Xorshift::xorshift_t<64> before = mode_->rlocate;
  const cells_t first = mode_->candidate_cells(0, false, false, true, nullptr);
  plovik::Xorshift::xorshift_t<64> once = before;
  once.next();
  EXPECT_EQ(mode_->rlocate.state(), once.state());
  // The shuffle is the standard one over the rooms' sorted cells, drawn from the copy.
  const std::vector<stratum::grid_no> room = room_cells(0);
  cells_t expected(room.begin(), room.end());
  plovik::Xorshift::xorshift_t<64> copy = before;
  // Position i swaps with one of positions 0 to i, hence the bound i + 1. Position 0 has nothing
  // to swap with, so 81 cells take 80 swaps. Both the starting order and the order of draws have
  // to match for the lists to be equal.
  for (size_t i = 1; i < expected.size(); ++i)
    std::swap(expected[i], expected[plovik::Xorshift::uniform_below(copy, static_cast<uint32_t>(i + 1))]);
  EXPECT_EQ(first, expected);
  // The next list is shuffled differently.
  EXPECT_NE(mode_->candidate_cells(0, false, false, true, nullptr), first);

  // A list too short to use leaves the engine alone.
  const plovik::Xorshift::xorshift_t<64> at = mode_->rlocate;
  // Rows 2 to 9 go and row 10 keeps x = 2 to 10, which is nine cells, one below the minimum. The 3
  // x 3 room below gives nine again, and 5 x 2 gives exactly ten, the smallest list that is kept.
  const stratum::grid_rect_t most{2, 2, 11, 10};  // leaves one row of 9
  EXPECT_TRUE(mode_->candidate_cells(0, false, false, true, &most).empty());
  EXPECT_EQ(mode_->rlocate.state(), at.state());
  ASSERT_TRUE(build_rectangle(3, 3));
  EXPECT_TRUE(mode_->candidate_cells(0, false, false, true, nullptr).empty());
  EXPECT_EQ(mode_->rlocate.state(), at.state());
  ASSERT_TRUE(build_rectangle(5, 2));
  EXPECT_EQ(mode_->candidate_cells(0, false, false, true, nullptr).size(), 10u);
}

// Each margin that leaves fewer than ten cells is replaced by the next smaller one. In the 4 x 3
// room with the player in the corner, margin 2 leaves 12 - 9 = 3, margin 1 leaves 12 - 4 = 8, and
// margin 0 leaves 11, which is enough. Starting from radius 0 is different: no margin is applied
// at all.
TEST_F(PlacementTest, TheMarginAroundThePlayerStepsDownUntilTenCellsRemain) {
  struct case_t {
    int32_t width, height;
    int32_t race;
    grid_point_t player;
    int32_t radius;
    size_t count;   // candidates left
    // Distances are never negative, so -1 lets every candidate pass, the player's own cell
    // included.
    int32_t clear;  // no candidate within this Chebyshev distance of the player's area
    const char* label;
  };
  const case_t cases[] = {
      {5, 5, kPlayerRace, {4, 4}, 3, 16, 1, "margins 3 and 2 cover the room, 1 leaves 16"},
      {5, 5, kPlayerRace, {4, 4}, 1, 16, 1, "margin 1 at once"},
      {5, 5, kPlayerRace, {4, 4}, 0, 25, -1, "no radius: the player's cell stays"},
      {5, 5, kPlayerRace, {4, 4}, -2, 25, -1, "a negative radius skips the margin"},
      {4, 3, kPlayerRace, {2, 2}, 2, 11, 0, "only margin 0 leaves ten: the player's own cell goes"},
      {3, 4, kBigEnemy, {2, 2}, 1, 0, 0, "even margin 0 leaves too few"},
      {5, 5, kBigEnemy, {2, 2}, 1, 16, 1, "a two-cell player's area grows from both corners"},
  };
  for (const case_t& c : cases) {
    ASSERT_TRUE(build_rectangle(c.width, c.height)) << c.label;
    // The same mode serves every case, so the previous player has to go, both from the unit list
    // and as the remembered reference, before a new one is placed.
    mode_->units.clear();
    mode_->player_ref.reset();
    auto pc = put_unit(c.race, c.player, unit::type_word::kPlayer);
    const cells_t got = mode_->candidate_cells(c.radius, false, false, true, nullptr);
    EXPECT_EQ(got.size(), c.count) << c.label;
    for (int32_t n : got) {
      const stratum::grid_point_t p = stratum::cell_point(stratum::grid_no{n});
      const int32_t d = grid_distance(pc->cells, {p.x, p.y, p.x + 1, p.y + 1});
      EXPECT_GT(d, c.clear) << c.label;
    }
  }
}

// ---- Picking a cell ----

TEST_F(PlacementTest, AnUnsetFacingIsDrawnFirstEvenForASetPosition) {
  ASSERT_TRUE(build_rectangle());
  const cells_t none;
  // Values outside 0 to 7 count as unset and cost one draw from rlocate, while 0, 4 and 7 must
  // leave the engine untouched. The position is already set, so the empty candidate list does not
  // matter.
  for (int32_t facing : {-1, 8, 9, 1000, 0, 4, 7}) {
    const plovik::Xorshift::xorshift_t<64> before = mode_->rlocate;
    grid_point_t at{3, 4};
    int32_t f = facing;
    EXPECT_TRUE(mode_->pick_cell(record(kEnemy), at, f, none, 1.0)) << facing;
    EXPECT_EQ(at, (grid_point_t{3, 4})) << facing;
    plovik::Xorshift::xorshift_t<64> expected_engine = before;
    if (facing < 0 || facing >= 8) {
      EXPECT_EQ(static_cast<uint32_t>(f), plovik::Xorshift::uniform_below(expected_engine, 8)) << facing;
    } else {
      EXPECT_EQ(f, facing);
    }
    EXPECT_EQ(mode_->rlocate.state(), expected_engine.state()) << facing;
  }
}

TEST_F(PlacementTest, PickWalksTheCandidatesFromTheBack) {
  ASSERT_TRUE(build_rectangle());
  const int32_t a = index_of({3, 3}), b = index_of({4, 3}), c = index_of({5, 3});
  const cells_t list{a, b, c};
  grid_point_t at;
  // A facing within range takes no draw, and chance 0 below switches the spread off, so only the
  // order of the list decides.
  int32_t facing = 4;
  EXPECT_TRUE(mode_->pick_cell(record(kEnemy), at, facing, list, 0.0));
  EXPECT_EQ(at, (grid_point_t{5, 3}));
  put_unit(kEnemy, {5, 3});
  // The position must be cleared before each pick, since one that is already set is kept without
  // looking at the candidates.
  at = {};
  EXPECT_TRUE(mode_->pick_cell(record(kEnemy), at, facing, list, 0.0));
  EXPECT_EQ(at, (grid_point_t{4, 3}));
  // A two-cell enemy reaching (5, 3) from (4, 3) is refused there too.
  at = {};
  // At (4, 3) the two-cell area would cover the unit on (5, 3). At (3, 3) it ends on column 4 and
  // fits, so the walk goes one candidate further than for the small enemy.
  EXPECT_TRUE(mode_->pick_cell(record(kBigEnemy), at, facing, list, 0.0));
  EXPECT_EQ(at, (grid_point_t{3, 3}));
  put_unit(kEnemy, {4, 3});
  put_unit(kEnemy, {3, 3});
  at = {};
  EXPECT_FALSE(mode_->pick_cell(record(kEnemy), at, facing, list, 0.0));
  // A failed pick leaves the position unset, so the next call can reuse it without clearing.
  EXPECT_FALSE(plovik::battle::is_set(at));
  EXPECT_FALSE(mode_->pick_cell(record(kEnemy), at, facing, {}, 1.0));
  // Without rules nothing is placeable.
  plovik::battle::rules_table().can_place = nullptr;
  EXPECT_FALSE(mode_->pick_cell(record(kEnemy), at, facing, {index_of({7, 7})}, 0.0));
}

// The spread rule: rooms counted by the descriptor's kind, the emptiest
// rooms taken from the back of the list.
TEST_F(PlacementTest, TheSpreadTakesTheEmptiestRoomOnFloorsOfThreeRooms) {
  struct case_t {
    int32_t rooms;
    int32_t race;
    double chance;
    bool spreads;  // the pick avoids the crowded room
    const char* label;
  };
  const case_t cases[] = {
      {3, kEnemy, 1.0, true, "three rooms, chance 1: units counted"},
      {4, kEnemy, 1.0, true, "four rooms"},
      {3, kEnemy, 0.0, false, "chance 0 never spreads"},
      {3, kEnemy, -1.0, false, "a negative chance never spreads"},
      {2, kEnemy, 1.0, false, "two rooms never spread"},
      {3, kTrap, 1.0, true, "floor objects count for a trap"},
      {3, item_race(9), 1.0, true, "and for an item"},
      {3, kOddKind, 1.0, false, "kind 2 counts nothing: every room ties"},
      {3, kHighKind, 1.0, false, "kind 12 counts nothing"},
  };
  for (const case_t& c : cases) {
    ASSERT_TRUE(build_generated(c.rooms)) << c.label;
    // Units and floor objects outlive a rebuilt floor, and leftovers from the previous case would
    // change the room counts.
    mode_->units.clear();
    mode_->lowers = plovik::battle::cell_index_t();
    const cells_t list = mode_->candidate_cells(0, false, false, true, nullptr);
    ASSERT_FALSE(list.empty()) << c.label;
    // The room at the back of the list holds one of what the kind counts:
    // a unit for kind 1, a floor object otherwise (both for the other kinds).
    const int32_t crowded = room_at(list.back());
    const int32_t kind = record(c.race).type();
    // The back of the list is reserved so that the crowding unit or object does not land on it.
    // Otherwise the cases without a spread would be refused that cell and could not show the plain
    // walk taking it.
    std::set<int32_t> taken{list.back()};
    for (int i = 0; i < 1; ++i) {
      const grid_point_t p = free_cell_of(crowded, taken);
      taken.insert(index_of(p));
      // Kinds 2 and 12 get both a unit and a floor object in the room. The pick still takes the
      // back of the list, which shows that neither is counted for them.
      if (kind == 1 || kind == 2 || kind >= 12) put_unit(kEnemy, p);
      if (kind != 1) put_object(kZone4, p);
    }
    const plovik::Xorshift::xorshift_t<64> reloc = mode_->reloc;
    grid_point_t at;
    int32_t facing = 4;
    ASSERT_TRUE(mode_->pick_cell(record(c.race), at, facing, list, c.chance)) << c.label;
    // The spread chance has its own engine, reloc, apart from the rlocate that serves facings and
    // shuffles. Outcomes that are certain must not advance it.
    EXPECT_EQ(mode_->reloc.state(), reloc.state()) << c.label << ": chances of 0 and 1 take no draw";
    if (c.spreads) {
      EXPECT_NE(room_at(index_of(at)), crowded) << c.label;
      // The last candidate outside the crowded room.
      auto it = std::find_if(list.rbegin(), list.rend(), [&](int32_t n) { return room_at(n) != crowded; });
      ASSERT_NE(it, list.rend());
      EXPECT_EQ(index_of(at), *it) << c.label;
    } else {
      EXPECT_EQ(index_of(at), list.back()) << c.label;
    }
  }
}

TEST_F(PlacementTest, ASpreadChanceBetweenZeroAndOneDrawsFromReloc) {
  ASSERT_TRUE(build_three_rooms());
  const cells_t list = mode_->candidate_cells(0, false, false, true, nullptr);
  for (double chance : {0.5, 0.999, 1e-9}) {
    plovik::Xorshift::xorshift_t<64> expected = mode_->reloc;
    // The comparison is strict and made against a single draw. The draw is spent whether it passes
    // or fails, so the engine's state afterwards is the same either way.
    const bool passes = chance > expected.next_real();
    grid_point_t at;
    int32_t facing = 4;
    ASSERT_TRUE(mode_->pick_cell(record(kEnemy), at, facing, list, chance));
    EXPECT_EQ(mode_->reloc.state(), expected.state()) << chance;
    // Every room ties at 0, so either way the back of the list is taken.
    EXPECT_EQ(index_of(at), list.back()) << chance << (passes ? " passed" : " failed");
  }
}

TEST_F(PlacementTest, ACrowdedRoomStillTakesTheThingWhenTheOthersRefuse) {
  ASSERT_TRUE(build_three_rooms());
  // Only cells of the crowded room are candidates: the spread walk finds none
  // and the plain walk takes the back of the list.
  const int32_t crowded = 0;
  put_unit(kEnemy, stratum::cell_point(room_cells(crowded).front()));
  // The occupied cell is kept off the list, so every candidate is free and a refusal could come
  // only from the spread.
  cells_t list;
  for (stratum::grid_no n : room_cells(crowded))
    if (n != room_cells(crowded).front()) list.push_back(n);
  grid_point_t at;
  int32_t facing = 4;
  ASSERT_TRUE(mode_->pick_cell(record(kEnemy), at, facing, list, 1.0));
  EXPECT_EQ(index_of(at), list.back());
}

TEST_F(PlacementTest, DoorShyRacesAndTrapsTakeTheRoomOption) {
  ASSERT_TRUE(build_three_rooms());
  // A door's room cell and a room cell two steps from the door.
  const stratum::grid_no door = grid().room_doors(0).front();
  const stratum::grid_point_t d = stratum::cell_point(door);
  int32_t next_to = -1;
  for (stratum::grid_no n : room_cells(0)) {
    const stratum::grid_point_t p = stratum::cell_point(n);
    // Keeps a cell directly beside the door. The -1 set above shows whether any was found, as a
    // valid index is not negative.
    if (std::abs(p.x - d.x) + std::abs(p.y - d.y) == 1) next_to = n;
  }
  ASSERT_NE(next_to, -1);
  struct case_t {
    int32_t race;
    bool refused;
  };
  for (const case_t& c : {case_t{kEnemy, false}, case_t{kDoorShy, true}, case_t{kTrap, true},
                          case_t{kZone5, true}, case_t{item_race(6), false}}) {
    grid_point_t at;
    int32_t facing = 4;
    // The list is made by hand because candidate_cells would already have dropped this cell with
    // the door's block. Here the refusal has to come from the placement rule of each race.
    EXPECT_EQ(mode_->pick_cell(record(c.race), at, facing, {next_to}, 0.0), !c.refused) << c.race;
  }
}

TEST_F(PlacementTest, FindPlaceChoosesAFacingThenACell) {
  ASSERT_TRUE(build_rectangle());
  // The diagonal flag: one step, 5 on an odd low word, else 3.
  for (int i = 0; i < 6; ++i) {
    plovik::Xorshift::xorshift_t<64> expected = mode_->rlocate;
    // The step comes first and the low bit is read from the new state, so the copy has to advance
    // before the comparison.
    expected.next();
    grid_point_t at{4, 4};
    int32_t facing = -1;
    EXPECT_TRUE(mode_->find_place(record(kDiagonal), at, facing, 0, false, 0.0));
    EXPECT_EQ(facing, (expected.low & 1u) ? 5 : 3);
    EXPECT_EQ(mode_->rlocate.state(), expected.state());
  }
  // Without it: a uniform facing; a set position is kept without candidates.
  plovik::Xorshift::xorshift_t<64> expected = mode_->rlocate;
  // Drawing from the copy also advances it, so the same object then serves to check that
  // find_place took just this one draw.
  const int32_t drawn = static_cast<int32_t>(plovik::Xorshift::uniform_below(expected, 8));
  grid_point_t at{4, 4};
  int32_t facing = 8;
  EXPECT_TRUE(mode_->find_place(record(kEnemy), at, facing, 0, false, 0.0));
  EXPECT_EQ(facing, drawn);
  EXPECT_EQ(mode_->rlocate.state(), expected.state());
  // An unset position: a room cell away from the player, facing kept.
  auto pc = put_player({6, 6});
  for (int i = 0; i < 20; ++i) {
    at = {};
    facing = 2;
    // Radius 2 clears 5 x 5 = 25 of the 81 cells and leaves 56, well above ten. The margin
    // therefore never steps down, and the distance check below holds on every pass.
    ASSERT_TRUE(mode_->find_place(record(kEnemy), at, facing, 2, false, 0.0));
    EXPECT_EQ(facing, 2);
    EXPECT_EQ(grid().room_of(index_of(at)), 0);
    EXPECT_GT(grid_distance(pc->cells, {at.x, at.y, at.x + 1, at.y + 1}), 2);
  }
}

// ---- The cell caches ----

TEST_F(PlacementTest, TheFlaggedCellsHoldLiveDoorShyUnitsUntilDropped) {
  ASSERT_TRUE(build_rectangle());
  put_unit(kDoorShy, {8, 3});
  put_unit(kEnemy, {4, 4});
  put_unit(kDoorShy, {3, 9});
  // Health of 0.5 is above zero and yet counts as dead, so such a unit stays off the list, also
  // after the rebuild below.
  put_unit(kDoorShy, {5, 5})->hp_value = 0.5;  // dead
  const cells_t expected = sorted({index_of({8, 3}), index_of({3, 9})});
  EXPECT_EQ(mode_->get_flagged_cells(), expected);
  put_unit(kDoorShy, {2, 2});
  EXPECT_EQ(mode_->get_flagged_cells(), expected) << "kept until dropped";
  // Adding a unit does not refresh the list by itself. Code that changes such units has to drop
  // the cache before the next read sees them.
  mode_->drop_flagged_cells();
  EXPECT_EQ(mode_->get_flagged_cells(), sorted({index_of({8, 3}), index_of({3, 9}), index_of({2, 2})}));
}

TEST_F(PlacementTest, TheObjectCellsHoldRecord1014AndAnswerAreas) {
  ASSERT_TRUE(build_rectangle());
  put_object(kStopObject, {7, 7});
  put_object(kStopBlock, {4, 4});
  put_object(kStopObject, {3, 2});
  put_object(kStopObject, {3, 2});  // duplicates stay
  EXPECT_EQ(mode_->get_object_cells(), sorted({index_of({3, 2}), index_of({3, 2}), index_of({7, 7})}));
  struct case_t {
    stratum::grid_rect_t area;
    bool touches;
  };
  // Areas are half-open: {5, 5, 7, 7} stops short of the object at (7, 7), while {5, 5, 8, 8}
  // includes it. An area of no width and one with its corners reversed hold no cells and touch
  // nothing. The kStopBlock at (4, 4) is not in the list either.
  for (const case_t& c : {case_t{{7, 7, 8, 8}, true}, case_t{{4, 4, 5, 5}, false},
                          case_t{{5, 5, 7, 7}, false}, case_t{{5, 5, 8, 8}, true}, case_t{{2, 1, 4, 3}, true},
                          case_t{{7, 7, 7, 8}, false}, case_t{{8, 7, 7, 8}, false}}) {
    EXPECT_EQ(mode_->touches_object_cells(c.area), c.touches)
        << c.area.x0 << "," << c.area.y0 << "," << c.area.x1 << "," << c.area.y1;
  }
  put_object(kStopObject, {4, 4});
  EXPECT_FALSE(mode_->touches_object_cells({4, 4, 5, 5})) << "kept until dropped";
  mode_->drop_object_cells();
  EXPECT_TRUE(mode_->touches_object_cells({4, 4, 5, 5}));
  // Two entries at (3, 2), one at (7, 7) and the new one at (4, 4).
  EXPECT_EQ(mode_->get_object_cells().size(), 4u);
}

// ---- A seeded run ----

// Places ten enemies, five traps and five items on a generated floor the way
// a populating batch does; the cells, in order.
cells_t populate_cells(battle_t& mode) {
  cells_t out;
  // The list is built once and shared by all ten enemies. Cells taken along the way are not
  // removed from it; can_place refuses them when the walk meets them again.
  const cells_t enemies = mode.candidate_cells(6, false, false, true, nullptr);
  for (int i = 0; i < 10; ++i) {
    grid_point_t at;
    int32_t facing = 4;
    // The spread grows with each enemy: the first has chance 0 and takes no draw from reloc, the
    // second about 0.32 and the tenth about 0.95.
    if (!mode.pick_cell(data::find_unit_record(kEnemy), at, facing, enemies, std::sqrt(i / 10.0))) continue;
    out.push_back(stratum::cell_index(at));
    auto unit =
        unit_test_support::make_test_unit(&mode, mode.object_counter.get(), data::find_unit_record(kEnemy));
    // The unit has to be moved and registered before the next pick, because both the occupancy
    // test and the room counts read the mode's units.
    unit->move_to(at.x, at.y);
    mode.units[unit->id()] = unit;
  }
  const cells_t objects = mode.candidate_cells(1, false, false, true, nullptr);
  for (int32_t race : {kTrap, kTrap, kVisibleTrap, kTrap, kSpecialTrap, item_race(6), item_race(7),
                       item_race(8), item_race(9), item_race(10)}) {
    grid_point_t at;
    // 8 counts as unset, so each object draws a facing from rlocate. It goes into the result as
    // well, so a change in the order of draws shows even where the cells agree.
    int32_t facing = 8;
    if (!mode.pick_cell(data::find_unit_record(race), at, facing, objects, 0.0)) continue;
    out.push_back(stratum::cell_index(at));
    out.push_back(facing);
    // Every object is added from the kTrap record, whatever race was picked. It only has to occupy
    // its cell for the later picks.
    mode.add_lower(std::make_shared<unit::ltrap_t>(unit::lower_init_t::trap_from_args(
        &mode, mode.object_counter.get(), data::find_unit_record(kTrap), at, 0)));
  }
  return out;
}

TEST_F(PlacementTest, TheSameSeedsPlaceTheSameCells) {
  const int32_t seeds[6] = {0, 0, 0x1234, 0x5678, 0x9ABC, 0xDEF0};
  remake_mode(seeds);
  ASSERT_TRUE(build_three_rooms());
  const cells_t first = populate_cells(*mode_);
  // Ten enemies give one value each and ten objects a cell and a facing each: 10 + 20 = 30. A
  // lower count would mean that some pick had failed.
  ASSERT_EQ(first.size(), 30u);
  // The first run moved the engines and filled the floor, so a repeat needs a new mode as well as
  // the same seeds.
  remake_mode(seeds);
  ASSERT_TRUE(build_three_rooms());
  EXPECT_EQ(populate_cells(*mode_), first);
  // Only the last seed differs, and only by one, which checks that this word reaches the placement
  // draws too.
  const int32_t other[6] = {0, 0, 0x1234, 0x5678, 0x9ABC, 0xDEF1};
  remake_mode(other);
  ASSERT_TRUE(build_three_rooms());
  EXPECT_NE(populate_cells(*mode_), first);
}

}  // namespace placement_test
