// Placement: the kinds (units, floor objects, other), the object filter, the
// room rule, and the nearest free neighbour with and without a target.
#include "battle/logic/placement/placement.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "battle/unit/lower.h"
#include "support/battle_fixture.h"

namespace placement_test {

using namespace battle_fixture;
namespace battle = plovik::battle;
using cell_t = battle::cell_t;
using answer_t = std::pair<cell_t, bool>;

constexpr int32_t kTrapRace = 0x01000710;
constexpr int32_t kItemRace = 0x01000711;

// Room 1 is x 1 to 4, y 1 to 4; its one exit is the corridor cell (5, 2).
const std::vector<std::string_view> kFloor = {
    "#########",  //
    "#1111####",  //
    "#1111...#",  //
    "#1111#.##",  //
    "#1111#.##",  //
    "#########",
};

battle::placement_t request(int32_t kind, int32_t size = 1, bool room_rule = false, int32_t filter = 0) {
  battle::placement_t r;
  r.kind = kind;
  r.size = size;
  r.room_option = room_rule;
  r.object_filter = filter;
  return r;
}

class PlacementTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    set_tables({}, {}, {}, {race_row(kTrapRace, 1, 3), race_row(kItemRace, 1, 6)});
    ASSERT_TRUE(build_floor(kFloor));
  }
  // A floor object of the race on the cell; its id.
  int32_t put_object(int32_t race, cell_t cell) {
    battle::unit::lower_base_init_t init;
    init.owner = mode_.get();
    init.id = battle::unit::next_object_id(*mode_->object_counter);
    init.race = plovik::data::find_unit_record(race);
    init.x = cell.x;
    init.z = cell.y;
    EXPECT_TRUE(mode_->add_lower(std::make_shared<battle::unit::lower_t>(init)));
    return static_cast<int32_t>(init.id);
  }
  bool place(const battle::placement_t& r, cell_t cell) { return battle::can_place(r, *mode_, cell); }
  answer_t nearest(cell_t origin, int32_t facing, const battle::placement_t& r, bool skip = false,
                   const cell_t* target = nullptr) {
    return battle::nearest_free_neighbour(origin, facing, r, *mode_, skip, target);
  }
};

