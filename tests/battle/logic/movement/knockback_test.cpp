// The knock-back: the push with the units it runs into, the wall, the
// collision damage and its bounds, the fallen target that still flies, and
// the order of the pushed units by distance.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/movement/movement_fixture.h"
#include "battle/logic/orders/records.h"

namespace knockback_test {
namespace {

using namespace movement_fixture;
using KnockbackTest = MovementTest;

// P1 0: away from the user; P2 the pushes; P3 turn the targets around.
skill_row_t knock_row(int32_t pushes, int32_t own_facing = 0, int32_t turn = 0) {
  return skill_row_t(kSkill).effect(21).param(0, own_facing).param(1, pushes).param(2, turn);
}

bool contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& line : lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

TEST_F(KnockbackTest, ARowOfTwoIsPushedIntoTheWallAndBothAreHurt) {
  ASSERT_TRUE(make_floor());
  auto hero = player({4, 3});
  auto first = enemy({5, 3});
  auto second = enemy({6, 3});
  // Three pushes are given and two take effect: the first goes from x 5 to 7 and drives the second
  // from 6 to 8. The third push meets the wall.
  begin(knock_row(3), hero, {first});
  after();

  // The first is pushed twice, chaining the second, which stops at the wall (x 9).
  EXPECT_EQ(cell_of(*first), (battle::cell_t{7, 3}));
  EXPECT_EQ(cell_of(*second), (battle::cell_t{8, 3}));
  EXPECT_EQ(first->dir, 6) << "faces back the way it came";
  EXPECT_EQ(second->dir, 6);
  const act::subject_t* shown = subject(*first);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->area_after, first->area());
  EXPECT_EQ(shown->facing, 6);
  ASSERT_NE(shown->pileup, nullptr);
  EXPECT_EQ(shown->pileup->unit_id, second->id());
  // The second unit's cell before the push, written as its near corner (6, 3) and a far corner one
  // beyond it.
  EXPECT_EQ(shown->pileup->before, (act::area4_t{6, 3, 7, 4}));
  EXPECT_EQ(shown->pileup->after, second->area());
  EXPECT_EQ(shown->pileup->next, nullptr);

  const std::vector<std::string> log = lines();
  // Stops the test here if a line is missing, since the checks below index up to log[6].
  ASSERT_EQ(log.size(), 7u) << ::testing::PrintToString(log);
  EXPECT_NE(log[0].find("is blown away!"), std::string::npos);
  EXPECT_NE(log[1].find("crashes!"), std::string::npos);
  EXPECT_NE(log[2].find("damage."), std::string::npos);
  EXPECT_NE(log[3].find("damage."), std::string::npos);
  EXPECT_NE(log[4].find("is pushed along."), std::string::npos);
  EXPECT_EQ(log[5], "[80ffff]Bang![]") << "the far end of the row is an enemy";
  EXPECT_NE(log[6].find("damage."), std::string::npos);
  // Two crashes for the first, one for the second, each at least 1.
  EXPECT_LE(first->hp_value, 98.0);
  // Both limits are upper ones, because a crash may cost more than the minimum of 1.
  EXPECT_LE(second->hp_value, 99.0);
  // The second unit was not a target of the use. It has a subject only because the push ran into
  // it, and its damage is shown there.
  EXPECT_EQ(subject(*second)->hp_delta != nullptr, true);
}

TEST_F(KnockbackTest, APartyMemberAtTheFarEndColoursTheWallLine) {
  ASSERT_TRUE(make_floor());
  auto foe = put_unit(unit_recipe_t{}.race(kImpRace).at({6, 3}).facing(2).sides(0, 1));
  auto hero = player({7, 3});
  (void)hero;
  // The foe is the user this time. The first push moves the hero from x 7 to 8 and the second
  // meets the wall, so the wall line takes the party's colour instead of the enemies'.
  begin(knock_row(2, 1), foe, {hero});
  after();
  EXPECT_EQ(cell_of(*hero), (battle::cell_t{8, 3}));
  EXPECT_TRUE(contains(lines(), "[ff8000]Bang![]")) << ::testing::PrintToString(lines());
}

TEST_F(KnockbackTest, ATargetThatFellInTheSameUseStillFlies) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  auto foe = enemy({3, 3});
  // Emptied before the use begins, as if the same use had already struck the target down.
  foe->hp_value = 0.0;
  begin(knock_row(2), hero, {foe});
  after();
  EXPECT_EQ(cell_of(*foe), (battle::cell_t{5, 3}));
  EXPECT_EQ(foe->hp_value, 0.0) << "its HP is back where the use left it";
  // The push leaves the fallen unit on the floor; taking it away is not part of this step.
  EXPECT_TRUE(mode_->units.count(foe->id()));
}

