// Standing, stepping, sliding along a wall and turning, on a small room with
// a pillar.
#include "battle/logic/placement/stepping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/unit/hug.h"
#include "support/battle_fixture.h"

namespace stepping_test {

using namespace battle_fixture;
namespace battle = plovik::battle;
namespace logic = plovik::battle::logic;

// Room 1 is x 1 to 5, y 1 to 4, with a pillar at (3, 3).
const std::vector<std::string_view> kFloor = {
    "#######",  //
    "#11111#",  //
    "#11111#",  //
    "#11#11#",  //
    "#11111#",  //
    "#######",
};

// The angle of a direction: clockwise from north in eighths of a turn.
float angle_of(double eighths) { return static_cast<float>(eighths * std::numbers::pi / 4.0); }

constexpr uint8_t kPlayer = 0x01;
constexpr uint8_t kValet = 0x02;

class SteppingTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    set_tables({});
    ASSERT_TRUE(build_floor(kFloor));
  }
  std::shared_ptr<test_unit_t> player(point_t at) {
    return put_unit(unit_recipe_t().at(at).sides(kPlayer, 0));
  }
  std::shared_ptr<test_unit_t> enemy(point_t at) { return put_unit(unit_recipe_t().at(at)); }
  // A valet at its place in the party order.
  std::shared_ptr<test_unit_t> valet(point_t at, uint32_t order) {
    auto made = put_unit(unit_recipe_t().at(at).sides(kValet, 0));
    mode_->valet_order_by_unit[made->id()] = order;
    return made;
  }
  static void hold(test_unit_t& holder, test_unit_t& held) {
    holder.hug = std::make_shared<plovik::battle::unit::hug_t>();
    held.hugged_by = holder.hug;
  }
  static area_t cell(int32_t x, int32_t y) { return {x, y, x + 1, y + 1}; }
};

TEST_F(SteppingTest, OccupancyRules) {
  const auto mover = player({1, 1});
  const auto foe = enemy({2, 1});
  const auto resting = valet({1, 2}, 3);
  const auto held = valet({2, 2}, 4);
  hold(*held, *foe);
  const struct {
    area_t area;
    bool by_rule[4];
  } cases[] = {
      {cell(3, 1), {true, true, true, true}},       // open floor
      {cell(3, 3), {false, false, false, false}},   // the pillar
      {cell(2, 1), {false, false, true, false}},    // an enemy
      {cell(1, 2), {true, true, true, false}},      // a companion at rest, later in the party
      {cell(2, 2), {false, false, true, false}},    // a companion holding a grapple is not at rest
      {cell(1, 1), {true, true, true, true}},       // the mover's own cell
      {{1, 1, 3, 3}, {false, false, true, false}},  // a square over several units
  };
  for (const auto& c : cases)
    for (int32_t rule = 0; rule < 4; ++rule)
      EXPECT_EQ(battle::can_stand(*mover, rule, c.area), c.by_rule[rule])
          << "rule " << rule << " at " << c.area.x0 << "," << c.area.y0;
}

TEST_F(SteppingTest, RuleZeroLetsTheSideSqueezePastLaterCompanionsThatHaveNotActed) {
  const auto first = valet({1, 1}, 1);
  const auto later = valet({2, 1}, 2);
  const auto enemy_mover = enemy({4, 1});
  EXPECT_TRUE(battle::can_stand(*first, 0, cell(2, 1)));
  EXPECT_FALSE(battle::can_stand(*later, 0, cell(1, 1))) << "earlier in the party order";
  EXPECT_FALSE(battle::can_stand(*enemy_mover, 0, cell(2, 1))) << "not on the player's side";
  EXPECT_TRUE(battle::can_stand(*enemy_mover, 1, cell(2, 1))) << "rule 1 passes companions at rest";

  later->ai_log = std::make_shared<logic::ai_t>();
  EXPECT_TRUE(battle::can_stand(*first, 0, cell(2, 1))) << "a fresh log: nothing done yet";
  later->ai_log->moved_flag = 1;
  EXPECT_FALSE(battle::can_stand(*first, 0, cell(2, 1))) << "it moved this turn";
  later->ai_log->reset();
  later->ai_log->used_skill = 1;
  EXPECT_FALSE(battle::can_stand(*first, 0, cell(2, 1))) << "it used a skill this turn";
  later->ai_log->reset();
  EXPECT_TRUE(battle::can_stand(*first, 0, cell(2, 1))) << "the turn's reset clears both";
}

TEST_F(SteppingTest, CanStandAtTakesTheMoversSize) {
  const auto big = put_unit(unit_recipe_t().size(2).at({1, 1}));
  EXPECT_TRUE(battle::can_stand_at(*big, 3, {4, 1}));
  EXPECT_FALSE(battle::can_stand_at(*big, 3, {5, 1})) << "the right column is a wall";
  EXPECT_FALSE(battle::can_stand_at(*big, 3, {2, 2})) << "the pillar";
}

TEST_F(SteppingTest, StepsAndTheCornerRule) {
  const auto mover = enemy({2, 3});
  EXPECT_TRUE(battle::can_step(*mover, 0, 0));
  EXPECT_FALSE(battle::can_step(*mover, 2, 0)) << "into the pillar";
  EXPECT_FALSE(battle::can_step(*mover, 1, 0)) << "north-east past the pillar's corner, onto a free cell";
  EXPECT_FALSE(battle::can_step(*mover, 3, 0)) << "south-east past the pillar's corner";
  EXPECT_TRUE(battle::can_step(*mover, 7, 0));
  EXPECT_TRUE(battle::can_step(*mover, 8, 0)) << "no step: its own area";
  const auto in_corner = enemy({1, 4});
  EXPECT_FALSE(battle::can_step(*in_corner, 6, 0)) << "into the outer wall";
  EXPECT_FALSE(battle::can_step(*in_corner, 5, 0));
  EXPECT_TRUE(battle::can_step(*in_corner, 0, 0));
}