TEST_F(PlacementTest, KindsDecideWhatBlocks) {
  put_unit(unit_recipe_t().at({3, 3}));
  const int32_t trap = put_object(kTrapRace, {2, 4});
  (void)trap;
  const struct {
    const char* name;
    battle::placement_t r;
    cell_t at;
    bool takes;
  } cases[] = {
      {"unit on open floor", request(1), {2, 2}, true},
      {"unit on a wall", request(1), {0, 0}, false},
      {"unit off the floor", request(1), {-1, 2}, false},
      {"unit on a unit", request(1), {3, 3}, false},
      {"2x2 unit inside the room", request(1, 2), {3, 1}, true},
      {"2x2 unit whose right column is a wall", request(1, 2), {4, 1}, false},
      {"2x2 unit over a unit's cell", request(1, 2), {2, 2}, false},
      {"unit on a floor object", request(1), {2, 4}, true},
      {"object on a unit", request(3), {3, 3}, false},
      {"object on an object", request(5), {2, 4}, false},
      {"object on open floor", request(11), {2, 2}, true},
      {"other kind on a unit", request(0), {3, 3}, true},
      {"other kind on an object", request(12), {2, 4}, true},
      {"other kind on a wall", request(2), {5, 1}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(place(c.r, c.at), c.takes) << c.name;
}

TEST_F(PlacementTest, AnObjectFilterLetsOnlyOtherItemsBlock) {
  const int32_t item = put_object(kItemRace, {2, 2});
  const int32_t other_item = put_object(kItemRace, {3, 2});
  put_object(kTrapRace, {2, 3});
  EXPECT_FALSE(battle::object_fits(*mode_, {2, 2, 3, 3}, 0));
  EXPECT_TRUE(battle::object_fits(*mode_, {2, 2, 3, 3}, item)) << "the filtered item itself";
  EXPECT_FALSE(battle::object_fits(*mode_, {3, 2, 4, 3}, item)) << "another item";
  EXPECT_TRUE(battle::object_fits(*mode_, {3, 2, 4, 3}, other_item));
  EXPECT_TRUE(battle::object_fits(*mode_, {2, 3, 3, 4}, item)) << "a trap is no item";
  EXPECT_FALSE(battle::object_fits(*mode_, {2, 3, 3, 4}, 0));
  EXPECT_FALSE(battle::object_fits(*mode_, {2, 2, 4, 3}, item)) << "the area holds the other item too";
  put_unit(unit_recipe_t().at({4, 4}));
  EXPECT_FALSE(battle::object_fits(*mode_, {4, 4, 5, 5}, item)) << "units block whatever the filter";
  EXPECT_TRUE(battle::area_walkable(floor(), {3, 3, 3, 3})) << "an empty area";
}

TEST_F(PlacementTest, TheRoomRuleKeepsObjectsOffDoorways) {
  const struct {
    cell_t at;
    bool takes;
  } cases[] = {
      {{5, 2}, false},                   // the exit: a corridor cell beside the room
      {{6, 2}, true},                    // a corridor cell with no room cell around it
      {{6, 3}, true},  {{4, 2}, false},  // a room cell beside the exit
      {{3, 2}, true},                    // two steps from the exit
      {{4, 1}, true},                    // diagonal to the exit: Manhattan distance 2
      {{4, 3}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(place(request(3, 1, true), c.at), c.takes) << c.at.x << "," << c.at.y;
    EXPECT_TRUE(place(request(3), c.at)) << "without the rule " << c.at.x << "," << c.at.y;
  }
}

TEST_F(PlacementTest, TheNearestFreeNeighbour) {
  // A 2x2 summon refused at its point is offered a neighbour: north and east
  // are walls, west fits.
  EXPECT_EQ(nearest({4, 1}, 0, request(1, 2)), (answer_t{{3, 1}, true}));
  EXPECT_EQ(nearest({2, 2}, 0, request(1)), (answer_t{{2, 2}, true}));
  EXPECT_EQ(nearest({2, 2}, 0, request(1), true), (answer_t{{2, 1}, true})) << "the origin skipped";
  EXPECT_EQ(nearest({2, 2}, 4, request(1), true), (answer_t{{2, 3}, true})) << "ahead when facing south";
  // The request's filter is not used: the origin's item blocks.
  const int32_t item = put_object(kItemRace, {2, 2});
  ASSERT_TRUE(place(request(6, 1, false, item), {2, 2}));
  EXPECT_EQ(nearest({2, 2}, 0, request(6, 1, false, item)), (answer_t{{2, 1}, true}));
}

TEST_F(PlacementTest, ATargetPicksTheNearestOfTheFirstNine) {
  const cell_t target{4, 4};
  EXPECT_EQ(nearest({2, 2}, 0, request(1), false, &target), (answer_t{{3, 3}, true}));
  put_unit(unit_recipe_t().at({3, 3}));
  // East and south are equally near: east comes first for facing north.
  EXPECT_EQ(nearest({2, 2}, 0, request(1), false, &target), (answer_t{{3, 2}, true}));
  // Facing south, south comes first.
  EXPECT_EQ(nearest({2, 2}, 4, request(1), false, &target), (answer_t{{2, 3}, true}));
  // With the first nine taken, the search goes on ring by ring, target or not.
  for (int32_t y = 1; y <= 3; ++y)
    for (int32_t x = 1; x <= 3; ++x)
      if (!(x == 3 && y == 3)) put_unit(unit_recipe_t().at({x, y}));
  EXPECT_EQ(nearest({2, 2}, 0, request(1), false, &target), (answer_t{{4, 1}, true}));
  EXPECT_EQ(nearest({2, 2}, 0, request(1)), (answer_t{{4, 1}, true}));
}

TEST_F(PlacementTest, NothingFreeAnswersTheOrigin) {
  EXPECT_EQ(nearest({2, 2}, 0, request(1, 5)), (answer_t{{2, 2}, false})) << "no 5x5 square is open";
  EXPECT_EQ(nearest({2, 2}, 9, request(1)), (answer_t{{2, 2}, false})) << "no ring for facing 9";
  EXPECT_EQ(nearest({2, 2}, -1, request(1)), (answer_t{{2, 2}, false}));
  EXPECT_EQ(nearest(cell_t{}, 0, request(1)), (answer_t{cell_t{}, false})) << "an unset origin";
}

}  // namespace placement_test