TEST_F(KnockbackTest, TargetsThatCannotBeKnockedStay) {
  struct case_t {
    const char* what;
    int32_t race;
    int32_t hit;
  };
  const case_t cases[] = {
      {"missed", kImpRace, 1},
      {"immovable", kStatueRace, 2},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh floor, or the units of the first would still stand on the cells of
    // the second. The pair keeps the framework's own SetUp and TearDown calls balanced.
    TearDown();
    SetUp();
    ASSERT_TRUE(make_floor());
    auto hero = player({2, 3});
    auto foe = enemy({3, 3}, c.race);
    // The imp can be pushed but was not fully hit, and the statue was fully hit but cannot be
    // pushed, so each case has one reason to stay.
    begin(knock_row(2), hero, {foe}, c.hit);
    after();
    EXPECT_EQ(cell_of(*foe), (battle::cell_t{3, 3}));
    EXPECT_TRUE(lines().empty());
  }
}

TEST_F(KnockbackTest, AUnitThatCannotMoveStopsThePushAndIsNamed) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  auto foe = enemy({3, 3});
  auto statue = enemy({5, 3}, kStatueRace);
  // The first push takes the foe from x 3 to 4. The second is stopped by the statue at 5, which
  // does not move along as an ordinary unit would.
  begin(knock_row(3, 0, 1), hero, {foe});
  after();
  EXPECT_EQ(cell_of(*foe), (battle::cell_t{4, 3}));
  EXPECT_EQ(cell_of(*statue), (battle::cell_t{5, 3}));
  // The push leaves a target facing back, direction 6, and the extra turn brings it round to 2.
  EXPECT_EQ(foe->dir, 2) << "P3 turns the target around once more";
  const std::vector<std::string> log = lines();
  ASSERT_EQ(log.size(), 3u) << ::testing::PrintToString(log);
  EXPECT_NE(log[1].find("Statue"), std::string::npos);
  EXPECT_NE(log[1].find("crashes!"), std::string::npos);
  EXPECT_NE(log[2].find("damage."), std::string::npos);
}

TEST(CollisionAmount, IsRoundedToEvenAndHeldWithinItsBounds) {
  struct case_t {
    double max_hp;
    double rate;
    int32_t amount;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // 250 x 0.01 = 2.5 rounds to the even 2, and 3.5 to the even 4. Zero, negative and NaN results
  // give the minimum of 1; a product beyond the int32_t range, even an infinite one, gives
  // 2147483647.
  const case_t cases[] = {
      {0.0, 0.01, 1},          {100.0, 0.01, 1},           {250.0, 0.01, 2}, {350.0, 0.01, 4},
      {1e12, 1.0, 2147483647}, {1e300, 1e300, 2147483647}, {nan, 0.01, 1},   {500.0, -1.0, 1},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(logic::collision_amount(c.max_hp, c.rate), c.amount) << c.max_hp << " x " << c.rate;
}

TEST(NearestFirst, UnsetPointsComeLastAndEqualsKeepTheirOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<plovik::horizontal_t<float>> points = {{nan, 0.0f}, {3.0f, 0.0f}, {0.0f, 1.0f},
                                                           {nan, nan},  {1.0f, 0.0f}, {-2.0f, 0.0f}};
  // The distances are 1 for points 2 and 4, 2 for point 5 and 3 for point 1. One NaN coordinate is
  // enough to make a point unset, so 0 and 3 come last in their given order.
  EXPECT_EQ(logic::nearest_first(points, {0.0f, 0.0f}), (std::vector<size_t>{2, 4, 5, 1, 0, 3}));
  // With an unset origin no distance can be compared, so the given order is kept.
  EXPECT_EQ(logic::nearest_first(points, {nan, 0.0f}), (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(KnockbackTest, TheDecisionsTestLeavesEveryoneWhereTheyStood) {
  ASSERT_TRUE(make_floor());
  auto aide = valet(0, 1, {2, 3});
  auto foe = enemy({3, 3});
  auto walled = enemy({8, 1});
  EXPECT_EQ(logic::knockback_worth(*aide, *foe, skill(knock_row(2))), 1);
  // The verdict comes from trying the push out, so the foe has to be back on its cell afterwards.
  EXPECT_EQ(cell_of(*foe), (battle::cell_t{3, 3}));
  // The valet at x 7 would push the enemy at x 8 towards the wall at x 9, so there is no cell for
  // it to move to.
  auto cornered = valet(1, 2, {7, 1});
  EXPECT_EQ(logic::knockback_worth(*cornered, *walled, skill(knock_row(2))), 0) << "against the wall";
  EXPECT_EQ(logic::knockback_worth(*foe, *aide, skill(knock_row(2))), 0) << "only valets weigh a push";
}

}  // namespace
}  // namespace knockback_test