TEST_F(SteppingTest, ModeThreeLetsNobodyPass) {
  const auto mover = player({1, 1});
  valet({2, 1}, 1);
  EXPECT_TRUE(battle::can_step(*mover, 2, 0)) << "the player's rule 1 passes a companion at rest";
  EXPECT_FALSE(battle::can_step(*mover, 2, 3));
  const auto foe = enemy({4, 1});
  valet({5, 1}, 2);
  EXPECT_FALSE(battle::can_step(*foe, 2, 0)) << "an enemy's rule 0 passes nobody";
}

TEST_F(SteppingTest, TurnToward) {
  const auto mover = enemy({4, 2});
  EXPECT_EQ(battle::turn_toward(*mover, 2, std::numeric_limits<float>::quiet_NaN(), 1), -1);
  EXPECT_EQ(battle::turn_toward(*mover, 8, angle_of(0), 1), -1);
  EXPECT_EQ(battle::turn_toward(*mover, -1, angle_of(0), 1), -1);
  EXPECT_EQ(battle::turn_toward(*mover, 2, angle_of(2), 1), -1) << "already facing east";
  const float one_degree = static_cast<float>(std::numbers::pi / 180.0);
  EXPECT_EQ(battle::turn_toward(*mover, 2, angle_of(2) + 0.9f * one_degree, 1), -1);
  EXPECT_EQ(battle::turn_toward(*mover, 2, angle_of(2) + 2.0f * one_degree, 1), 3);
  EXPECT_EQ(battle::turn_toward(*mover, 2, angle_of(2) - 2.0f * one_degree, 1), 1);
  EXPECT_EQ(battle::turn_toward(*mover, 2, angle_of(4), 2), 4);
  EXPECT_EQ(battle::turn_toward(*mover, 0, angle_of(-1), 1), 7) << "wrapping below north";
  EXPECT_EQ(battle::turn_toward(*mover, 7, angle_of(1), 1), 0) << "wrapping past north";
  EXPECT_EQ(battle::turn_toward(*mover, 7, angle_of(1) + 8.0f * static_cast<float>(std::numbers::pi), 1), 0)
      << "an angle several turns around";
  EXPECT_EQ(battle::turn_toward(*mover, 4, angle_of(6), 1), -1) << "south-west is the pillar";
  enemy({4, 1});
  EXPECT_EQ(battle::turn_toward(*mover, 2, angle_of(0), 2), -1) << "north is taken";
}

TEST_F(SteppingTest, SlidingAlongAWall) {
  const auto mover = enemy({5, 2});
  EXPECT_EQ(battle::slide_direction(*mover, 4, angle_of(4)), 4) << "a step that can be made";
  EXPECT_EQ(battle::slide_direction(*mover, 9, angle_of(4)), -1);
  EXPECT_EQ(battle::slide_direction(*mover, -1, angle_of(4)), -1);
  // East is the wall: an orthogonal direction turns two eighths toward the angle.
  EXPECT_EQ(battle::slide_direction(*mover, 2, angle_of(3)), 4);
  EXPECT_EQ(battle::slide_direction(*mover, 2, angle_of(1)), 0);
  EXPECT_EQ(battle::slide_direction(*mover, 2, angle_of(2)), -1) << "straight at the wall";

  // North-east past the pillar's corner: only north is open.
  const auto by_pillar = enemy({2, 3});
  EXPECT_EQ(battle::slide_direction(*by_pillar, 1, angle_of(1)), 0);
  // South-west from (4, 2): the pillar is the target, west and south are open.
  const auto above = enemy({4, 2});
  EXPECT_EQ(battle::slide_direction(*above, 5, angle_of(5.5)), 6);
  EXPECT_EQ(battle::slide_direction(*above, 5, angle_of(4.5)), 4);
}

TEST_F(SteppingTest, SlidingPastUnits) {
  const auto mover = enemy({2, 2});
  enemy({3, 1});
  EXPECT_EQ(battle::slide_direction(*mover, 1, angle_of(0.5)), -1) << "an enemy stands in the way";

  // A companion that is not at rest blocks the step but not the slide.
  const auto mover2 = enemy({4, 3});
  const auto busy = valet({5, 2}, 1);
  const auto other = enemy({5, 4});
  hold(*busy, *other);
  EXPECT_EQ(battle::slide_direction(*mover2, 1, angle_of(0.5)), 0) << "turned one eighth toward the angle";
  // Straight at it, with both sides open and, like the mover's own cell,
  // both in the room: no side is taken.
  valet({4, 2}, 2);
  EXPECT_EQ(battle::slide_direction(*mover2, 1, angle_of(1)), -1);
}

// Room 1 is x 1 to 2, y 1 to 2; its east door (3, 2) leads into a corridor.
class DoorwayTest : public SteppingTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    set_tables({});
    ASSERT_TRUE(build_floor({"#####", "#11##", "#11.#", "#####"}));
  }
};

TEST_F(DoorwayTest, StraightAtABlockedDiagonalTheSideUnlikeTheOwnCellWins) {
  const auto mover = enemy({2, 2});
  // North-east is a wall; east (the corridor) and north (the room) are both
  // open. The mover stands in the room, so east is the side that differs.
  EXPECT_EQ(battle::slide_direction(*mover, 1, angle_of(1)), 2);
  // With an enemy in the doorway only north is open.
  enemy({3, 2});
  EXPECT_EQ(battle::slide_direction(*mover, 1, angle_of(1)), 0);
}

}  // namespace stepping_test
